#pragma once

#include <QDir>
#include <QStringList>
#include <vector>

#include "gallerypage.h"
#include "gallerysettings.h"
#include "ordering.h"

namespace brovanta {

class CaptionTable;
class GalleryRunView;

struct RunInputs {
    QDir folder;  // the photo folder; every relative name resolves here
    GallerySettings settings;
    QStringList photoList;   // the file list, in its order
    int thumbnailScale = 2;  // 0..3
    CaptionsChoice captions;
    // Which files are photos in the albums below, when the settings ask for albums.
    QString photoMask = QStringLiteral("*.jpg");
    // The files of the run's folder left out for their format (PhotoChoice::leftOut). With
    // the extra for other formats off the run tells the view of them (NoteFilesLeftOut),
    // or over a tree of albums of those its walk finds in every album, these included.
    QStringList leftOut;
};

// How a run that met no failure ended; a failure is thrown.
enum class RunEnd {
    Finished,        // thumbnails (and page) written
    FolderDeclined,  // the thumbnail folder existed and the answer was no: nothing written
};

// The run's snapshot, kept between runs: of the run's folder's own photos.
struct RunSnapshot {
    QStringList PhotoNames;
    std::vector<PhotoRecord> PhotoRecords;
};

// Runs the whole gallery generation: of the folder, or with the settings' Albums of the
// folder's whole tree of albums (albumtree.h), each a gallery of its own, in one run. Failures that
// end the run are thrown as Failure for the caller to show with ShowRunFailure; so is a ResultDir
// or ResultName that would write outside the photo folder, before anything is written. `threads` 0
// means the BROVANTA_THREADS environment variable, or else one per core the process may use
// (usablecores.h).
RunEnd GenerateGallery(const RunInputs& inputs, CaptionTable& captions, GalleryRunView& view,
                       RunSnapshot& snapshot, int threads = 0);

}  // namespace brovanta
