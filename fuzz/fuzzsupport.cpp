/*
 * Gives the fuzzers a way to report a broken property, a scratch folder for code that works on
 * files, and a reader that splits the input into pieces. The folder is made on first use and
 * shared by later calls, so writing the same name again replaces the previous input's file.
 */
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace brovanta::fuzz {

void Fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "property failed: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

const QString& ScratchFolder() {
    // In memory where the system offers it: every save syncs its file to disk, which on a
    // real disk would make each input take milliseconds.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/brovanta-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/brovanta-fuzz-XXXXXX"));
    static const QString path = dir.path();
    Check(dir.isValid(), "a scratch folder can be made");
    return path;
}

QString WriteScratchFile(const QString& name, const QByteArray& bytes) {
    const QString path = ScratchFolder() + u'/' + name;
    QFile file(path);
    // The open must succeed before the write is tried; a short or failed write does not match the
    // size. The file closes as this function returns, before the caller can read it.
    Check(
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
        "the input can be written to the scratch folder", path);
    return path;
}

QByteArray InputReader::until(char separator) {
    const std::size_t start = pos_;
    while (pos_ < size_ && data_[pos_] != static_cast<std::uint8_t>(separator)) ++pos_;
    QByteArray out(reinterpret_cast<const char*>(data_ + start),
                   static_cast<qsizetype>(pos_ - start));
    // Steps over the separator, but not past the end: "ab,c" split at a comma gives "ab", "c",
    // then empty pieces.
    if (pos_ < size_) ++pos_;
    return out;
}

}  // namespace brovanta::fuzz
