#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "failure.h"
#include "photocost.h"
#include "photoformats.h"
#include "thumbnail.h"
#include "thumbnailrecords.h"

namespace brovanta {

class GalleryRunView;

// One thumbnail of a photo, as a worker leaves it for its turn: the main one and the
// twice-as-fine one alike.
struct ThumbnailResult {
    QByteArray jpeg;      // the bytes to write; empty when nothing was decoded
    bool kept = false;    // the thumbnail on disk is up to date and stays: nothing is written
    QString decodeError;  // "JPEG error #N" of an error while decoding, or empty
};

// One photo's thumbnails made in memory, waiting for their turn to be shown and written.
struct ConvertedPhoto {
    ThumbnailResult main;
    ThumbnailResult finer;    // made only when the run makes twice-as-fine thumbnails
    ThumbnailResult webCopy;  // made only for a photo the page links through a JPEG copy
    // What is shown of the main thumbnail: its picture, or for a kept one the thumbnail
    // on disk decoded; none when nothing was decoded or the view shows no pictures.
    std::optional<Picture> picture;
    // The failure that ends the run at this photo, made on the worker with its message
    // complete, and thrown on the run's thread in the photo's turn.
    std::optional<Failure> failure;
    // The photo as it was before it was read, for the record of what it was made from.
    std::optional<FileIdentity> photoBefore;
};

// What a run asks of every photo's thumbnails.
struct ThumbnailPlan {
    const FolderHandle* photos = nullptr;  // the photo folder
    QString recordsFolder;                 // its canonical path, which names its records
    const FolderHandle* thumbs = nullptr;  // ResultDir
    const FolderHandle* finer = nullptr;   // <ResultDir>/2x, or null when none is made
    QString thumbFolder;                   // ResultDir, as the records name it
    QString finerFolder;                   // <ResultDir>/2x, likewise, or empty
    // <ResultDir>/web, for photos the page links through a JPEG copy; null when none is.
    const FolderHandle* webCopies = nullptr;
    QString webCopyFolder;  // <ResultDir>/web, as the records name it
    int scale = 2;          // 1/2^scale
    int quality = 85;
    bool convertAll = false;   // make every thumbnail again, up to date or not
    bool showPictures = true;  // a kept thumbnail is decoded, to be shown
    QSize pictureShown;        // what of a picture is shown, cut from its middle; invalid: all
    // When the run started, by the clock that stamps files: a photo stamped then or later
    // may still change within the same tick unseen, and is not recorded.
    qint64 startedNs = 0;
};

// Brings a run's thumbnails up to date: a thumbnail whose record says it was made by
// this program from the same photo with the same settings, where photo and thumbnail
// are both unchanged since, is kept; every other one is converted. What the run leaves
// on disk is the same either way, byte for byte; keeping only saves the time.
class ThumbnailUpdate {
public:
    // Loads the folder's records and looks at every thumbnail once; `photosNow` holds
    // each photo as it was just looked at (nothing for one that is no regular file).
    ThumbnailUpdate(const ThumbnailPlan& plan, const QStringList& photoNames,
                    const std::vector<std::optional<FileIdentity>>& photosNow);

    // What converting photo i costs: a kept photo nothing.
    PhotoCost cost(int i) const;
    // On a worker thread: photo i's thumbnails, kept or converted. Never throws: what
    // would end the run is kept in `failure`, and every message names the photo (or, for
    // a file that cannot be read, its path).
    ConvertedPhoto convert(int i) const;
    // On the run's thread, in the photos' order: a failure ends the run (thrown), a decoding error
    // is shown as "name: JPEG error #N", then the picture is shown, the thumbnails not kept are
    // written and the records brought up to date on disk. The run moves its progress on afterwards.
    void finish(int i, ConvertedPhoto& photo, GalleryRunView& view);

    bool kept(int i) const { return keep_[i] != 0; }

private:
    // Lets go of the picture, or of all of it but the part shown, before it waits.
    // The view shows each photo's picture whole, so the picture must be held whole.
    bool showsWholePictures() const;
    // convert's work, which may throw std::bad_alloc.
    ConvertedPhoto convertPhoto(int i) const;
    void keepOnlyWhatIsShown(std::optional<Picture>& picture) const;
    // Decodes `data` at `scale`, lets go of it and encodes the thumbnail at `quality`; the
    // picture goes to `shown` when asked for. Throws what DecodePhoto and EncodeThumbnail
    // throw.
    ThumbnailResult make(QByteArray data, int scale, int quality,
                         std::optional<Picture>* shown) const;
    // The same for a photo in another format than JPEG (`format`, as its bytes say):
    // decoded once, at full size, for every thumbnail and copy it still needs.
    void makeFromOtherFormat(QByteArray data, PhotoFormat format, ConvertedPhoto& out,
                             bool convertMain, bool convertFiner, bool convertCopy) const;
    ThumbnailResult encode(Picture picture, int quality, std::optional<Picture>* shown) const;
    // The key of the libraries that decode photo i's format (0 for JPEG).
    quint64 librariesKey(int i) const;
    bool upToDate(const FolderHandle& thumbs, const QString& folder, int i,
                  const std::optional<FileIdentity>& photo, int scale, int quality) const;
    // Brings the record of one thumbnail in line with what was just written (or not).
    void updateRecord(const FolderHandle& thumbs, const QString& folder, int i, int scale,
                      int quality, const ConvertedPhoto& photo, const ThumbnailResult& thumbnail);

    ThumbnailPlan plan_;
    QStringList names_;
    QStringList thumbnailNames_;  // each photo's thumbnail (and web copy), by its format
    ThumbnailRecords records_;
    std::vector<char> keep_;       // the thumbnail is up to date
    std::vector<char> keepFiner_;  // so is the twice-as-fine one (or none is made)
    std::vector<char> keepCopy_;   // so is the web copy (or none is made)
};

}  // namespace brovanta
