#include <gtest/gtest.h>

#include "consoleview.h"
#include "qstringprint.h"

using namespace brovanta;

namespace {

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

}  // namespace
