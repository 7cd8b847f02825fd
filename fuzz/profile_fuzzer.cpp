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
    for (QString* text :
         {&s.ResultName, &s.ResultDir, &s.SizePrefix, &s.BodyText, &s.StartText, &s.Endtext})
        *text = AfterRoundTrip(*text);
    return s;
}

QString Describe(const GallerySettings& a, const GallerySettings& b) {
    QString out;
    auto text = [&](const char* name, const QString& x, const QString& y) {
        if (x != y)
            out += QStringLiteral("%1: [%2] vs [%3]\n").arg(QString::fromLatin1(name), x, y);
    };
    text("ResultName", a.ResultName, b.ResultName);
    text("ResultDir", a.ResultDir, b.ResultDir);
    text("SizePrefix", a.SizePrefix, b.SizePrefix);
    text("BodyText", a.BodyText, b.BodyText);
    text("StartText", a.StartText, b.StartText);
    text("Endtext", a.Endtext, b.Endtext);
    if (out.isEmpty()) out = QStringLiteral("a flag or number differs");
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

// The keys the program writes, by section.
const QStringList kIdKeys = {QStringLiteral("Copyright"), QStringLiteral("Version")};
const QStringList kParameterKeys =
    QStringLiteral(
        "Box1 Box2 Box3 Box4 Box5 Box6 Box7 Box8 Box9 Box10 Box11 CountRows Border "
        "Hr Vi JpegQuality ResultName ResultDir SizePrefix BodyText SortMode "
        "StartText Endtext MainWindowXPos MainWindowYPos radio3-4 imageadd "
        "usepodpis TD")
        .split(u' ');
const QStringList kExtraKeys =
    QStringLiteral("LazyLoading HiDpiThumbnails PopupEscape ConvertAll Albums").split(u' ');

// Whether the program may write this line: an entry of one of our keys in one of our
// sections. Every other line (other sections, comments, unknown keys, headers) is kept.
// Names compare as IniFile compares them.
QList<bool> OursByLine(const QStringList& lines) {
    QList<bool> ours;
    const QStringList* keys = nullptr;
    for (const QString& line : lines) {
        if (std::optional<QStringView> name = SectionName(line)) {
            keys = name->compare(u"Parameters", Qt::CaseInsensitive) == 0          ? &kParameterKeys
                   : name->compare(u"Brovanta extras", Qt::CaseInsensitive) == 0   ? &kExtraKeys
                   : name->compare(u"Brovanta ini file", Qt::CaseInsensitive) == 0 ? &kIdKeys
                                                                                   : nullptr;
            ours << false;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        ours << (keys && equals >= 0 &&
                 keys->contains(TrimBlanks(QStringView(line).first(equals)), Qt::CaseInsensitive));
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
    for (const QString* text : {&loaded.ResultName, &loaded.ResultDir, &loaded.SizePrefix,
                                &loaded.BodyText, &loaded.StartText, &loaded.Endtext})
        valuesFit = valuesFit && FitsWindows1251(*text);
    Check(HasUtf8Mark(saved) == (HasUtf8Mark(input) || !valuesFit),
          "the file becomes UTF-8 only for a value of ours, and a UTF-8 file stays so");

    GallerySettings reloaded;
    LoadProfile(path, reloaded);
    const GallerySettings expected = Expected(loaded);
    Check(reloaded == expected, "a saved profile loads as it was saved",
          Describe(expected, reloaded));
    return 0;
}
