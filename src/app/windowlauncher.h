#pragma once

namespace brovanta {

// Starts the window program, a binary of its own, in place of this process, with Qt's
// options `argv` (the program's name first) and, when `openFolder`, the current directory
// to open. The command line links no window library: Qt Gui and Widgets, with what they
// bring, take longer to load than a run of a few photos takes to start. Returns only
// when the window program can't be started, having said why.
int StartWindowProgram(int argc, char** argv, bool openFolder);

}  // namespace brovanta
