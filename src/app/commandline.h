#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace brovanta {

// Exit statuses of the command-line run.
enum ExitStatus { kExitOk = 0, kExitRunFailed = 1, kExitUsage = 2 };

// What reading the arguments needs to know of the machine, gathered beforehand so that
// the reading itself looks at nothing else.
struct CommandLineFacts {
    bool windowProgram = false;  // this build has the windows
    QString workingProfile;      // where the working profile is, held; it need not exist
    QString home;                // the user's home folder, held; empty when unknown
};

// The facts of this process.
CommandLineFacts CurrentFacts(bool windowProgram);

// What the arguments ask for, with the value of every option. Paths are held text
// (filenames.h) as given, relative ones included: the run resolves them.
struct Request {
    enum class Action { Window, Generate };
    Action action = Action::Window;
    QString program;            // the first argument, for the window program's own arguments
    QStringList windowOptions;  // Window: Qt's own options with their values, as given
    // Window: the folder to start in, opened as a double-click on it would, else the
    // current directory, not yet opened; Generate: the photos' folder (--generate).
    std::optional<QString> folder;
    std::optional<QString> profile;   // --profile; the working profile when none
    int scale = 2;                    // --scale
    std::optional<QString> mask;      // --mask; the run takes "*.jpg" without it
    std::optional<QString> captions;  // --captions
    bool yes = false;
    bool open = false;
    bool force = false;
    bool albums = false;      // --albums: the Albums extra on for this run
    bool allFormats = false;  // --all-formats: the OtherFormats extra on for this run

    bool operator==(const Request&) const = default;
};

// The end of a command line that asks for nothing to run: help, the version, or bad
// usage. The text, with its last newline, goes to standard output for status 0 and to
// standard error otherwise.
struct Exit {
    int status = kExitOk;
    QString text;

    bool operator==(const Exit&) const = default;
};

// Reads the arguments (the program's name first), held as their bytes, without
// touching the disk or anything else of the process.
std::variant<Request, Exit> ParseArguments(const QStringList& arguments,
                                           const CommandLineFacts& facts);

// The window program's own command line, which the command line starts for a request of
// the windows: the program's name and Qt's options (`programAndQtOptions`, held), then, when
// the folder is to be opened, "-- ." (Run has entered it by then; "--" keeps "." a folder,
// whatever option comes before it). ParseArguments reads it back as the same request, in
// the current directory: the launcher builds it and the window program reads it with this.
QStringList WindowProgramArguments(const QStringList& programAndQtOptions, bool openFolder);

// The line a run with the extra for other formats off ends with when it left out
// `names` (held, as listed) for their format: they are photos with the extra on, and
// `mask` doesn't take them. Empty when it left out none.
QString LeftOutNote(const QStringList& names, const QString& mask);

// Starts the window program in the current directory, opened there when `openFolder`;
// the command line itself links no windows.
using WindowProgram = int (*)(int argc, char** argv, bool openFolder);

// Runs what was asked for and gives the exit status. A folder that does not exist, or is
// no folder, is bad usage here, where the disk is looked at.
int Run(const Request& request, WindowProgram windows);

// Prints the exit's text where it belongs and gives its status.
int Finish(const Exit& exit);

// The whole command line: reads the arguments, then runs them or finishes. `windows` is
// null in a build without the window program.
int RunCommandLine(int argc, char** argv, WindowProgram windows);

}  // namespace brovanta
