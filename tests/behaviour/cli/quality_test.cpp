// JpegQuality from a profile reaches the thumbnails of a command-line run: their
// quantization tables are libjpeg's for that quality. The expected tables are worked
// out here from the JPEG standard's example tables and the IJG quality scaling.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <map>
#include <ostream>

#include "jpegfixtures.h"
#include "testfiles.h"

using namespace brovanta;

namespace {

using Table = std::array<int, 64>;

// ITU-T T.81 Annex K, tables K.1 (luminance) and K.2 (chrominance), row by row.
constexpr Table kLuminance = {16, 11, 10, 16, 24,  40,  51,  61,   //
                              12, 12, 14, 19, 26,  58,  60,  55,   //
                              14, 13, 16, 24, 40,  57,  69,  56,   //
                              14, 17, 22, 29, 51,  87,  80,  62,   //
                              18, 22, 37, 56, 68,  109, 103, 77,   //
                              24, 35, 55, 64, 81,  104, 113, 92,   //
                              49, 64, 78, 87, 103, 121, 120, 101,  //
                              72, 92, 95, 98, 112, 100, 103, 99};
constexpr Table kChrominance = {17, 18, 24, 47, 99, 99, 99, 99,  //
                                18, 21, 26, 66, 99, 99, 99, 99,  //
                                24, 26, 56, 99, 99, 99, 99, 99,  //
                                47, 66, 99, 99, 99, 99, 99, 99,  //
                                99, 99, 99, 99, 99, 99, 99, 99,  //
                                99, 99, 99, 99, 99, 99, 99, 99,  //
                                99, 99, 99, 99, 99, 99, 99, 99,  //
                                99, 99, 99, 99, 99, 99, 99, 99};

// The place in the block, row by row, of each coefficient in the file's zigzag order.
constexpr Table kZigzag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                           12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                           35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                           58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The IJG scaling: a percentage of the base table, 5000/q below quality 50 and 200-2q
// from there, rounded, and kept within baseline's 1..255.
Table Scaled(const Table& base, int quality) {
    const int percent = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    Table out{};
    for (int i = 0; i < 64; ++i) out[i] = std::clamp((base[i] * percent + 50) / 100, 1, 255);
    return out;
}

// The 8-bit quantization tables a JPEG file defines, by table number, row by row; a
// 16-bit table is recorded as all zeros, which no expected table matches.
std::map<int, Table> QuantTables(const QByteArray& jpeg) {
    std::map<int, Table> tables;
    const auto* d = reinterpret_cast<const unsigned char*>(jpeg.constData());
    for (const fixtures::Segment& s : fixtures::ListSegments(jpeg)) {
        if (s.marker != 0xDB) continue;
        qsizetype at = s.offset + 4;
        const qsizetype end = std::min(s.offset + s.length, jpeg.size());
        while (at < end) {
            const int precision = d[at] >> 4;
            Table& table = tables[d[at] & 0x0F];
            table = {};
            if (precision == 0 && at + 65 <= end)
                for (int k = 0; k < 64; ++k) table[kZigzag[k]] = d[at + 1 + k];
            at += 1 + (precision ? 128 : 64);
        }
    }
    return tables;
}

struct QualityCase {
    const char* name;
    const char* entry;  // the profile's JpegQuality entry; none when empty
    int quality;        // the quality the thumbnail's tables are made for
    bool progressive;   // the photo, and so the thumbnail
};

void PrintTo(const QualityCase& c, std::ostream* os) {
    *os << c.name;
}

class QualityRun : public ::testing::TestWithParam<QualityCase> {};

TEST_P(QualityRun, ThumbnailCarriesLibjpegTablesForTheQuality) {
    const QualityCase& c = GetParam();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("photos")));
    const QString photos = dir.filePath(QStringLiteral("photos"));
    ASSERT_TRUE(WriteBytes(photos + QStringLiteral("/a.jpg"),
                           fixtures::MakePhoto({.width = 96,
                                                .height = 64,
                                                .progressive = c.progressive,
                                                .quality = 75,
                                                .pattern = fixtures::Pattern::Gradient})));
    const QString profile = dir.filePath(QStringLiteral("quality.ini"));
    QByteArray entries = "[Parameters]\r\n";
    if (*c.entry) entries += QByteArray(c.entry) + "\r\n";
    ASSERT_TRUE(WriteBytes(profile, entries));

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    run.setProcessEnvironment(env);
    run.start(QStringLiteral(BROVANTA_BINARY),
              {QStringLiteral("--generate"), photos, QStringLiteral("--profile"), profile,
               QStringLiteral("--scale"), QStringLiteral("1")});
    ASSERT_TRUE(run.waitForFinished(120000));
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    const QByteArray thumb = ReadBytes(photos + QStringLiteral("/lowsrc/a.jpg"));
    const fixtures::Frame frame = fixtures::ReadFrame(thumb);
    EXPECT_EQ(frame.marker, c.progressive ? 0xC2 : 0xC0);
    EXPECT_EQ(frame.width, 48);
    EXPECT_EQ(frame.height, 32);
    EXPECT_EQ(frame.components, 3);
    const std::map<int, Table> tables = QuantTables(thumb);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables.at(0), Scaled(kLuminance, c.quality));
    EXPECT_EQ(tables.at(1), Scaled(kChrominance, c.quality));
}

INSTANTIATE_TEST_SUITE_P(
    Qualities, QualityRun,
    ::testing::Values(QualityCase{"Lowest", "JpegQuality=1", 1, false},
                      QualityCase{"Low", "JpegQuality=20", 20, false},
                      QualityCase{"Middle", "JpegQuality=50", 50, false},
                      QualityCase{"DefaultWithoutEntry", "", 85, false},
                      QualityCase{"HighProgressive", "JpegQuality=93", 93, true},
                      QualityCase{"Highest", "JpegQuality=100", 100, false},
                      QualityCase{"AboveTheRangeIsHighest", "JpegQuality=250", 100, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
