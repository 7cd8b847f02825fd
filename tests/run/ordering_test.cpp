/*
 * Checks the order OrderPhotos gives to a list of names with matching records, and the stamp
 * TakeRecord reads for a photo. Table cases cover modes 1 and 2, which go by name, and modes -1
 * and 0, which leave the list as it was; separate tests cover modes 3 and 4, which go by stamp.
 * The ordering tests build one record for each name at the same index, then OrderPhotos reorders
 * the names in place.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "filenames.h"
#include "ordering.h"

using namespace brovanta;

namespace {
QStringList Names(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) out << NameFromDisk(n);  // names as listed from their bytes
    return out;
}
}  // namespace

// The label becomes part of the test's name, so it must be unique in the suite and hold only
// letters, digits and underscores.
struct NameCase {
    const char* label;
    int mode;
    QStringList list;
    QStringList expected;
};

class OrderNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(OrderNames, ArrayAfterOrdering) {
    const NameCase& c = GetParam();
    QStringList names = c.list;
    std::vector<PhotoRecord> records;
    // Every stamp is 0, so a name case can't pass through an order taken from the stamps.
    for (const QString& n : names) records.push_back({n, 0});
    OrderPhotos(c.mode, names, records);
    EXPECT_EQ(names, c.expected);
}

// Ties show how the selection works: from z, a, A the first least name, a, swaps with z to give a,
// z, A, then A swaps with z to give a, A, z. Digits go character by character, so IMG_10 precedes
// IMG_9 because 1 is below 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderNames,
    ::testing::Values(
        NameCase{"greatest_first_ignores_case", 1, Names({"b.jpg", "A.jpg", "c.jpg"}),
                 Names({"c.jpg", "b.jpg", "A.jpg"})},
        NameCase{"least_first", 2, Names({"b.jpg", "A.jpg", "c.jpg"}),
                 Names({"A.jpg", "b.jpg", "c.jpg"})},
        NameCase{"digits_compare_as_text", 2, Names({"IMG_9.jpg", "IMG_10.jpg"}),
                 Names({"IMG_10.jpg", "IMG_9.jpg"})},
        NameCase{"prefix_first", 2, Names({"ab.jpg", "a.jpg"}), Names({"a.jpg", "ab.jpg"})},
        NameCase{"equal_keys_first_found_wins", 2, Names({"z.jpg", "a.jpg", "A.JPG"}),
                 Names({"a.jpg", "A.JPG", "z.jpg"})},
        NameCase{"equal_keys_other_way", 2, Names({"z.jpg", "A.JPG", "a.jpg"}),
                 Names({"A.JPG", "a.jpg", "z.jpg"})},
        NameCase{"no_choice_keeps_order", -1, Names({"b.jpg", "a.jpg"}), Names({"b.jpg", "a.jpg"})},
        NameCase{"mode_zero_keeps_order", 0, Names({"b.jpg", "a.jpg"}), Names({"b.jpg", "a.jpg"})},
        NameCase{"one_photo", 1, Names({"a.jpg"}), Names({"a.jpg"})}, NameCase{"none", 1, {}, {}},
        NameCase{"cyrillic", 2, Names({"Яблоко.jpg", "арбуз.jpg", "Банан.jpg"}),
                 Names({"арбуз.jpg", "Банан.jpg", "Яблоко.jpg"})},
        // An old archive's names, in Windows-1251 bytes, order by how they read.
        NameCase{"windows_1251_names_by_their_reading", 2,
                 Names({"\xdf\xe1\xeb\xee\xea\xee.jpg", "\xe0\xf0\xe1\xf3\xe7.jpg", "Банан.jpg"}),
                 Names({"\xe0\xf0\xe1\xf3\xe7.jpg", "Банан.jpg", "\xdf\xe1\xeb\xee\xea\xee.jpg"})}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(OrderStamps, EqualStampsSwapAsTheSelectionDoes) {
    // Stamps A 5, D 5, B 7: greatest first gives B, D, A.
    QStringList names = Names({"A", "D", "B"});
    std::vector<PhotoRecord> records{
        {QStringLiteral("A"), 5}, {QStringLiteral("D"), 5}, {QStringLiteral("B"), 7}};
    // B swaps places with A, which lands behind D, and the tie at 5 causes no further swap. A
    // stable sort would give B, A, D and fail here.
    OrderPhotos(3, names, records);
    EXPECT_EQ(names, Names({"B", "D", "A"}));
}

TEST(OrderStamps, TimesCompareAsNumbersAcrossYears) {
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    const struct {
        const char* name;
        int year;
    } photos[] = {{"p2010.jpg", 2010}, {"p2008.jpg", 2008}, {"p2012.jpg", 2012}};
    QStringList list;
    for (const auto& p : photos) {
        QFile f(dir.filePath(QString::fromUtf8(p.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();  // a later flush would stamp the file with the present time
        // The file must still be open for setFileTime to work.
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(p.year, 3, 1), QTime(9, 30)),
                                  QFileDevice::FileModificationTime));
        list << QString::fromUtf8(p.name);
    }
    for (int mode : {3, 4}) {
        // Each mode starts from a fresh copy, since the previous pass reordered its own.
        QStringList names = list;
        std::vector<PhotoRecord> records;
        for (const QString& n : names) records.push_back(TakeRecord(dir, n));
        OrderPhotos(mode, names, records);
        const QStringList newestFirst = Names({"p2012.jpg", "p2010.jpg", "p2008.jpg"});
        const QStringList oldestFirst = Names({"p2008.jpg", "p2010.jpg", "p2012.jpg"});
        EXPECT_EQ(names, mode == 3 ? newestFirst : oldestFirst) << "mode " << mode;
    }
}

TEST(OrderStamps, NameModesLeaveRecordsAlone) {
    QStringList names = Names({"b", "a"});
    std::vector<PhotoRecord> records{{QStringLiteral("b"), 1}, {QStringLiteral("a"), 2}};
    OrderPhotos(2, names, records);
    // The names are now a, b while the first record is still b, so after a name mode an index no
    // longer pairs a name with its record.
    EXPECT_EQ(records[0].FileName, QStringLiteral("b"));
}

// A file that doesn't exist still yields a record with its name, so the list and the records keep
// equal lengths.
TEST(TakeRecord, MissingPhotoGetsZeroStamp) {
    QTemporaryDir tmp;
    const PhotoRecord r = TakeRecord(QDir(tmp.path()), QStringLiteral("gone.jpg"));
    EXPECT_EQ(r.FileName, QStringLiteral("gone.jpg"));
    EXPECT_EQ(r.Stamp, 0);
}
