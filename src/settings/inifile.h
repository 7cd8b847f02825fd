#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace brovanta {

// An INI file held as its lines. Section and key names match without regard to case;
// a line we don't write keeps its bytes exactly, so a rewrite leaves it untouched
// whatever it holds (bytes its encoding leaves undefined, another program's encoding).
class IniFile {
public:
    static constexpr int kMaxValueLength = 2047;

    IniFile() = default;
    // The lines of a file that holds this text as EncodeTextFile writes it.
    explicit IniFile(QStringView text);
    // A line ends at a line feed, with a carriage return before it dropped. A carriage
    // return elsewhere, or a byte 26, stays in its line: the file is rewritten whole,
    // and nothing of a line we don't know may be lost. Lines are read as UTF-8 after a
    // byte-order mark, otherwise as Windows-1251, without losing a byte.
    static IniFile FromBytes(QByteArrayView bytes);

    // Every line as text, in the file's encoding.
    QStringList lines() const;
    // Every line followed by CR LF.
    QString text() const;
    // Every line followed by CR LF: the lines we did not write as their bytes, the
    // ones we wrote in the file's encoding. A file without the mark stays Windows-1251
    // unless a written line needs more, then it becomes UTF-8 with the mark; a file
    // with the mark stays UTF-8.
    QByteArray toBytes() const;

    // The value of the first matching key of the first matching section: blanks (spaces
    // and tabs) around it removed, one pair of enclosing double or single quotes
    // removed, at most kMaxValueLength characters. Nothing when the key is missing.
    std::optional<QString> value(QStringView section, QStringView key) const;
    QString readString(QStringView section, QStringView key, const QString& fallback) const;
    // The whole value must be an integer (see ParseIniInteger), else the fallback.
    int readInteger(QStringView section, QStringView key, int fallback) const;
    // Read as an integer: 0 is false, any other integer true.
    bool readBool(QStringView section, QStringView key, bool fallback) const;

    // Replaces the key's line in place; a missing key goes after the last entry of its
    // section, a missing section at the end of the file.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

private:
    struct Line {
        QString text;      // as read, decoded; or as written
        QByteArray bytes;  // as read, written back unchanged; unused once written
        bool written = false;
    };
    static Line writtenLine(QString text) { return Line{std::move(text), {}, true}; }
    QByteArray encodeLines(bool utf8) const;

    // Index of the section's header line, or -1.
    qsizetype findSection(QStringView section) const;
    // One past the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const;
    // Index of the key's line inside the section, or -1.
    qsizetype findKey(qsizetype header, QStringView key) const;

    QList<Line> lines_;
    bool utf8_ = false;  // the file began with the UTF-8 mark
};

// Decimal with an optional sign, or hexadecimal after "$", "0x" or "0X" (up to 32 bits,
// taken as a signed number). Anything else, an empty text or a number that does not fit
// an int, gives nothing.
std::optional<int> ParseIniInteger(QStringView text);

}  // namespace brovanta
