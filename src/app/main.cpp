#include "commandline.h"
#include "runmemory.h"

#ifdef BROVANTA_GUI
#include "windowprogram.h"
#endif

int main(int argc, char** argv) {
    // Before any thread starts, so that every thread shares the one heap.
    brovanta::keepFreedMemoryForReuse();
    if (brovanta::IsCommandLineRun(argc, argv)) return brovanta::RunCommandLine(argc, argv);
#ifdef BROVANTA_GUI
    return brovanta::RunWindowProgram(argc, argv);
#else
    return brovanta::RunCommandLine(argc, argv);
#endif
}
