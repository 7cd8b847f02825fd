#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>

#include "gallerysettings.h"

namespace brovanta {

class GalleryRunView;

// The 29 lines of the pop-up script, each with its own line end (line 12 has none).
const QList<QByteArray>& PopupScriptLines();

// Writes ResultDir/popup.js into `folder`. Returns false after showing the notice when
// the file cannot be created; a failure while writing is thrown as Failure.
bool WritePopupScript(const QDir& folder, const GallerySettings& settings, GalleryRunView& view);

}  // namespace brovanta
