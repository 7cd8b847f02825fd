#include "captiontable.h"

#include <QFileInfo>

#include "failure.h"
#include "files.h"
#include "linereader.h"
#include "runmessages.h"
#include "text1251.h"

namespace brovanta {
namespace {

// The first `count` characters; a character outside the Basic Multilingual Plane is
// one character, never split in half.
QString FirstCharacters(const QString& text, int count) {
    qsizetype units = 0;
    for (int taken = 0; taken < count && units < text.size(); ++taken)
        units += (text[units].isHighSurrogate() && units + 1 < text.size() &&
                  text[units + 1].isLowSurrogate())
                     ? 2
                     : 1;
    return text.first(units);
}

// A name or caption is one line of the file: a line break or a byte 26 inside it would
// shift every later pair, so they are written as blanks.
QString OneLine(QString text) {
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0x1A)) c = u' ';
    return text;
}

}  // namespace

QString CaptionTable::GetEntryName(int index) const {
    return index >= 0 && index < size() ? entries_[index].name : QString();
}

QString CaptionTable::GetEntryCaption(int index) const {
    return index >= 0 && index < size() ? entries_[index].caption : QString();
}

CaptionEntry& CaptionTable::entry(int index) {
    if (index >= size()) entries_.resize(static_cast<size_t>(index) + 1);
    return entries_[index];
}

void CaptionTable::StoreEntry(int index, const QString& fileName, const QString& caption) {
    if (index <= 0) return;  // entry 0 stays empty, so it never matches a photo
    CaptionEntry& e = entry(index);
    e.name = FirstCharacters(fileName, kNameLength);
    if (!caption.isEmpty()) e.caption = caption;
}

void CaptionTable::ClearCaptions() {
    entries_.assign(entries_.size(), CaptionEntry{});
}

void CaptionTable::SaveDescriptionFile(const QString& path, int last) const {
    QString text;
    for (int j = 1; j <= last; ++j) {
        text += OneLine(GetEntryName(j)) + QStringLiteral("\r\n");
        text += OneLine(GetEntryCaption(j)) + QStringLiteral("\r\n");
    }
    QByteArray bytes = EncodeTextFile(text);

    // Written to a temporary file that then replaces the old one: a failed save keeps
    // the old description file whole instead of leaving half of the new one. The user
    // chose this name, so a link there leads to the file to replace; a device, a folder
    // or nothing at its end is refused.
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    FileReplacement file(path, {.followLink = true});
    if (!file.open() || !file.write(bytes) || !file.commit())
        throw Failure(
            RunMessages::tr("Не удаётся записать %1: %2").arg(fullPath, file.errorString()));
}

void CaptionTable::LoadDescriptionFile(const QString& path) {
    QByteArray bytes = ReadWholeFile(path);
    const bool utf8 = HasUtf8Mark(bytes);
    LineReader reader(QByteArrayView(bytes).sliced(utf8 ? 3 : 0));
    // Lossless, so that a byte the encoding leaves undefined is saved back as it was.
    auto decode = [utf8](const QByteArray& line) {
        return utf8 ? fromUtf8Lossless(line) : FromWindows1251(line);
    };
    for (int j = 1; !reader.atEnd(); ++j) {
        CaptionEntry& e = entry(j);
        e.name = FirstCharacters(decode(reader.readLine()), kNameLength);
        e.caption = decode(reader.readLine());  // empty when the file ends after the name
    }
}

}  // namespace brovanta
