#pragma once

#include <functional>

class QApplication;

namespace brovanta {

class DesktopServices;
struct Program;

// Starts the window program: creates every window, shows the main window in the
// current directory, opened there when `openFolder` (as a double-click on it would), and
// runs the event loop until it closes.
int RunWindowProgram(int argc, char** argv, bool openFolder);

// The same on an application object set up already and a desktop of the caller's.
// `started` runs once the main window shows; a test drives the program from there.
int RunWindows(QApplication& app, DesktopServices& desktop, bool openFolder,
               const std::function<void(Program&)>& started = {});

}  // namespace brovanta
