#pragma once

#include <QString>
#include <optional>

#include "folderhandle.h"

namespace brovanta {

class GalleryRunView;

// The folders a run writes in, each opened once, without following a link, and held
// open while the run goes on: every thumbnail, popup.js and the page are written
// relative to these handles, so a link swapped in for any of them meanwhile redirects
// nothing. Holding them, the run is the only one writing this gallery.
struct GalleryFolders {
    FolderHandle photos;
    FolderHandle thumbs;                // ResultDir
    std::optional<FolderHandle> finer;  // ResultDir/2x, when the run makes it
    // ResultDir/web, for the JPEG copies of photos browsers don't show, when there are any.
    std::optional<FolderHandle> webCopies;
};

inline constexpr auto kFinerFolderName = u"2x";

enum class FoldersOpened { Ready, Declined };

// What becomes of a thumbnail folder that is there already.
enum class ExistingFolder {
    Ask,       // written into only when the view says yes
    WriteInto  // the question was asked before, for a whole tree of albums
};

// Looks at the thumbnail folder below the photo folder held open, its `2x` when `finer`
// and its `web` when `webCopies`, writing nothing: true when it is there. A link at any
// level, or a file in the way, throws Failure as OpenGalleryFolders and OpenWebCopyFolder
// do; so does a folder where the missing one can't be made.
bool ThumbnailFolderExists(const FolderHandle& photos, const QString& resultDir, bool finer,
                           bool webCopies = false);

// Opens the photo folder, takes the gallery's lock, then makes or opens the thumbnail
// folder (and its `2x` when `finer`). A link at any level of either ends the run, naming
// where it leads, before anything is written; so do a file in the way, a folder that
// can't be made and another run writing the same gallery (all thrown as Failure). An
// existing thumbnail folder is written into only when the view says yes. Files a killed
// run left half-written are removed from every folder the run writes in.
FoldersOpened OpenGalleryFolders(const QString& photoFolder, const QString& resultDir, bool finer,
                                 GalleryRunView& view, GalleryFolders& folders);
// The same for a photo folder opened already, which `folders` takes. A photo folder
// that a listing just now showed to hold no half-written files (`sweepPhotos` false) is
// not listed again for them.
FoldersOpened OpenGalleryFolders(FolderHandle photos, const QString& resultDir, bool finer,
                                 ExistingFolder existing, GalleryRunView& view,
                                 GalleryFolders& folders, bool sweepPhotos = true);

// Opens (making it when it isn't there) the folder of web copies in the thumbnail folder
// held in `folders`, with the thumbnail folder's checks: a link or a file in its place
// throws Failure.
void OpenWebCopyFolder(GalleryFolders& folders, const QString& resultDir);

// The run's end when another run holds the lock of the photo folder `photos`.
[[noreturn]] void ThrowLockedByAnother(const FolderHandle& photos);

}  // namespace brovanta
