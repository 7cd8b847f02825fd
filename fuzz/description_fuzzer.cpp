// A description file of any bytes loads without a crash; saving the loaded entries
// and loading that file again gives the same entries. Where the file keeps its
// encoding, every line is saved as the bytes it was read from (a name cut to 64
// characters as a part of them).
#include <QByteArrayList>
#include <QFile>

#include "captiontable.h"
#include "failure.h"
#include "fuzzsupport.h"
#include "linereader.h"
#include "text1251.h"

using namespace brovanta;
using brovanta::fuzz::Check;

namespace {

// The lines of a description file as bytes, read as the program reads them.
QByteArrayList RawLines(const QByteArray& bytes) {
    LineReader reader(QByteArrayView(bytes).sliced(HasUtf8Mark(bytes) ? 3 : 0));
    QByteArrayList lines;
    while (!reader.atEnd()) lines << reader.readLine();
    return lines;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    Check(f.open(QIODevice::ReadOnly), "the saved file can be read back", path);
    return f.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = brovanta::fuzz::WriteScratchFile(QStringLiteral("captions.of"), input);

    CaptionTable table;
    try {
        table.LoadDescriptionFile(path);
    } catch (const Failure& failure) {
        brovanta::fuzz::Fail("a readable description file loads", failure.message());
    }
    // Entries past the last one loaded stay empty; saving them too would only slow the fuzzer.
    int last = table.size() - 1;
    while (last > 1 && table.GetEntryName(last).isEmpty() && table.GetEntryCaption(last).isEmpty())
        --last;
    Check(table.GetEntryName(0).isEmpty() && table.GetEntryCaption(0).isEmpty(),
          "entry 0 is never written");
    for (int i = 1; i <= last; ++i) {
        const QString name = table.GetEntryName(i);
        Check(name.size() <= 2 * CaptionTable::kNameLength, "names are cut to 64 characters", name);
        for (const QString& text : {name, table.GetEntryCaption(i)})
            Check(!text.contains(u'\n') && !text.contains(u'\r') && !text.contains(QChar(0x1A)),
                  "a loaded entry is one line", text);
    }

    const QString copy = brovanta::fuzz::ScratchFolder() + QStringLiteral("/copy.of");
    table.SaveDescriptionFile(copy, last);
    CaptionTable again;
    again.LoadDescriptionFile(copy);
    for (int i = 1; i <= last; ++i) {
        Check(table.GetEntryName(i) == again.GetEntryName(i), "a saved name loads as it was",
              QStringLiteral("entry %1: [%2] vs [%3]")
                  .arg(i)
                  .arg(table.GetEntryName(i), again.GetEntryName(i)));
        Check(table.GetEntryCaption(i) == again.GetEntryCaption(i),
              "a saved caption loads as it was",
              QStringLiteral("entry %1: [%2] vs [%3]")
                  .arg(i)
                  .arg(table.GetEntryCaption(i), again.GetEntryCaption(i)));
    }

    const QByteArray saved = ReadAll(copy);
    // Windows-1251 holds every text read from it, so such a file stays Windows-1251;
    // only a first name whose bytes would read as the UTF-8 mark needs UTF-8.
    if (!HasUtf8Mark(input))
        Check(!HasUtf8Mark(saved) || HasUtf8Mark(ToWindows1251(table.GetEntryName(1))),
              "a Windows-1251 file stays Windows-1251");
    if (HasUtf8Mark(saved) != HasUtf8Mark(input)) return 0;  // an encoding the text needed
    const QByteArrayList before = RawLines(input);
    const QByteArrayList after = RawLines(saved);
    Check(after.size() == 2 * last, "two lines an entry");
    for (qsizetype k = 0; k < after.size(); ++k) {
        const QByteArray original = k < before.size() ? before[k] : QByteArray();
        const bool name = k % 2 == 0;
        Check(name ? original.startsWith(after[k]) : original == after[k],
              "a line is saved as the bytes it was read from",
              QStringLiteral("line %1: [%2] vs [%3]")
                  .arg(k + 1)
                  .arg(QString::fromLatin1(original.toHex(' ')),
                       QString::fromLatin1(after[k].toHex(' '))));
    }
    return 0;
}
