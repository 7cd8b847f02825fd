/*
 * Tests the numbered table of photo names and captions, in memory and in its file of alternating
 * name and caption lines. The table-driven cases write raw bytes into a temporary folder, load
 * them and compare either the entries or the bytes saved back. The remaining tests store entries
 * directly, save them and check the written bytes or load them into a fresh table, so that the
 * values can only have come from the file. Loads and saves that fail are expected to throw
 * Failure.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <ostream>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "captiontable.h"
#include "failure.h"
#include "filesizelimit.h"
#include "qstringprint.h"
#include "testfiles.h"
#include "text1251.h"

using namespace brovanta;

namespace {

// The literals in this file are UTF-8. QString compares null and empty as equal, so `{}` and
// QString() in the expectations match either kind of missing text.
QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Entries 1..10 filled, so a load shows which ones it touched.
CaptionTable FilledTable() {
    CaptionTable table;
    // The number appears in both texts, so an expectation can be worked out from the index alone:
    // entry 3 is "old3.jpg" with the caption "old 3".
    for (int i = 1; i <= 10; ++i)
        table.StoreEntry(i, QStringLiteral("old%1.jpg").arg(i), QStringLiteral("old %1").arg(i));
    return table;
}

// The temporary folder lives as long as the fixture, so each test starts without a description
// file and its leftovers are deleted with it.
class CaptionFileTest : public testing::Test {
protected:
    // Only joins text and creates nothing, so the name may also be missing, a folder, or something
    // below a regular file, as the failure tests need.
    QString path(const char* name = "captions.of") const { return dir_.filePath(S(name)); }
    QTemporaryDir dir_;
};

}  // namespace

struct LoadCase {
    // Becomes the last part of the test's name, so it must be unique and made of ASCII letters,
    // digits and underscores.
    const char* name;
    // A plain string literal converts up to its first zero byte; a case that holds one would need
    // a QByteArray with an explicit length.
    QByteArray bytes;
    // The entries the file gives, from entry 1 on; later entries keep their old values.
    std::vector<std::pair<QString, QString>> entries;
};

// WithParamInterface and not TestWithParam, because the fixture already derives from testing::Test
// and must not inherit it twice.
class LoadDescriptionTest : public CaptionFileTest, public testing::WithParamInterface<LoadCase> {};

// Walks 12 entries to cover three ranges: those the file gives, old ones up to 10, and two that
// were never filled. With OddLineCount, entries 1 to 3 come from the file, 4 to 10 stay old, and
// 11 and 12 are empty.
TEST_P(LoadDescriptionTest, ReadsPairsAndLeavesTheRest) {
    ASSERT_TRUE(WriteBytes(path(), GetParam().bytes));
    CaptionTable table = FilledTable();
    table.LoadDescriptionFile(path());
    const auto& expected = GetParam().entries;
    for (int i = 1; i <= 12; ++i) {
        // Entries count from 1, the expected pairs from 0.
        const size_t k = static_cast<size_t>(i - 1);
        QString name = k < expected.size() ? expected[k].first
                       : i <= 10           ? QStringLiteral("old%1.jpg").arg(i)
                                           : QString();
        QString caption = k < expected.size() ? expected[k].second
                          : i <= 10           ? QStringLiteral("old %1").arg(i)
                                              : QString();
        EXPECT_EQ(table.GetEntryName(i), name) << "entry " << i;
        EXPECT_EQ(table.GetEntryCaption(i), caption) << "entry " << i;
    }
    // The first pair of a file goes to entry 1, so no file may fill entry 0.
    EXPECT_EQ(table.GetEntryName(0), QString());
    EXPECT_EQ(table.GetEntryCaption(0), QString());
}

// What remains of the 70 letters in LongNameIsCut.
const QString k64 = QString(64, u'n');

// A line feed ends a line and carriage returns vanish wherever they stand. A missing last caption
// is empty, while a blank line in a name's place still makes an entry: in
// TrailingBlankLineMakesAnEmptyEntry it wipes out "old 2". Byte 26 stops the reading even in
// mid-line, so "Sun\x1aset" gives "Sun". Without the three-byte mark in front, the bytes are read
// as Windows-1251. Some literals are split because a hex escape swallows every hex digit after it,
// such as the b of b.jpg.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadDescriptionTest,
    testing::Values(
        LoadCase{"CrLf",
                 "a.jpg\r\nSunset\r\nb.jpg\r\n\r\n",
                 {{S("a.jpg"), S("Sunset")}, {S("b.jpg"), {}}}},
        LoadCase{"LineFeedAlone",
                 "a.jpg\nSunset\nb.jpg\n\n",
                 {{S("a.jpg"), S("Sunset")}, {S("b.jpg"), {}}}},
        LoadCase{"NoEndAfterLastLine", "a.jpg\r\nSunset", {{S("a.jpg"), S("Sunset")}}},
        LoadCase{"LoneCarriageReturnIsDropped",
                 "a\rb.jpg\r\nSun\rset\r\n",
                 {{S("ab.jpg"), S("Sunset")}}},
        LoadCase{"Byte26EndsTheFile",
                 "a.jpg\r\nSunset\r\n\x1a"
                 "b.jpg\r\nlost\r\n",
                 {{S("a.jpg"), S("Sunset")}}},
        LoadCase{"Byte26InsideACaption", "a.jpg\r\nSun\x1aset\r\n", {{S("a.jpg"), S("Sun")}}},
        LoadCase{"LongNameIsCut",
                 QByteArray(70, 'n') + "\r\ncaption\r\nb.jpg\r\nx\r\n",
                 {{k64, S("caption")}, {S("b.jpg"), S("x")}}},
        LoadCase{"OddLineCount",
                 "1\r\nc1\r\n2\r\nc2\r\n3\r\n",
                 {{S("1"), S("c1")}, {S("2"), S("c2")}, {S("3"), {}}}},
        LoadCase{
            "TrailingBlankLineMakesAnEmptyEntry", "1\r\nc1\r\n\r\n", {{S("1"), S("c1")}, {{}, {}}}},
        LoadCase{"EmptyFile", "", {}}, LoadCase{"OnlyByte26", "\x1a", {}},
        LoadCase{"Windows1251",
                 "\xf4\xee\xf2\xee.jpg\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n",
                 {{S("фото.jpg"), S("Привет")}}},
        LoadCase{"Utf8WithMark",
                 "\xEF\xBB\xBF\xe5\x86\x99.jpg\r\n\xd0\xa4\r\n",
                 {{S("写.jpg"), S("Ф")}}}),
    [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

TEST(CaptionTable, StoringCutsTheNameAndKeepsACaptionForEmptyText) {
    CaptionTable table;
    table.StoreEntry(1, S("a.jpg"), S("Sunset"));
    // Empty text does not erase: the entry still has its caption from the call before.
    table.StoreEntry(1, S("a.jpg"), QString());
    EXPECT_EQ(table.GetEntryCaption(1), S("Sunset"));
    table.StoreEntry(1, S("b.jpg"), S("x"));
    EXPECT_EQ(table.GetEntryName(1), S("b.jpg"));
    EXPECT_EQ(table.GetEntryCaption(1), S("x"));

    // One character over the limit, so exactly one is dropped.
    table.StoreEntry(2, QString(65, u'a'), S("c"));
    EXPECT_EQ(table.GetEntryName(2), QString(64, u'a'));
    // 64 characters outside the Basic Multilingual Plane are 64 characters, kept whole.
    QString emoji;
    for (int i = 0; i < 65; ++i) emoji += S("😀");
    table.StoreEntry(3, emoji, S("c"));
    // Each emoji takes two QChars, so 65 of them make 130 and the 64 that are kept end at 128. A
    // cut at 64 QChars would leave only 32 emoji.
    EXPECT_EQ(table.GetEntryName(3), emoji.first(128));
}

// Numbers outside the table are tolerated: storing at them raises no error, and reading them gives
// empty strings.
TEST(CaptionTable, EntryZeroAndEntriesPastTheEndAreEmpty) {
    CaptionTable table;
    table.StoreEntry(0, S("a.jpg"), S("never"));
    table.StoreEntry(-5, S("a.jpg"), S("never"));
    EXPECT_EQ(table.GetEntryName(0), QString());
    EXPECT_EQ(table.GetEntryCaption(0), QString());
    EXPECT_EQ(table.GetEntryName(-1), QString());
    EXPECT_EQ(table.GetEntryName(5000), QString());
    EXPECT_EQ(table.GetEntryCaption(5000), QString());
}

TEST(CaptionTable, GrowsPast1024AndClears) {
    CaptionTable table;
    // The very first store is already past 1024, so the table has to grow to the number asked for
    // and not by one entry at a time.
    table.StoreEntry(1025, S("p1025.jpg"), S("c1025"));
    table.StoreEntry(3000, S("p3000.jpg"), S("c3000"));
    EXPECT_EQ(table.GetEntryName(1025), S("p1025.jpg"));
    EXPECT_EQ(table.GetEntryCaption(3000), S("c3000"));
    // The size counts entry 0 too, so holding entry 3000 takes at least 3001.
    EXPECT_GE(table.size(), 3001);
    table.ClearCaptions();
    EXPECT_EQ(table.GetEntryName(1025), QString());
    EXPECT_EQ(table.GetEntryCaption(3000), QString());
}

TEST_F(CaptionFileTest, SavesPairsWithCrLf) {
    CaptionTable table;
    table.StoreEntry(1, S("img_0001.jpg"), S("Sunset"));
    table.StoreEntry(2, S("img_0002.jpg"), QString());
    // Asks for three pairs when two are stored. The third is written as two empty lines, so the
    // output ends with three blank lines: the caption of entry 2, then the name and caption of
    // entry 3.
    table.SaveDescriptionFile(path(), 3);
    EXPECT_EQ(ReadBytes(path()),
              QByteArray("img_0001.jpg\r\nSunset\r\nimg_0002.jpg\r\n\r\n\r\n\r\n"));

    // Zero pairs must empty the existing file, neither deleting it nor leaving the old pairs in
    // it.
    table.SaveDescriptionFile(path(), 0);
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(ReadBytes(path()), QByteArray());
}

TEST_F(CaptionFileTest, CyrillicInWindows1251AndOtherScriptsInUtf8) {
    CaptionTable table;
    table.StoreEntry(1, S("фото.jpg"), S("Привет"));
    table.SaveDescriptionFile(path(), 1);
    EXPECT_EQ(ReadBytes(path()),
              QByteArray("\xf4\xee\xf2\xee.jpg\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n"));

    // The encoding is chosen for the whole file: one entry that Windows-1251 cannot hold also
    // turns entry 1, written in Windows-1251 just above, into UTF-8. The mark in front is what
    // tells the loader.
    table.StoreEntry(2, S("写真.jpg"), S("Café"));
    table.SaveDescriptionFile(path(), 2);
    EXPECT_EQ(ReadBytes(path()), QByteArray("\xEF\xBB\xBF") +
                                     S("фото.jpg\r\nПривет\r\n写真.jpg\r\nCafé\r\n").toUtf8());
    CaptionTable loaded;
    loaded.LoadDescriptionFile(path());
    EXPECT_EQ(loaded.GetEntryName(2), S("写真.jpg"));
    EXPECT_EQ(loaded.GetEntryCaption(2), S("Café"));
    EXPECT_EQ(loaded.GetEntryCaption(1), S("Привет"));
}

TEST_F(CaptionFileTest, MoreThan1024PairsLoseNothing) {
    CaptionTable table;
    for (int i = 1; i <= 1500; ++i)
        table.StoreEntry(i, QStringLiteral("p%1.jpg").arg(i), QStringLiteral("c%1").arg(i));
    table.SaveDescriptionFile(path(), 1500);
    CaptionTable loaded;
    loaded.LoadDescriptionFile(path());
    // The first and last entries, and both sides of 1024.
    for (int i : {1, 1024, 1025, 1500}) {
        EXPECT_EQ(loaded.GetEntryName(i), QStringLiteral("p%1.jpg").arg(i));
        EXPECT_EQ(loaded.GetEntryCaption(i), QStringLiteral("c%1").arg(i));
    }
    // The line end after the last caption must not start another entry.
    EXPECT_EQ(loaded.GetEntryName(1501), QString());
}

TEST_F(CaptionFileTest, ALineBreakInsideACaptionKeepsThePairsInStep) {
    CaptionTable table;
    // Written as they stand, the line feed would shift every later pair by a line, and byte 26
    // would end the file before entry 2.
    table.StoreEntry(1, S("a.jpg"), S("two\r\nlines\x1a"));
    table.StoreEntry(2, S("b.jpg"), S("second"));
    table.SaveDescriptionFile(path(), 2);
    CaptionTable loaded;
    loaded.LoadDescriptionFile(path());
    // Each of the three characters becomes one space, so "\r\n" leaves two.
    EXPECT_EQ(loaded.GetEntryCaption(1), S("two  lines "));
    EXPECT_EQ(loaded.GetEntryName(2), S("b.jpg"));
    EXPECT_EQ(loaded.GetEntryCaption(2), S("second"));
}

TEST_F(CaptionFileTest, FailuresNameThePath) {
    CaptionTable table = FilledTable();
    QDir dir(dir_.path());
    ASSERT_TRUE(dir.mkdir(S("folder.of")));
    // A regular file, used below as if it were a folder.
    ASSERT_TRUE(WriteBytes(path("plain"), "x"));
    const QString unreadable[] = {path("missing.of"), path("folder.of")};
    for (const QString& p : unreadable) {
        try {
            table.LoadDescriptionFile(p);
            // The checks sit in the handler, so without this a load that returned normally would
            // pass unnoticed.
            ADD_FAILURE() << "loading " << p.toStdString() << " did not fail";
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.message().contains(p)) << failure.message().toStdString();
        }
    }
    // A missing folder, a file in a folder's place, and a folder in the file's place. None of them
    // depends on permissions, so they fail for root as well.
    const QString unwritable[] = {path("no folder/x.of"), path("plain/x.of"), path("folder.of")};
    for (const QString& p : unwritable) {
        try {
            table.SaveDescriptionFile(p, 2);
            ADD_FAILURE() << "saving " << p.toStdString() << " did not fail";
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.message().contains(p)) << failure.message().toStdString();
        }
    }
    // The failed loads must not have cleared or overwritten what the table held.
    EXPECT_EQ(table.GetEntryCaption(1), S("old 1"));
}

// The user chose the name: a link there leads to the file that is replaced, and stays
// a link. A link that leads nowhere or to something other than a file is refused.
TEST_F(CaptionFileTest, SavedAtALinkReplacesTheFileBehindIt) {
    CaptionTable table = FilledTable();
    QDir dir(dir_.path());
    ASSERT_TRUE(dir.mkdir(S("trips")));
    ASSERT_TRUE(WriteBytes(path("trips/sea.of"), "old.jpg\r\nold\r\n"));
    // The link holds a relative target, which is resolved from the folder the link is in, not from
    // the current directory.
    ASSERT_TRUE(QFile::link(S("trips/sea.of"), path("sea.of")));
    table.SaveDescriptionFile(path("sea.of"), 1);
    EXPECT_TRUE(QFileInfo(path("sea.of")).isSymLink());
    EXPECT_EQ(ReadBytes(path("trips/sea.of")), QByteArray("old1.jpg\r\nold 1\r\n"));

    // Opening a fifo for writing normally waits for a reader, so a save that simply opened its
    // target would hang here.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("trips/pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(S("trips/pipe"), path("pipe.of")));
    ASSERT_TRUE(QFile::link(S("nowhere/x.of"), path("gone.of")));
    for (const char* name : {"pipe.of", "gone.of"}) {
        EXPECT_THROW(table.SaveDescriptionFile(path(name), 1), Failure) << name;
        EXPECT_TRUE(QFileInfo(path(name)).isSymLink()) << name;
    }
    // The refused save must not have created the folder its link points into.
    EXPECT_FALSE(QFileInfo::exists(path("nowhere")));
    EXPECT_EQ(QDir(path("trips"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{S("pipe"), S("sea.of")}));
}

// The size limit binds root too: a save cut short leaves the old file whole.
TEST_F(CaptionFileTest, FailedSaveLeavesTheOldFileWhole) {
    CaptionTable table = FilledTable();
    table.SaveDescriptionFile(path(), 10);
    const QByteArray before = ReadBytes(path());
    // The first ten entries take only 172 bytes in the file, so it is this caption that crosses
    // the limit of 1024.
    table.StoreEntry(11, S("big.jpg"), QString(4000, u'x'));

    // Carries the outcome out of the block, so that the files are compared after the limiter is
    // gone.
    bool failed = false;
    {
        FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.ok());
        try {
            table.SaveDescriptionFile(path(), 11);
        } catch (const Failure& failure) {
            failed = true;
            EXPECT_TRUE(failure.message().contains(path()));
        }
    }

    EXPECT_TRUE(failed);
    EXPECT_EQ(ReadBytes(path()), before);
    // Hidden files are listed too, so a leftover temporary file would show even with a leading
    // dot.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{S("captions.of")});
}

// Damaged or foreign files load (or fail cleanly), never crash; names stay short.
TEST_F(CaptionFileTest, GarbageLoads) {
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    QByteArray noise(256 * 1024, '\0');
    for (char& c : noise) c = static_cast<char>(random.bounded(256));
    QByteArray binary;
    // 7 shares no factor with 256, so every byte value occurs. The first line feed comes at i = 38
    // (266 % 256) and the first byte 26 at i = 150 (1050 % 256).
    for (int i = 0; i < 8192; ++i) binary.append(static_cast<char>((i * 7) % 256));
    const QByteArray cases[] = {noise, QByteArray(10 * 1024 * 1024, 'z') + "\r\ncaption\r\n",
                                binary, "\xEF\xBB\xBF\xff\xfe\xc0\x80\r\n\xed\xa0\x80\r\n"};
    for (const QByteArray& bytes : cases) {
        ASSERT_TRUE(WriteBytes(path(), bytes));
        CaptionTable table = FilledTable();
        // Failure is an accepted outcome, any other exception fails the test. Either way the table
        // must still be usable for the checks below.
        try {
            table.LoadDescriptionFile(path());
        } catch (const Failure&) {
        }
        // A name may be all surrogate pairs, hence twice the limit in QChars.
        for (int i = 0; i < table.size(); ++i)
            ASSERT_LE(table.GetEntryName(i).size(), 2 * CaptionTable::kNameLength);
        EXPECT_EQ(table.GetEntryName(0), QString());
        // Entry 0 is part of the size but not of the file, so the last entry is one less.
        EXPECT_NO_THROW(table.SaveDescriptionFile(path(), table.size() - 1));
    }
}

// A description file that this program could have written: it loads and saves back
// byte for byte, also where its encoding cannot decode a byte.
struct SameBytesCase {
    const char* name;
    QByteArray bytes;
};

class SameBytesTest : public CaptionFileTest, public testing::WithParamInterface<SameBytesCase> {};

TEST_P(SameBytesTest, LoadsAndSavesBackUnchanged) {
    ASSERT_TRUE(WriteBytes(path(), GetParam().bytes));
    CaptionTable table;
    table.LoadDescriptionFile(path());
    // Every case holds exactly two pairs: a third would be lost here, and a single one would gain
    // blank lines.
    table.SaveDescriptionFile(path("copy.of"), 2);
    // Compared as hex, so that a failure shows the differing bytes readably.
    EXPECT_EQ(ReadBytes(path("copy.of")).toHex(' '), GetParam().bytes.toHex(' '));
}

// The encoding has to survive as well as the bytes. In MarkCharacterStartingLines the first mark
// belongs to the file and the second to the name, and since Windows-1251 has no such character,
// the save must choose UTF-8 again.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameBytesTest,
    testing::Values(SameBytesCase{"Windows1251",
                                  "\xf4\xee\xf2\xee.jpg\r\n\xcf\xf0\xe8\r\nb.jpg\r\n\r\n"},
                    // 0x98 is undefined in Windows-1251.
                    SameBytesCase{"Undefined0x98", "\x98\xf4.jpg\r\n\xcf\x98\r\nb.jpg\r\n\x98\r\n"},
                    SameBytesCase{"InvalidUtf8",
                                  "\xEF\xBB\xBF\xe5\x86\x99\xff.jpg\r\n\xd0\x9f\xc0\xe2\x82\r\n"
                                  "b.jpg\r\n\xed\xa0\x80\r\n"},
                    // A mark at a line's start is a character of the text, kept like any other.
                    SameBytesCase{"MarkCharacterStartingLines",
                                  "\xEF\xBB\xBF\xEF\xBB\xBF"
                                  "a.jpg\r\n\xEF\xBB\xBF\r\nb.jpg\r\nc\r\n"}),
    [](const testing::TestParamInfo<SameBytesCase>& info) { return info.param.name; });

TEST(CaptionTable, AnUndefinedByteIsHeldAsARawByte) {
    QTemporaryDir dir;
    const QString file = dir.filePath(S("c.of"));
    ASSERT_TRUE(WriteBytes(file, "a\x98.jpg\r\n\x98\r\n"));
    CaptionTable table;
    table.LoadDescriptionFile(file);
    // The round trip would pass with any reversible mapping; this fixes the one used, in the name
    // and the caption alike.
    EXPECT_EQ(table.GetEntryName(1), S("a") + rawByteChar(0x98) + S(".jpg"));
    EXPECT_EQ(table.GetEntryCaption(1), QString(rawByteChar(0x98)));
}
