// A profile of any bytes: LoadProfile takes it without a crash, SaveProfile writes what
// was loaded, and loading that again gives the same settings. Lines of sections the
// program does not know survive the load and the save.
#include <QFile>
#include <QPoint>
#include <QStringList>

#include "failure.h"
#include "fuzzsupport.h"
#include "gallerysettings.h"
#include "inifile.h"
#include "profile.h"

using namespace brovanta;
using brovanta::fuzz::Check;

namespace {

// What a value becomes when it is written and read again. A value is one line, blanks
// around it and one pair of enclosing quotes are dropped on reading: with no escapes
// in the format, such values cannot come back as they were.
QString AfterRoundTrip(QString value) {
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    QString v = value.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    return v;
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

bool IsSectionLine(const QString& line) {
    return line.trimmed().startsWith(u'[');
}

// The lines of every section other than the two the program writes, in file order,
// with the lines before the first section.
QStringList ForeignLines(const QStringList& lines) {
    QStringList out;
    bool foreign = true;
    for (const QString& line : lines) {
        if (IsSectionLine(line)) {
            QString name = line.trimmed().sliced(1);
            if (qsizetype close = name.indexOf(u']'); close >= 0) name.truncate(close);
            name = name.trimmed();
            foreign = name.compare(u"Parameters", Qt::CaseInsensitive) != 0 &&
                      name.compare(u"Brovanta ini file", Qt::CaseInsensitive) != 0;
        }
        if (foreign) out << line;
    }
    return out;
}

bool IsSubsequence(const QStringList& part, const QStringList& whole) {
    qsizetype j = 0;
    for (const QString& line : whole)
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
    const QStringList foreign = ForeignLines(IniFile::FromBytes(input).lines());

    GallerySettings loaded;
    int stored = 0;
    try {
        LoadProfile(path, loaded, [&](SettingField) { ++stored; });
    } catch (const Failure& failure) {
        brovanta::fuzz::Fail("a profile in a writable scratch folder loads", failure.message());
    }
    Check(stored == 27, "every field is reported once as it is stored");
    GallerySettings normalized = loaded;
    Normalize(normalized);
    Check(normalized == loaded, "a loaded profile is already in range");
    Check(loaded.ResultName.size() <= IniFile::kMaxValueLength &&
              loaded.BodyText.size() <= IniFile::kMaxValueLength,
          "texts are cut to the longest value");

    SaveProfile(path, loaded, QPoint(10, 20));
    const QByteArray saved = ReadAll(path);
    Check(IsSubsequence(foreign, IniFile::FromBytes(saved).lines()),
          "lines of unknown sections survive a load and a save");

    GallerySettings reloaded;
    LoadProfile(path, reloaded);
    const GallerySettings expected = Expected(loaded);
    Check(reloaded == expected, "a saved profile loads as it was saved",
          Describe(expected, reloaded));
    return 0;
}
