#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace brovanta {

// An INI file held as its lines. Section and key names match without regard to case;
// lines we don't understand are kept as they are, so a rewrite leaves them untouched.
class IniFile {
public:
    static constexpr int kMaxValueLength = 2047;

    IniFile() = default;
    // A line ends at a line feed, with a carriage return before it dropped. A carriage
    // return elsewhere, or a byte 26, stays in its line: the file is rewritten whole,
    // and nothing of a line we don't know may be lost.
    explicit IniFile(QStringView text);
    // Decodes a file's bytes: UTF-8 after a byte-order mark, otherwise Windows-1251.
    static IniFile FromBytes(QByteArrayView bytes);

    const QStringList& lines() const { return lines_; }
    // Every line followed by CR LF.
    QString text() const;
    // Windows-1251 when it holds every character, otherwise UTF-8 with a byte-order mark.
    QByteArray toBytes() const;

    // The value of the first matching key of the first matching section: blanks around
    // it removed, one pair of enclosing double or single quotes removed, at most
    // kMaxValueLength characters. Nothing when the key is missing.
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
    // Index of the section's header line, or -1.
    qsizetype findSection(QStringView section) const;
    // One past the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const;
    // Index of the key's line inside the section, or -1.
    qsizetype findKey(qsizetype header, QStringView key) const;

    QStringList lines_;
};

// Decimal with an optional sign, or hexadecimal after "$", "0x" or "0X" (up to 32 bits,
// taken as a signed number). Anything else, an empty text or a number that does not fit
// an int, gives nothing.
std::optional<int> ParseIniInteger(QStringView text);

}  // namespace brovanta
