// The window program, which the command line starts in its place (windowlauncher.h).
#include "commandline.h"
#include "displaycheck.h"
#include "runmemory.h"
#include "windowprogram.h"

int main(int argc, char** argv) {
    // Before any thread starts, so that every thread shares the one heap.
    brovanta::keepFreedMemoryForReuse();
    // Started on its own too: without a display Qt would abort.
    return brovanta::RunCommandLine(argc, argv, [](int count, char** arguments, bool openFolder) {
        if (brovanta::SayWhenNoDisplay(count, arguments)) return int(brovanta::kExitUsage);
        return brovanta::RunWindowProgram(count, arguments, openFolder);
    });
}
