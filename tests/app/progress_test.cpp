/*
 * Checks the text of the progress line as plain strings, with no terminal and no clock.
 * ProgressLine gets the counts and the elapsed seconds as arguments, and WithAlbum puts an album's
 * path after a finished line within a given width. Each has its own table of rows, run by one
 * parameterized test.
 */
#include <gtest/gtest.h>

#include "consoleview.h"
#include "qstringprint.h"

using namespace brovanta;

namespace {

// `seconds` is the time since the start, from which the rate and the time left follow.
struct ProgressCase {
    const char* name;
    int done;
    int total;
    double seconds;
    const char* expected;
};

class ProgressLineTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressLineTest, ShowsBarCountAndOnceAFewAreDoneRateAndTimeLeft) {
    const ProgressCase& c = GetParam();
    EXPECT_EQ(ProgressLine(c.done, c.total, c.seconds), QString::fromUtf8(c.expected));
}

// HalfAfterAMinute: 24 photos in 60 s are 0.4 a second, so the other 24 take 60 s, "1:00".
// LongRunMinutesPastAnHour: 990 left at 0.2 a second are 4950 s, "82:30", and 1% of 40 cells fills
// none. NoPhotos has a total of 0 and must still give a full bar.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressLineTest,
    ::testing::Values(
        ProgressCase{"Start", 0, 48, 0.0, "[........................................] 0/48"},
        ProgressCase{"TwoDoneNoRateYet", 2, 40, 1.0,
                     "[##......................................] 2/40"},
        ProgressCase{"ThreeDone", 3, 40, 1.5,
                     "[###.....................................] 3/40  2.0 photos/s  0:19 left"},
        ProgressCase{"HalfAfterAMinute", 24, 48, 60.0,
                     "[####################....................] 24/48  0.4 photos/s  1:00 left"},
        ProgressCase{
            "LongRunMinutesPastAnHour", 10, 1000, 50.0,
            "[........................................] 10/1000  0.2 photos/s  82:30 left"},
        ProgressCase{"Done", 48, 48, 12.0,
                     "[########################################] 48/48  4.0 photos/s  0:00 left"},
        ProgressCase{"NoPhotos", 0, 0, 0.0, "[########################################] 0/0"}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return info.param.name; });

struct AlbumCase {
    const char* name;
    const char* album;
    int columns;
    const char* expected;  // after the line "[##] 1/2"
};

class AlbumOnTheBar : public ::testing::TestWithParam<AlbumCase> {};

// The line is 8 columns here; the path follows two spaces after it, and the last column
// is left free.
TEST_P(AlbumOnTheBar, FollowsTheLineCutFromTheLeftToFitOrNotAtAll) {
    // `expected` is only what is added, so "" means the line comes back unchanged.
    const AlbumCase& c = GetParam();
    const QString line = QStringLiteral("[##] 1/2");
    EXPECT_EQ(WithAlbum(line, QString::fromUtf8(c.album), c.columns),
              line + QString::fromUtf8(c.expected));
}

// JustFits: 8 columns of line, 2 spaces, 11 of path and 1 free make 22. At 21 one is lacking, and
// the cut falls at the slash. "holidays" at 17 has 6 columns, filled by "…idays".
INSTANTIATE_TEST_SUITE_P(
    Cases, AlbumOnTheBar,
    ::testing::Values(
        AlbumCase{"TheTopAlbumShowsNothing", "", 80, ""},
        AlbumCase{"Whole", "2024/summer", 80, "  2024/summer"},
        AlbumCase{"JustFits", "2024/summer", 22, "  2024/summer"},
        AlbumCase{"OneColumnShortCutsTheStartAtASlash", "2024/summer", 21, "  …/summer"},
        AlbumCase{"ANameTooLongAloneIsCutInIt", "holidays", 17, "  …idays"},
        AlbumCase{"LettersNotBytes", "лето/море", 20, "  лето/море"},
        AlbumCase{"CutLettersNotBytes", "2024/лето/море", 20, "  …/море"},
        AlbumCase{"TooNarrowForAnyOfIt", "2024/summer", 15, ""},
        AlbumCase{"NarrowerThanTheLine", "a", 5, ""},
        AlbumCase{"ControlCharactersShowAsQuestionMarks", "a\nb\x1b[2Jc", 80, "  a?b?[2Jc"}),
    [](const ::testing::TestParamInfo<AlbumCase>& info) { return info.param.name; });

}  // namespace
