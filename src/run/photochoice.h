#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace brovanta {

// Which files of a folder a run takes as photos, and which it leaves out for their format:
// the files the extra for other formats would take and the run's mask doesn't. The window
// and the command line both choose this way, so that both leave out, and name, the same.
struct PhotoChoice {
    QStringList photos;   // held names, as listed
    QStringList leftOut;  // held names, as listed; none with the extra for other formats on
};

// Splits `listed` (held names, as the mask of every format lists them) by `mask`.
PhotoChoice SplitByMask(const QStringList& listed, const QString& mask);

// The photos of `folder` by `mask`. With the extra for other formats off, the files it would
// take and `mask` doesn't are left out; with it on the mask is the user's choice (a JPEG
// entry of the window's filter) and nothing is left out. Throws Failure naming a folder
// that can't be listed.
PhotoChoice ChoosePhotos(const QDir& folder, const QString& mask, bool otherFormats);

// The formats of `names` by their extensions as people write them, in the order of the mask
// of every format, whatever their letter case: "PNG, HEIC".
QString FormatsOf(const QStringList& names);

}  // namespace brovanta
