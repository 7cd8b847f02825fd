/*
 * Decides whether Qt has an X or Wayland display to show windows on, and says so on standard error
 * when it has none. The process's arguments, its environment and a socket check are gathered into
 * a DisplaySetting, and MissingDisplay judges from that alone, reading variables through the
 * setting's `variable` function. An empty answer means no lack was found, so the caller may go on.
 */
#include "displaycheck.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace brovanta {
namespace {

bool Set(const std::optional<std::string>& value) {
    return value && !value->empty();
}

// The platforms Qt tries in turn ("wayland;xcb"), each without its options ("xcb:x=1").
std::vector<std::string> Platforms(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        // Without a ';' find gives npos, which min turns into the list's size. For
        // "wayland;xcb:x=1" the first pass drops 8 characters; the second has end 7, and the min
        // below keeps it from removing 8 of the 7 left.
        const std::size_t end = std::min(list.find(';'), list.size());
        const std::string_view entry = list.substr(0, end);
        if (!entry.empty()) names.emplace_back(entry.substr(0, entry.find(':')));
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return names;
}

// One dash or two give the same name; an argument without a dash gives an empty one, which matches
// no option.
std::string_view OptionName(std::string_view argument) {
    if (argument.substr(0, 2) == "--") return argument.substr(2);
    if (argument.substr(0, 1) == "-") return argument.substr(1);
    return {};
}

}  // namespace

DisplaySetting CurrentDisplaySetting(int argc, char** argv) {
    DisplaySetting setting;
    setting.variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = OptionName(argv[i]);
        if (std::string_view(argv[i]) == "--") break;
        // Stepping over the value keeps it from being read as an option itself; a repeated option
        // replaces the earlier value.
        if (name == "platform" && i + 1 < argc) setting.platformOption = argv[++i];
        if (name == "display" && i + 1 < argc) {
            setting.displayOption = true;
            ++i;
        }
    }
    // A relative path is ignored. The socket counts even when WAYLAND_DISPLAY is unset, since
    // "wayland-0" is the name Wayland clients fall back on.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        struct stat socket {};
        setting.waylandSocket =
            ::stat((std::string(runtime) + "/wayland-0").c_str(), &socket) == 0 &&
            S_ISSOCK(socket.st_mode);
    }
    return setting;
}

std::string MissingDisplay(const DisplaySetting& s) {
    const std::optional<std::string> qpa = s.variable("QT_QPA_PLATFORM");
    std::vector<std::string> platforms;
    if (s.platformOption)
        platforms = Platforms(*s.platformOption);
    else if (Set(qpa))
        platforms = Platforms(*qpa);
    // Qt's own choice: Wayland where a session or a compositor is named, else X.
    if (platforms.empty()) platforms = {"wayland", "xcb"};
    const bool x = s.displayOption || Set(s.variable("DISPLAY"));
    const bool wayland = Set(s.variable("WAYLAND_DISPLAY")) || s.waylandSocket;
    bool triesX = false, triesWayland = false;
    // One platform with its display is enough, wherever it stands in the list.
    for (const std::string& platform : platforms) {
        if (platform == "xcb") {
            if (x) return {};
            triesX = true;
        } else if (platform.rfind("wayland", 0) == 0) {
            if (wayland) return {};
            triesWayland = true;
        } else {
            // Other platforms, such as "offscreen", are not judged here, so nothing is reported.
            return {};
        }
    }
    // The list is never empty, so at least one flag is true here: without Wayland, X was tried.
    const char* unset = !triesWayland ? "DISPLAY is not set"
                        : !triesX     ? "WAYLAND_DISPLAY is not set"
                                      : "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return std::string("no display to show the windows on: ") + unset;
}

bool SayWhenNoDisplay(int argc, char** argv) {
    const std::string missing = MissingDisplay(CurrentDisplaySetting(argc, argv));
    if (missing.empty()) return false;
    std::fprintf(stderr,
                 "brovanta: %s.\n"
                 "Without windows, make the gallery on the command line: brovanta --generate "
                 "FOLDER (see brovanta --help).\n",
                 missing.c_str());
    return true;
}

}  // namespace brovanta
