#include "windowlauncher.h"

#include <QByteArray>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "commandline.h"
#include "displaycheck.h"
#include "filenames.h"

namespace brovanta {

namespace {

// The folder this program's binary is in, through the kernel's own link to it.
std::string OwnFolder() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || std::size_t(length) == path.size()) return {};
    path.resize(std::size_t(length));
    return path.substr(0, path.rfind('/'));
}

// Beside this binary in the build folder; installed, in the folder that
// BROVANTA_WINDOWS_FROM_BINARY names from the binary's (libexec's, under the same prefix).
std::vector<std::string> WindowProgramPlaces() {
    const std::string own = OwnFolder();
    if (own.empty()) return {};
    return {own + "/" BROVANTA_WINDOW_PROGRAM,
            own + "/" BROVANTA_WINDOWS_FROM_BINARY "/" BROVANTA_WINDOW_PROGRAM};
}

}  // namespace

int StartWindowProgram(int argc, char** argv, bool openFolder) {
    // Qt would stop the program with an abort, and a hint at reinstalling it.
    if (SayWhenNoDisplay(argc, argv)) return kExitUsage;
    // The window program reads its arguments anew, as their bytes.
    QStringList held;
    for (int i = 0; i < argc; ++i) held << NameFromDisk(argv[i]);
    std::vector<QByteArray> bytes;
    for (const QString& argument : WindowProgramArguments(held, openFolder))
        bytes.push_back(DiskName(argument));
    std::vector<char*> arguments;
    for (QByteArray& argument : bytes) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    const std::vector<std::string> places = WindowProgramPlaces();
    for (const std::string& place : places)
        if (::access(place.c_str(), X_OK) == 0) {
            ::execv(place.c_str(), arguments.data());
            std::fprintf(stderr, "brovanta: cannot start the window program %s: %s\n",
                         place.c_str(), std::strerror(errno));
            return kExitRunFailed;
        }
    std::fprintf(stderr, "brovanta: the window program is not installed (no %s)\n",
                 places.empty() ? BROVANTA_WINDOW_PROGRAM : places.back().c_str());
    return kExitRunFailed;
}

}  // namespace brovanta
