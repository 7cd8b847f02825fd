#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>

#include "folderhandle.h"
#include "gallerysettings.h"

namespace brovanta {

class GalleryRunView;

// The 29 lines of the pop-up script, each with its own line end (line 12 has none).
const QList<QByteArray>& PopupScriptLines();

// The script as the settings make it: the lines above, and with PopupEscape a key
// handler in the pop-up that closes it on Esc.
QByteArray PopupScriptText(const GallerySettings& settings);

// Writes ResultDir/popup.js into `folder`. Returns false after showing the notice when
// the file cannot be created; a failure while writing is thrown as Failure.
bool WritePopupScript(const QDir& folder, const GallerySettings& settings, GalleryRunView& view);
// The same into the thumbnail folder held open.
bool WritePopupScript(const FolderHandle& thumbs, const GallerySettings& settings,
                      GalleryRunView& view);

}  // namespace brovanta
