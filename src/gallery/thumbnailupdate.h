#pragma once

#include <QDir>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

#include "photocost.h"
#include "thumbnail.h"
#include "thumbnailrecords.h"

namespace brovanta {

class GalleryRunView;

// What a run asks of every photo's thumbnails.
struct ThumbnailPlan {
    QDir folder;          // the photo folder
    QString thumbFolder;  // ResultDir, relative to the folder
    QString finerFolder;  // <ResultDir>/2x for twice-as-fine thumbnails, or empty for none
    int scale = 2;        // 1/2^scale
    int quality = 85;
    bool convertAll = false;   // make every thumbnail again, up to date or not
    bool showPictures = true;  // a kept thumbnail is decoded, to be shown
    QSize pictureShown;        // what of a picture is shown, cut from its middle; invalid: all
};

// Brings a run's thumbnails up to date: a thumbnail whose record says it was made by
// this program from the same photo with the same settings, where photo and thumbnail
// are both unchanged since, is kept; every other one is converted. What the run leaves
// on disk is the same either way, byte for byte; keeping only saves the time.
class ThumbnailUpdate {
public:
    // Loads the folder's records and looks at every photo and thumbnail once.
    ThumbnailUpdate(const ThumbnailPlan& plan, const QStringList& photoNames);

    // What converting photo i costs: a kept photo nothing.
    PhotoCost cost(int i) const;
    // On a worker thread: photo i's thumbnails, kept or converted.
    ConvertedPhoto convert(int i) const;
    // On the run's thread, in the photos' order: finishThumbnail, the twice-as-fine
    // thumbnail written, and the records brought up to date on disk.
    void finish(int i, ConvertedPhoto& photo, GalleryRunView& view);

    bool kept(int i) const { return keep_[i] != 0; }

private:
    QString thumbPath(const QString& folder, int i) const;
    // Lets go of the picture, or of all of it but the part shown, before it waits.
    void keepOnlyWhatIsShown(ConvertedPhoto& photo) const;
    bool upToDate(const QString& folder, int i, int scale) const;
    // Brings the record of one thumbnail in line with what was just written (or not).
    void updateRecord(const QString& folder, int i, int scale, const ConvertedPhoto& photo,
                      bool wrote, bool decodeError);

    ThumbnailPlan plan_;
    QStringList names_;
    ThumbnailRecords records_;
    std::vector<char> keep_;       // the thumbnail is up to date
    std::vector<char> keepFiner_;  // so is the twice-as-fine one (or none is made)
};

}  // namespace brovanta
