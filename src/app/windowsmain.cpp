// The window program, which the command line starts in its place (windowlauncher.h).
#include "commandline.h"
#include "runmemory.h"
#include "windowprogram.h"

int main(int argc, char** argv) {
    // Before any thread starts, so that every thread shares the one heap.
    brovanta::keepFreedMemoryForReuse();
    return brovanta::RunCommandLine(argc, argv, &brovanta::RunWindowProgram);
}
