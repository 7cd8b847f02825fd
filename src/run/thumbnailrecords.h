#pragma once

#include <QHash>
#include <QString>
#include <optional>

#include "files.h"

namespace brovanta {

// What a thumbnail was made from and how, taken when it was written: the photo as it
// was before it was read, the thumbnail as it was after it was written, and the
// settings that shape it. A thumbnail is kept, not made again, only when all of this
// still holds.
struct ThumbnailRecord {
    FileIdentity photo;
    FileIdentity thumbnail;
    int scale = 0;
    int quality = 0;
    // The libraries that decoded the photo, for a photo in another format than JPEG
    // (LibrariesKey); 0 for a JPEG, whose libjpeg the whole file is kept for.
    quint64 libraries = 0;
    bool operator==(const ThumbnailRecord&) const = default;
};

// Raised whenever the thumbnails a conversion makes would differ from before, so that
// every earlier record is void. 2: records name the libraries of other formats.
inline constexpr int kConversionVersion = 2;

// A short key of what FormatLibrariesIdentity says of a photo's format (0 for JPEG):
// when one of those libraries changes, the photo's record no longer matches.
quint64 LibrariesKey(const QString& identity);

// The records of one photo folder, by thumbnail folder and photo name. They are kept
// outside the gallery (people upload the thumbnail folder and the page as they are), in
// a file of the user's cache. Any doubt about that file — missing, unreadable, damaged,
// of another folder, another libjpeg or another version of the conversion — gives no
// records, and every thumbnail is made again: a needless conversion costs only time. A
// record made by other libraries of its photo's format matches no more.
class ThumbnailRecords {
public:
    // The records of `canonicalFolder` in `recordFile`, for thumbnails made by the
    // libjpeg that `libjpeg` names.
    static ThumbnailRecords Load(const QString& recordFile, const QString& canonicalFolder,
                                 const QString& libjpeg);

    std::optional<ThumbnailRecord> find(const QString& thumbFolder, const QString& photo) const;

    // Replaces the file with the records as they stand, whole or not at all (a file that
    // holds just them, one line each, is left as it is), and from then on adds each change
    // to its end as a line of its own, so that a run that stops half-way keeps the records
    // of what it finished. False when the file cannot be written: the next run then makes
    // more thumbnails again, nothing worse.
    bool rewrite();
    void put(const QString& thumbFolder, const QString& photo, const ThumbnailRecord& record);
    void remove(const QString& thumbFolder, const QString& photo);

private:
    void append(const QByteArray& line);

    QString file_;
    bool appending_ = false;
    // The file holds the records as they stand, one whole line each.
    bool fileHoldsRecords_ = false;
    QString folder_;
    QString libjpeg_;
    QHash<QString, ThumbnailRecord> records_;  // by RecordKey
};

// The file that holds the records of `canonicalFolder`, in the user's cache folder; empty
// when there is none (no home, no XDG_CACHE_HOME): then nothing is recorded.
QString RecordFileFor(const QString& canonicalFolder);

}  // namespace brovanta
