#include "commandline.h"
#include "runmemory.h"

#ifdef BROVANTA_GUI
#include "windowlauncher.h"
#endif

int main(int argc, char** argv) {
    // Before any thread starts, so that every thread shares the one heap.
    brovanta::keepFreedMemoryForReuse();
#ifdef BROVANTA_GUI
    return brovanta::RunCommandLine(argc, argv, &brovanta::StartWindowProgram);
#else
    return brovanta::RunCommandLine(argc, argv, nullptr);
#endif
}
