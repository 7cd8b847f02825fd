/*
 * Checks how LineReader cuts a byte array into lines, by draining small inputs into lists and by
 * reading one very long line directly.
 */
#include <gtest/gtest.h>

#include <QByteArrayList>

#include "linereader.h"

using namespace brovanta;

namespace {
// Asks atEnd before each read, so empty data gives no lines at all, and a closing line end adds no
// empty one.
QByteArrayList ReadAll(const QByteArray& data) {
    LineReader reader(data);
    QByteArrayList lines;
    while (!reader.atEnd()) lines.append(reader.readLine());
    return lines;
}
}  // namespace

struct LinesCase {
    const char* name;
    QByteArray data;
    QByteArrayList lines;
};

class LineEnds : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineEnds, SplitsAsTextFilesAreRead) {
    EXPECT_EQ(ReadAll(GetParam().data), GetParam().lines);
}

// In "ctrl_z_ends" byte 0x1A stops reading in mid-line: "b" before it is kept, while "c" and the
// whole next line are dropped. A CR without LF doesn't split: "a\rb" reads as "ab".
INSTANTIATE_TEST_SUITE_P(
    Cases, LineEnds,
    ::testing::Values(LinesCase{"crlf", QByteArray("a\r\nb\r\n"), {"a", "b"}},
                      LinesCase{"lf", QByteArray("a\nb\n"), {"a", "b"}},
                      LinesCase{"no_final_end", QByteArray("a\nb"), {"a", "b"}},
                      LinesCase{"lone_cr_dropped", QByteArray("a\rb\r\nc"), {"ab", "c"}},
                      LinesCase{"ctrl_z_ends",
                                QByteArray("a\r\nb\x1a"
                                           "c\r\nd"),
                                {"a", "b"}},
                      LinesCase{"empty_lines", QByteArray("\r\n\r\nx"), {"", "", "x"}},
                      LinesCase{"empty", QByteArray(), {}},
                      LinesCase{"cr_at_end", QByteArray("a\r"), {"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineReader, HugeLineIsReadWhole) {
    QByteArray big(10 * 1024 * 1024, 'x');
    big.append("\nnext");
    LineReader reader(big);
    EXPECT_EQ(reader.readLine().size(), 10 * 1024 * 1024);
    EXPECT_EQ(reader.readLine(), QByteArray("next"));
    EXPECT_TRUE(reader.atEnd());
    // A read past the end gives an empty line, just as a blank line does, so only atEnd tells them
    // apart.
    EXPECT_TRUE(reader.readLine().isEmpty());
}
