#pragma once

namespace brovanta {

// Exit statuses of the command-line run.
enum ExitStatus { kExitOk = 0, kExitRunFailed = 1, kExitUsage = 2 };

// True when the arguments ask for the command-line run (any argument at all).
bool IsCommandLineRun(int argc, char** argv);
int RunCommandLine(int argc, char** argv);

}  // namespace brovanta
