/*
 * Parses, queries and edits INI data as a list of lines, each kept as decoded text and, until it
 * is written, as raw bytes. FromBytes settles the encoding and splits the lines. Lookups scan the
 * text afresh from section header to key, so there is no index to keep in step with edits. Writes
 * replace or insert whole lines marked as written, and toBytes encodes just those, choosing the
 * output encoding at that moment.
 */
#include "inifile.h"

#include <limits>

#include "text1251.h"

namespace brovanta {
namespace {

// A blank is a space or a tab, nothing else: a no-break space (0xA0) or another
// Unicode space around a value is part of it.
bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView TrimBlanks(QStringView text) {
    while (!text.isEmpty() && IsBlank(text.front())) text = text.sliced(1);
    while (!text.isEmpty() && IsBlank(text.back())) text.chop(1);
    return text;
}

bool IsBlankLine(QStringView line) {
    return TrimBlanks(line).isEmpty();
}

// The name of a section header line, or nothing when the line is not one.
std::optional<QStringView> SectionName(QStringView line) {
    QStringView trimmed = TrimBlanks(line);
    if (!trimmed.startsWith(u'[')) return std::nullopt;
    trimmed = trimmed.sliced(1);
    // The closing bracket is optional and whatever follows it is ignored: "[Extras" and "[Extras]
    // x" both name Extras.
    qsizetype close = trimmed.indexOf(u']');
    if (close >= 0) trimmed = trimmed.first(close);
    return TrimBlanks(trimmed);
}

// The key of an entry line, or nothing when the line holds no key.
std::optional<QStringView> KeyName(QStringView line) {
    // The first equals sign ends the key, so a value may contain more of them. A line ";Border=1"
    // has the key ";Border" and so does not match Border.
    qsizetype equals = line.indexOf(u'=');
    if (equals < 0) return std::nullopt;
    QStringView key = TrimBlanks(line.first(equals));
    if (key.isEmpty()) return std::nullopt;
    return key;
}

bool SameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Cuts to `limit` UTF-16 units without splitting a surrogate pair.
QString CutTo(QString text, qsizetype limit) {
    if (text.size() <= limit) return text;
    // The last unit kept would be the first half of a pair, so the cut falls one unit earlier:
    // 2046 units instead of 2047.
    if (text[limit - 1].isHighSurrogate()) --limit;
    text.truncate(limit);
    return text;
}

std::optional<int> ParseDigits(QStringView digits, int base) {
    if (digits.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        int digit = -1;
        char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        // Checking after each digit keeps the 64-bit value from overflowing, however long the text
        // is.
        if (value > 0xFFFFFFFFLL) return std::nullopt;
    }
    // Hexadecimal wraps into the negative numbers: "$FFFFFFFF" gives -1, while decimal 4294967295
    // gives nothing.
    if (base == 16) return static_cast<int>(static_cast<quint32>(value));
    if (value > 0x7FFFFFFFLL) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

std::optional<int> ParseIniInteger(QStringView text) {
    if (text.startsWith(u'$')) return ParseDigits(text.sliced(1), 16);
    if (text.startsWith(u"0x") || text.startsWith(u"0X")) return ParseDigits(text.sliced(2), 16);
    bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+')) text = text.sliced(1);
    // This magnitude is one too large for an int before it is negated, so ParseDigits would refuse
    // it.
    if (negative && text == u"2147483648") return std::numeric_limits<int>::min();
    std::optional<int> value = ParseDigits(text, 10);
    if (value && negative) return -*value;
    return value;
}

// Goes through bytes so that each line also has the raw form that toBytes writes for unwritten
// lines.
IniFile::IniFile(QStringView text) : IniFile(FromBytes(EncodeTextFile(text))) {}

IniFile IniFile::FromBytes(QByteArrayView bytes) {
    IniFile ini;
    ini.utf8_ = HasUtf8Mark(bytes);
    // Dropped so that the mark does not become part of the first line; utf8_ makes toBytes put it
    // back.
    if (ini.utf8_) bytes = bytes.sliced(3);
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // A last line without a line feed still counts, and a final line feed adds no empty line:
        // "a\nb" and "a\nb\n" both give two lines.
        if (end < 0) end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        if (line.endsWith('\r')) line.chop(1);
        QString text = ini.utf8_ ? fromUtf8Lossless(line) : FromWindows1251(line);
        ini.lines_.append(Line{std::move(text), line.toByteArray(), false});
        start = end + 1;
    }
    return ini;
}

QStringList IniFile::lines() const {
    QStringList out;
    out.reserve(lines_.size());
    for (const Line& line : lines_) out.append(line.text);
    return out;
}

QString IniFile::text() const {
    QString out;
    for (const Line& line : lines_) out += line.text + QStringLiteral("\r\n");
    return out;
}

QByteArray IniFile::encodeLines(bool utf8) const {
    QByteArray out;
    for (const Line& line : lines_) {
        if (!line.written)
            out += line.bytes;
        else
            out += utf8 ? toUtf8Lossless(line.text) : ToWindows1251(line.text);
        out += "\r\n";
    }
    return out;
}

// One written line that Windows-1251 can't hold switches the output to UTF-8, so all are checked
// before any is encoded. utf8_ is left alone: once that line is overwritten with simpler text, a
// later call can return to Windows-1251.
QByteArray IniFile::toBytes() const {
    bool utf8 = utf8_;
    for (const Line& line : lines_)
        if (line.written && !FitsWindows1251(line.text)) utf8 = true;
    if (!utf8) {
        QByteArray bytes = encodeLines(false);
        // Windows-1251 that begins "п»ї" would be read back as UTF-8.
        if (!HasUtf8Mark(bytes)) return bytes;
    }
    return QByteArray(kUtf8Mark) + encodeLines(true);
}

// The first match wins, so a repeated section further down is neither read nor written. Pass names
// without outer blanks, since those in the file are trimmed before comparing.
qsizetype IniFile::findSection(QStringView section) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        std::optional<QStringView> name = SectionName(lines_[i].text);
        if (name && SameName(*name, section)) return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i].text)) ++i;
    return i;
}

qsizetype IniFile::findKey(qsizetype header, QStringView key) const {
    qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        std::optional<QStringView> name = KeyName(lines_[i].text);
        if (name && SameName(*name, key)) return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(QStringView section, QStringView key) const {
    qsizetype header = findSection(section);
    if (header < 0) return std::nullopt;
    qsizetype line = findKey(header, key);
    if (line < 0) return std::nullopt;
    const QString& text = lines_[line].text;
    // findKey matched this line, so it does hold an equals sign.
    QStringView value = TrimBlanks(QStringView(text).sliced(text.indexOf(u'=') + 1));
    // The length check keeps a lone quote, which is both first and last character, as the value.
    // Blanks inside the quotes are not trimmed again.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return CutTo(value.toString(), kMaxValueLength);
}

QString IniFile::readString(QStringView section, QStringView key, const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

int IniFile::readInteger(QStringView section, QStringView key, int fallback) const {
    std::optional<QString> text = value(section, key);
    if (!text) return fallback;
    return ParseIniInteger(*text).value_or(fallback);
}

// Text that is not an integer, such as "yes", gives the fallback rather than true.
bool IniFile::readBool(QStringView section, QStringView key, bool fallback) const {
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // A line break inside a value would start a new line of the file and could forge
    // entries or sections; a value is always one line.
    QString oneLine = value;
    // Each character is replaced by itself, so CR LF becomes two spaces. Section and key are
    // written as given and must not hold line breaks.
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    QString entry = key + u'=' + oneLine;

    qsizetype header = findSection(section);
    // A blank line sets the new section off, unless the file is empty or already ends with one.
    if (header < 0) {
        if (!lines_.isEmpty() && !IsBlankLine(lines_.back().text))
            lines_.append(writtenLine(QString()));
        lines_.append(writtenLine(u'[' + section + u']'));
        lines_.append(writtenLine(entry));
        return;
    }
    qsizetype line = findKey(header, key);
    if (line >= 0) {
        // The whole line is replaced, so the key takes the caller's spelling and any blanks around
        // the equals sign go.
        lines_[line] = writtenLine(entry);
        return;
    }
    // After the section's last non-blank line, so blank lines before the next
    // section stay where they are.
    qsizetype insertAt = sectionEnd(header);
    while (insertAt > header + 1 && IsBlankLine(lines_[insertAt - 1].text)) --insertAt;
    // With the header at 0, entries at 1 and 2, a blank at 3 and the next header at 4, the entry
    // goes in at 3. In a section without entries it lands right after the header.
    lines_.insert(insertAt, writtenLine(entry));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace brovanta
