// Whether the window program has a screen to show its windows on, from the environment and
// Qt's options, before Qt would abort for the want of one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "displaycheck.h"

using namespace brovanta;

namespace {

// One row: the variables and arguments the check is to see, whether a Wayland socket is taken to
// exist, and the end of the expected message.
struct DisplayCase {
    const char* name;
    std::map<std::string, std::string> environment;
    std::vector<const char*> arguments;  // after the program's name
    bool waylandSocket;
    const char* missing;  // "" when the windows may have a screen
};

class DisplayCheck : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCheck, SaysWhenNoPlatformQtWouldTryHasAServer) {
    const DisplayCase& c = GetParam();
    // Owns the argument texts, because `argv` needs writable characters. It is filled completely
    // before any pointer is taken: growing the vector moves the strings and would leave earlier
    // pointers dangling.
    std::vector<std::string> held{"brovanta"};
    for (const char* argument : c.arguments) held.emplace_back(argument);
    std::vector<char*> argv;
    for (std::string& argument : held) argv.push_back(argument.data());
    // The arguments enter through this call. The variables and the socket are then replaced by the
    // row's own, before MissingDisplay is asked, so the outcome does not hang on the machine
    // running the test.
    DisplaySetting setting = CurrentDisplaySetting(int(argv.size()), argv.data());
    // Keeps a variable that is absent apart from one set to "", so the row EmptyIsUnset really
    // tests that the check treats both alike. The row is captured by reference and outlives the
    // setting.
    setting.variable = [&c](const char* name) -> std::optional<std::string> {
        const auto found = c.environment.find(name);
        if (found == c.environment.end()) return std::nullopt;
        return found->second;
    };
    setting.waylandSocket = c.waylandSocket;
    const std::string missing = c.missing;
    // Rows hold just the part that differs; the common start of the message is added here, and an
    // empty `missing` expects an empty result.
    EXPECT_EQ(MissingDisplay(setting),
              missing.empty() ? "" : "no display to show the windows on: " + missing);
}

// Expected where an X server and a Wayland compositor would both have done and neither is there.
constexpr const char* kNeither = "neither DISPLAY nor WAYLAND_DISPLAY is set";

// A list passes if one entry can work: "wayland;xcb" with DISPLAY=":0" gives "", since the second
// has its server. In "xcb:nograb" the part from the colon on is no part of the platform's name, so
// DISPLAY is still asked for. XChosenWithACompositorOnly sets the socket as well, to show that it
// doesn't help a chosen xcb.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayCheck,
    ::testing::Values(
        DisplayCase{"NothingSet", {}, {}, false, kNeither},
        DisplayCase{
            "EmptyIsUnset", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {}, false, kNeither},
        DisplayCase{"XServer", {{"DISPLAY", ":0"}}, {}, false, ""},
        DisplayCase{"Compositor", {{"WAYLAND_DISPLAY", "wayland-1"}}, {}, false, ""},
        DisplayCase{"CompositorsUsualSocket", {}, {}, true, ""},
        DisplayCase{"DisplayOption", {}, {"-display", ":1"}, false, ""},
        // Offscreen needs no server; a platform this does not know is Qt's to judge.
        DisplayCase{
            "OffscreenFromTheEnvironment", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, false, ""},
        DisplayCase{"OffscreenOption", {}, {"-platform", "offscreen"}, false, ""},
        DisplayCase{"OffscreenOptionWithTwoDashes", {}, {"--platform", "offscreen"}, false, ""},
        DisplayCase{"UnknownPlatform", {{"QT_QPA_PLATFORM", "nosuchplatform"}}, {}, false, ""},
        // A platform chosen needs its own server.
        DisplayCase{"XChosenWithACompositorOnly",
                    {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}},
                    {},
                    true,
                    "DISPLAY is not set"},
        DisplayCase{"WaylandChosenWithAnXServerOnly",
                    {{"QT_QPA_PLATFORM", "wayland-egl"}, {"DISPLAY", ":0"}},
                    {},
                    false,
                    "WAYLAND_DISPLAY is not set"},
        DisplayCase{"XWithItsOptions",
                    {{"QT_QPA_PLATFORM", "xcb:nograb"}},
                    {},
                    false,
                    "DISPLAY is not set"},
        DisplayCase{"ListTriedInTurn",
                    {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}},
                    {},
                    false,
                    ""},
        DisplayCase{"ListEndingInOffscreen", {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, {}, false, ""},
        DisplayCase{
            "ListOfServersNoneThere", {{"QT_QPA_PLATFORM", "wayland;xcb"}}, {}, false, kNeither},
        // The option wins over the environment, as in Qt.
        DisplayCase{"OptionOverTheEnvironment",
                    {{"QT_QPA_PLATFORM", "offscreen"}},
                    {"-reverse", "-platform", "xcb"},
                    false,
                    "DISPLAY is not set"},
        DisplayCase{
            "LastOptionCounts", {}, {"-platform", "xcb", "-platform", "offscreen"}, false, ""},
        // What follows "--" is a folder.
        DisplayCase{
            "FolderNamedLikeTheOption", {}, {"--", "-platform", "offscreen"}, false, kNeither}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

}  // namespace
