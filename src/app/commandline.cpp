#include "commandline.h"

namespace brovanta {

bool IsCommandLineRun(int argc, char**) { return argc > 1; }
int RunCommandLine(int, char**) { return kExitUsage; }

}  // namespace brovanta
