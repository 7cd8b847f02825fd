#pragma once

namespace brovanta {

// Starts the window program: creates every window, shows the main window in the
// current directory and runs the event loop until it closes.
int RunWindowProgram(int argc, char** argv);

}  // namespace brovanta
