// A description file of any bytes loads without a crash; saving the loaded entries
// and loading that file again gives the same entries.
#include "captiontable.h"
#include "failure.h"
#include "fuzzsupport.h"

using namespace brovanta;
using brovanta::fuzz::Check;

namespace {

// Lines of a UTF-8 file are read with Qt's UTF-8 decoder, which drops a byte-order mark
// (U+FEFF) at the start of each line: a stray mark, as concatenated files leave, goes.
// So a text that begins with one comes back without it; nothing else may change.
bool SameAfterReload(const QString& saved, const QString& loaded) {
    return loaded == saved || (saved.startsWith(QChar(0xFEFF)) && loaded == saved.sliced(1));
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
        Check(SameAfterReload(table.GetEntryName(i), again.GetEntryName(i)),
              "a saved name loads as it was",
              QStringLiteral("entry %1: [%2] vs [%3]")
                  .arg(i)
                  .arg(table.GetEntryName(i), again.GetEntryName(i)));
        Check(SameAfterReload(table.GetEntryCaption(i), again.GetEntryCaption(i)),
              "a saved caption loads as it was",
              QStringLiteral("entry %1: [%2] vs [%3]")
                  .arg(i)
                  .arg(table.GetEntryCaption(i), again.GetEntryCaption(i)));
    }
    return 0;
}
