#pragma once

#include <functional>
#include <optional>
#include <string>

namespace brovanta {

// What says where the windows would be shown: the environment (by its variables' names) and
// Qt's options -platform and -display among the arguments.
struct DisplaySetting {
    std::function<std::optional<std::string>(const char* name)> variable;
    std::optional<std::string> platformOption;  // the last -platform's value
    bool displayOption = false;                 // -display was given
    // The compositor's usual socket ($XDG_RUNTIME_DIR/wayland-0), which Wayland clients
    // take when WAYLAND_DISPLAY is not set, is there.
    bool waylandSocket = false;
};

// The settings of this process for Qt's options `argv` (the program's name first).
DisplaySetting CurrentDisplaySetting(int argc, char** argv);

// Why the windows can have no screen: every platform Qt would try is X or Wayland and
// none has a server named. Empty when one may, or when Qt's platform is one that needs no
// server (offscreen) or one this does not know: Qt itself says what is wrong with it.
std::string MissingDisplay(const DisplaySetting& setting);

// Says that there is no display, and how to make a gallery without one, when so.
bool SayWhenNoDisplay(int argc, char** argv);

}  // namespace brovanta
