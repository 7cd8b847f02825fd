#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>

#include "folderhandle.h"
#include "gallerysettings.h"

namespace brovanta {

// The 29 lines of the pop-up script, each with its own line end (line 12 has none).
const QList<QByteArray>& PopupScriptLines();

// The script as the settings make it: the lines above, and with PopupEscape a key
// handler in the pop-up that closes it on Esc.
QByteArray PopupScriptText(const GallerySettings& settings);

// Writes ResultDir/popup.js into `folder`. Throws Failure when it cannot: a file that
// cannot be created as the notice "Ошибка создания файла popup.js" (FailureBox::Notice).
void WritePopupScript(const QDir& folder, const GallerySettings& settings);
// The same into the thumbnail folder held open. `album` is a sub-album's folder, held,
// relative to the run's folder: a script that can't be created there is named by its path
// from the run's folder, since every album's script has the same name.
void WritePopupScript(const FolderHandle& thumbs, const GallerySettings& settings,
                      const QString& album = {});

}  // namespace brovanta
