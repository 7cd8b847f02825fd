// A profile of any bytes: LoadProfile takes it without a crash, SaveProfile writes what
// was loaded, and loading that again gives the same settings. Every line that the
// program does not write keeps its bytes through the load and the save, and the file
// changes encoding only for a value of ours.
#include <QByteArrayList>
#include <QFile>
#include <QPoint>
#include <QStringList>

#include "failure.h"
#include "fuzzsupport.h"
#include "gallerysettings.h"
#include "inifile.h"
#include "profile.h"
#include "text1251.h"

using namespace brovanta;
using brovanta::fuzz::Check;

namespace {

QStringView TrimBlanks(QStringView text) {
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
    return text;
}

// What a value becomes when it is written and read again. A value is one line, blanks
// (spaces and tabs) around it and one pair of enclosing quotes are dropped on reading:
// with no escapes in the format, such values cannot come back as they were.
QString AfterRoundTrip(QString value) {
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    QStringView v = TrimBlanks(value);
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    return v.toString();
}

GallerySettings Expected(GallerySettings s) {
    for (const Setting& row : kSettings)
        if (row.kind == SettingKind::Text) s.*row.text = AfterRoundTrip(s.*row.text);
    return s;
}

QString Describe(const GallerySettings& a, const GallerySettings& b) {
    QString out;
    for (const Setting& row : kSettings) {
        const auto shown = [&row](const GallerySettings& s) {
            switch (row.kind) {
                case SettingKind::Flag:
                    return QString::number(s.*row.flag);
                case SettingKind::Number:
                case SettingKind::Choice:
                    return QString::number(s.*row.number);
                case SettingKind::Text:
                    return s.*row.text;
                default:
                    return QString();
            }
        };
        if (shown(a) != shown(b))
            out += QStringLiteral("%1: [%2] vs [%3]\n").arg(row.key, shown(a), shown(b));
    }
    return out;
}

// The name of a section header line, or nothing.
std::optional<QStringView> SectionName(QStringView line) {
    QStringView v = TrimBlanks(line);
    if (!v.startsWith(u'[')) return std::nullopt;
    v = v.sliced(1);
    if (qsizetype close = v.indexOf(u']'); close >= 0) v = v.first(close);
    return TrimBlanks(v);
}

// The keys the program writes in `section`: the identification's, and the settings' from
// their table, so that a setting added there is one of ours here too.
QStringList KeysOf(QStringView section) {
    if (section.compare(u"Brovanta ini file", Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Copyright"), QStringLiteral("Version")};
    QStringList keys;
    for (const Setting& row : kSettings)
        if (row.section.compare(section, Qt::CaseInsensitive) == 0) keys << row.key.toString();
    return keys;
}

// Whether the program may write this line: an entry of one of our keys in one of our
// sections. Every other line (other sections, comments, unknown keys, headers) is kept.
// Names compare as IniFile compares them.
QList<bool> OursByLine(const QStringList& lines) {
    QList<bool> ours;
    QStringList keys;
    for (const QString& line : lines) {
        if (std::optional<QStringView> name = SectionName(line)) {
            keys = KeysOf(*name);
            ours << false;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        ours << (equals >= 0 &&
                 keys.contains(TrimBlanks(QStringView(line).first(equals)), Qt::CaseInsensitive));
    }
    return ours;
}

// A file's lines as bytes, split as IniFile splits them.
QByteArrayList RawLines(QByteArray bytes) {
    if (HasUtf8Mark(bytes)) bytes.remove(0, 3);
    QByteArrayList out;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r')) line.chop(1);
        out << line;
        start = end + 1;
    }
    return out;
}

bool IsSubsequence(const QByteArrayList& part, const QByteArrayList& whole) {
    qsizetype j = 0;
    for (const QByteArray& line : whole)
        if (j < part.size() && line == part[j]) ++j;
    return j == part.size();
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    Check(f.open(QIODevice::ReadOnly), "the profile can be read back", path);
    return f.readAll();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = brovanta::fuzz::WriteScratchFile(QStringLiteral("profile.ini"), input);
    const QByteArrayList inputLines = RawLines(input);
    const QList<bool> ours = OursByLine(IniFile::FromBytes(input).lines());
    Check(ours.size() == inputLines.size(), "lines are split alike");
    QByteArrayList foreign;
    for (qsizetype i = 0; i < inputLines.size(); ++i)
        if (!ours[i]) foreign << inputLines[i];

    GallerySettings loaded;
    int stored = 0;
    try {
        LoadProfile(path, loaded, [&](const Setting&) { ++stored; });
    } catch (const Failure& failure) {
        brovanta::fuzz::Fail("a profile in a writable scratch folder loads", failure.message());
    }
    Check(stored == static_cast<int>(brovanta::kFieldCount),
          "every field is reported once as it is stored");
    GallerySettings normalized = loaded;
    Normalize(normalized);
    Check(normalized == loaded, "a loaded profile is already in range");
    Check(loaded.ResultName.size() <= IniFile::kMaxValueLength &&
              loaded.BodyText.size() <= IniFile::kMaxValueLength,
          "texts are cut to the longest value");

    SaveProfile(path, loaded, QPoint(10, 20));
    const QByteArray saved = ReadAll(path);
    Check(IsSubsequence(foreign, RawLines(saved)),
          "every line the program does not write keeps its bytes through a load and a save");
    bool valuesFit = true;
    for (const Setting& row : kSettings)
        if (row.kind == SettingKind::Text)
            valuesFit = valuesFit && FitsWindows1251(loaded.*row.text);
    Check(HasUtf8Mark(saved) == (HasUtf8Mark(input) || !valuesFit),
          "the file becomes UTF-8 only for a value of ours, and a UTF-8 file stays so");

    GallerySettings reloaded;
    LoadProfile(path, reloaded);
    const GallerySettings expected = Expected(loaded);
    Check(reloaded == expected, "a saved profile loads as it was saved",
          Describe(expected, reloaded));
    return 0;
}
