#include "thumbnailrecords.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>
#include <cctype>
#include <charconv>
#include <optional>

#include "failure.h"
#include "filenames.h"
#include "userfolders.h"

namespace brovanta {
namespace {

constexpr QByteArrayView kFirstLine = "brovanta thumbnail records";

// Names go into the file as the hex of their bytes: any name, also one with blanks or
// bytes that are not UTF-8, is one word.
QByteArray Word(const QString& held) {
    return DiskName(held).toHex();
}

// The name a word holds; nothing when it is not hex through and through (fromHex alone
// would skip what isn't).
std::optional<QString> FromWord(QByteArrayView word) {
    if (word.size() % 2 != 0) return std::nullopt;
    for (const char c : word)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return NameFromDisk(QByteArray::fromHex(word.toByteArray()));
}

// The words of a line, split at single blanks, as views into it; at most `limit`.
qsizetype SplitWords(QByteArrayView line, QByteArrayView* words, qsizetype limit) {
    qsizetype count = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype blank = line.indexOf(' ', from);
        if (count == limit) return limit + 1;  // more than a record line has
        words[count++] = line.sliced(from, (blank < 0 ? line.size() : blank) - from);
        if (blank < 0) return count;
        from = blank + 1;
    }
}

// A whole decimal number and nothing else, as a record writes it.
template <typename Number>
bool ReadNumber(QByteArrayView word, Number& out) {
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, out);
    return error == std::errc() && stop == end && !word.isEmpty();
}

QString RecordKey(const QString& thumbFolder, const QString& photo) {
    return thumbFolder + QChar(0) + photo;
}

void AppendIdentity(QByteArray& line, const FileIdentity& f) {
    for (const qint64 n : {f.size, f.modifiedNs, f.changedNs}) line += ' ' + QByteArray::number(n);
    for (const quint64 n : {f.inode, f.device}) line += ' ' + QByteArray::number(n);
}

QByteArray PutLine(const QString& key, const ThumbnailRecord& r) {
    const qsizetype split = key.indexOf(QChar(0));
    QByteArray line = "+ " + Word(key.first(split)) + ' ' + Word(key.sliced(split + 1)) + ' ' +
                      QByteArray::number(r.scale) + ' ' + QByteArray::number(r.quality);
    AppendIdentity(line, r.photo);
    AppendIdentity(line, r.thumbnail);
    return line + ' ' + QByteArray::number(r.libraries) + '\n';
}

QByteArray RemoveLine(const QString& thumbFolder, const QString& photo) {
    return "- " + Word(thumbFolder) + ' ' + Word(photo) + '\n';
}

// Reads the numbers of a record line; false when a field is missing or no number.
bool ReadNumbers(const QByteArrayView* words, qsizetype count, qsizetype from, ThumbnailRecord& r) {
    if (count != from + 13) return false;
    bool ok = ReadNumber(words[from], r.scale) && ReadNumber(words[from + 1], r.quality);
    FileIdentity* files[] = {&r.photo, &r.thumbnail};
    for (int k = 0; k < 2; ++k) {
        const qsizetype at = from + 2 + 5 * k;
        ok = ok && ReadNumber(words[at], files[k]->size) &&
             ReadNumber(words[at + 1], files[k]->modifiedNs) &&
             ReadNumber(words[at + 2], files[k]->changedNs) &&
             ReadNumber(words[at + 3], files[k]->inode) &&
             ReadNumber(words[at + 4], files[k]->device);
    }
    return ok && ReadNumber(words[from + 12], r.libraries);
}

// Applies one line of the file; false when it is not a record line. Every line of a
// folder names the same few thumbnail folders: the last one read is kept, decoded.
bool ApplyLine(QByteArrayView line, QHash<QString, ThumbnailRecord>& records,
               QByteArray& lastFolderWord, QString& lastFolder) {
    constexpr qsizetype kMostWords = 16;
    QByteArrayView words[kMostWords];
    const qsizetype count = SplitWords(line, words, kMostWords);
    if (count < 3 || count > kMostWords) return false;
    if (words[1] != lastFolderWord) {
        const auto thumbFolder = FromWord(words[1]);
        if (!thumbFolder) return false;
        lastFolderWord = words[1].toByteArray();
        lastFolder = *thumbFolder;
    }
    const auto photo = FromWord(words[2]);
    if (!photo) return false;
    const QString key = RecordKey(lastFolder, *photo);
    if (words[0] == "-" && count == 3) {
        records.remove(key);
        return true;
    }
    ThumbnailRecord r;
    if (words[0] != "+" || !ReadNumbers(words, count, 3, r)) return false;
    records.insert(key, r);
    return true;
}

QByteArray Header(const QString& folder, const QString& libjpeg) {
    return kFirstLine.toByteArray() + '\n' + "folder " + Word(folder) + '\n' + "libjpeg " +
           libjpeg.toUtf8().toHex() + '\n' + "conversion " +
           QByteArray::number(kConversionVersion) + '\n';
}

}  // namespace

ThumbnailRecords ThumbnailRecords::Load(const QString& recordFile, const QString& canonicalFolder,
                                        const QString& libjpeg) {
    ThumbnailRecords records;
    records.file_ = recordFile;
    records.folder_ = canonicalFolder;
    records.libjpeg_ = libjpeg;
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(recordFile);  // a file that isn't there gives no records
    } catch (const Failure&) {
        return records;
    }
    const QByteArray header = Header(canonicalFolder, libjpeg);
    if (!bytes.startsWith(header)) return records;
    // The file ends with a line end. A last line without one was cut short while it was
    // added, and only that change is lost; damage anywhere else voids every record.
    QHash<QString, ThumbnailRecord> found;
    QByteArray lastFolderWord;
    QString lastFolder;
    qsizetype lines = 0;
    const QByteArrayView body = QByteArrayView(bytes).sliced(header.size());
    for (qsizetype from = 0;;) {
        const qsizetype end = body.indexOf('\n', from);
        if (end < 0) break;
        if (!ApplyLine(body.sliced(from, end - from), found, lastFolderWord, lastFolder))
            return records;
        ++lines;
        from = end + 1;
    }
    // One whole line for each record, none for a removal or an earlier change: the file is
    // what a rewrite would make of it, but for the order of its lines.
    records.fileHoldsRecords_ = bytes.endsWith('\n') && lines == found.size();
    records.records_ = std::move(found);
    return records;
}

std::optional<ThumbnailRecord> ThumbnailRecords::find(const QString& thumbFolder,
                                                      const QString& photo) const {
    const auto it = records_.constFind(RecordKey(thumbFolder, photo));
    if (it == records_.constEnd()) return std::nullopt;
    return *it;
}

void ThumbnailRecords::put(const QString& thumbFolder, const QString& photo,
                           const ThumbnailRecord& record) {
    const QString key = RecordKey(thumbFolder, photo);
    records_.insert(key, record);
    fileHoldsRecords_ = false;
    append(PutLine(key, record));
}

void ThumbnailRecords::remove(const QString& thumbFolder, const QString& photo) {
    if (records_.remove(RecordKey(thumbFolder, photo)) == 0) return;
    fileHoldsRecords_ = false;
    append(RemoveLine(thumbFolder, photo));
}

bool ThumbnailRecords::rewrite() {
    appending_ = false;
    if (file_.isEmpty()) return false;
    // A re-run over a folder that has not changed leaves its file alone: writing it
    // afresh for every album of a tree took a sixth of such a run.
    if (fileHoldsRecords_) {
        appending_ = true;
        return true;
    }
    QByteArray bytes = Header(folder_, libjpeg_);
    for (auto it = records_.constBegin(); it != records_.constEnd(); ++it)
        bytes += PutLine(it.key(), *it);
    if (!QDir().mkpath(QFileInfo(file_).absolutePath())) return false;
    FileReplacement file(file_, {.syncToDisk = false});
    appending_ = file.open() && file.write(bytes) && file.commit();
    return appending_;
}

void ThumbnailRecords::append(const QByteArray& line) {
    if (!appending_) return;
    // One write of one whole line: a line cut short can only be the last one.
    const int fd = ::open(DiskName(file_).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        appending_ = false;
        return;
    }
    if (::write(fd, line.constData(), static_cast<size_t>(line.size())) != line.size())
        appending_ = false;
    ::close(fd);
}

quint64 LibrariesKey(const QString& identity) {
    if (identity.isEmpty()) return 0;
    const QByteArray hash = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256);
    quint64 key = 0;
    for (int i = 0; i < 8; ++i) key = (key << 8) | quint8(hash[i]);
    return key == 0 ? 1 : key;  // never the key of a JPEG
}

QString RecordFileFor(const QString& canonicalFolder) {
    const QByteArray key =
        QCryptographicHash::hash(DiskName(canonicalFolder), QCryptographicHash::Sha256).toHex();
    const QString cache = ProgramFolderPath(UserFolder::Cache);
    if (cache.isEmpty()) return cache;
    return cache + QStringLiteral("/thumbnail-records/") + QString::fromLatin1(key) +
           QStringLiteral(".txt");
}

}  // namespace brovanta
