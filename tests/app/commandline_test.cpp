// Reading the command line, row by row: what each list of arguments asks for, or the
// status and text it ends with. Nothing here touches the disk.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "commandline.h"
#include "filenames.h"
#include "qstringprint.h"
#include "testversion.h"

namespace brovanta {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Request. A failed comparison of outcomes prints the request held through it; a field that is not
// written here could differ without showing in the message.
void PrintTo(const Request& r, std::ostream* os) {
    // Quotes a value that is there, so that an empty string, printed as "", can be told from an
    // absent one, printed as none.
    auto text = [](const std::optional<QString>& s) {
        return s ? '"' + s->toStdString() + '"' : std::string("none");
    };
    *os << (r.action == Request::Action::Window ? "Window" : "Generate") << " program \""
        << r.program.toStdString() << "\" window options \""
        << r.windowOptions.join(u' ').toStdString() << "\" folder " << text(r.folder) << " profile "
        << text(r.profile) << " scale " << r.scale << " mask " << text(r.mask) << " captions "
        << text(r.captions) << " yes " << r.yes << " open " << r.open << " force " << r.force
        << " albums " << r.albums << " all formats " << r.allFormats;
}

// The counterpart for the other alternative of an outcome. The text is written as it is, so its
// line ends break the line of the failure message too.
void PrintTo(const Exit& e, std::ostream* os) {
    *os << "exit " << e.status << " with \"" << e.text.toStdString() << '"';
}

}  // namespace brovanta

using namespace brovanta;

namespace {

using Outcome = std::variant<Request, Exit>;

// Fixed facts about a made-up user, handed to the parser as an argument, so that the outcomes do
// not depend on the home folder of whoever runs the tests.
const CommandLineFacts kWithWindows{.windowProgram = true,
                                    .workingProfile = "/home/ann/.config/Brovanta/default.ini",
                                    .home = "/home/ann"};
// Differs from kWithWindows in windowProgram alone, so a row that uses it shows what the missing
// window program changes. It copies from kWithWindows and must stay below it: constants of one
// source file are initialized in the order they are defined.
const CommandLineFacts kWithoutWindows{.windowProgram = false,
                                       .workingProfile = kWithWindows.workingProfile,
                                       .home = kWithWindows.home};

// Runs the parser on the arguments as a user types them, without the program's own name. The
// window program counts as present unless a test passes other facts.
Outcome Parse(const std::vector<const char*>& arguments,
              const CommandLineFacts& facts = kWithWindows) {
    // The parser takes the first element for the program's name, so the arguments start at the
    // second. The name comes back in Request::program and at the head of the usage messages.
    QStringList held{QStringLiteral("brovanta")};
    // Goes through NameFromDisk because some rows hold bytes that are not UTF-8, such as
    // "\xcf\xf0"; decoding them as UTF-8 would replace them and the name would be lost.
    for (const char* argument : arguments) held << NameFromDisk(argument);
    return ParseArguments(held, facts);
}

// A Request at its defaults but for the program's name. The expected requests in the tables are
// built from it, so a row states only what its arguments change and leaves the rest to Request's
// own defaults.
Request Window() {
    Request r;
    r.program = QStringLiteral("brovanta");
    return r;
}

// The window program with Qt's options (and their values) and the folder to show.
Request Window(const QStringList& options, std::optional<const char*> folder = {}) {
    // Calls the overload without parameters. `options` must keep having no default value, or a
    // call of Window() with nothing would be ambiguous.
    Request r = Window();
    r.windowOptions = options;
    // Converted the same way as the arguments in Parse, so that a name that is not UTF-8 compares
    // equal on both sides.
    if (folder) r.folder = NameFromDisk(*folder);
    return r;
}

// Expects a run on `folder`; `change` then sets the fields that the row's other options ask for.
// It comes last, so it can also replace what was set before it.
Request Generate(const char* folder, const std::function<void(Request&)>& change = {}) {
    Request r = Window();
    r.action = Request::Action::Generate;
    r.folder = NameFromDisk(folder);
    // Rows without other options leave `change` empty, and calling an empty std::function throws.
    if (change) change(r);
    return r;
}

// Expects the usage status with the whole text, not just the message: "unexpected argument 'b'"
// becomes "brovanta: unexpected argument 'b'", a line end, then the line that points to --help. A
// change in either line's wording therefore shows in each row that uses this.
Exit Usage(const char* message) {
    return {
        kExitUsage,
        QStringLiteral("brovanta: %1\nTry 'brovanta --help'.\n").arg(QString::fromUtf8(message))};
}

// One row of the parser's tables: the arguments, the facts they are read with and the one outcome
// they must give.
struct ParseCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its table. Two tables may share a name, as with
    // FolderNamedInWindows1251, because the table's own prefix tells them apart.
    const char* name;
    std::vector<const char*> arguments;
    CommandLineFacts facts;
    // Takes a Request or an Exit, so tables of accepted and of refused command lines share one
    // test.
    Outcome expected;
};

// Has no state of its own; it ties the rows to the test below. Five tables are instantiated on it:
// Requests, BadUsage, Version, QtOptions and QtOptionsMisused.
class CommandLineParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, AsksForWhatTheArgumentsSayOrEnds) {
    const ParseCase& c = GetParam();
    // Two variants are equal only when they hold the same alternative with equal values, so a
    // usage error cannot pass for a request, and an error with another message fails as well.
    EXPECT_EQ(Parse(c.arguments, c.facts), c.expected);
}

// Command lines that are accepted, for runs and for windows. Among them are both spellings of a
// value ("--scale 3" and "--scale=3"), options on either side of --generate, and names beginning
// with a dash that count as a folder because "--" stands before them.
INSTANTIATE_TEST_SUITE_P(
    Requests, CommandLineParse,
    ::testing::Values(
        ParseCase{"NothingStartsTheWindows", {}, kWithWindows, Window()},
        ParseCase{
            "GenerateWithDefaults", {"--generate", "photos"}, kWithWindows, Generate("photos")},
        ParseCase{"EveryOption",
                  {"--generate", "/p", "--profile", "my.ini", "--scale", "0", "--mask", "*.jpeg",
                   "--captions", "c.of", "--yes", "--open", "--force", "--albums"},
                  kWithWindows,
                  Generate("/p",
                           [](Request& r) {
                               r.profile = QStringLiteral("my.ini");
                               // Zero is a scale of its own and not "none given"; the accepted
                               // values are 0 to 3, and BadUsage holds the neighbours -1 and 4.
                               r.scale = 0;
                               r.mask = QStringLiteral("*.jpeg");
                               r.captions = QStringLiteral("c.of");
                               // --all-formats is not among the flags of this row, since it is
                               // refused beside the --mask given here; AllFormats covers it.
                               r.yes = r.open = r.force = r.albums = true;
                           })},
        ParseCase{"ValuesAfterEquals",
                  {"--scale=3", "--mask=*.jpg", "--generate=p"},
                  kWithWindows,
                  Generate("p",
                           [](Request& r) {
                               // Here --generate comes last, so the options before it have to be
                               // kept until the parser knows that a run is asked for.
                               r.scale = 3;
                               r.mask = QStringLiteral("*.jpg");
                           })},
        // Every format instead of a mask's.
        ParseCase{"AllFormats",
                  {"--generate", "p", "--all-formats", "--albums"},
                  kWithWindows,
                  Generate("p", [](Request& r) { r.allFormats = r.albums = true; })},
        ParseCase{"FlagsAloneLeaveTheRestAtDefaults",
                  {"--open", "--generate", "p"},
                  kWithWindows,
                  Generate("p", [](Request& r) { r.open = true; })},
        // The name's bytes come back exactly, also those that are not UTF-8.
        ParseCase{"FolderNamedInWindows1251",
                  {"--generate", "\xcf\xf0\xe8\xe2\xe5\xf2", "--profile", "\xcf\xf0.ini"},
                  kWithWindows,
                  Generate("\xcf\xf0\xe8\xe2\xe5\xf2",
                           [](Request& r) { r.profile = NameFromDisk("\xcf\xf0.ini"); })},
        // A flag given twice asks for the same thing twice.
        ParseCase{"FlagsTwice",
                  {"--yes", "--generate", "p", "--yes", "--albums", "--albums"},
                  kWithWindows,
                  Generate("p", [](Request& r) { r.yes = r.albums = true; })},
        // A desktop's "Open with" passes the folder alone: the windows, in it.
        ParseCase{"FolderAlone", {"photos"}, kWithWindows, Window({}, "photos")},
        ParseCase{"FolderAloneNamedInWindows1251",
                  {"/home/ann/\xcf\xf0\xe8\xe2\xe5\xf2"},
                  kWithWindows,
                  Window({}, "/home/ann/\xcf\xf0\xe8\xe2\xe5\xf2")},
        ParseCase{"FolderAloneAfterTheEndOfOptions",
                  {"--", "--generate"},
                  kWithWindows,
                  Window({}, "--generate")},
        // The command line starts the window program with Qt's options and, to open the
        // folder it has entered, "-- .": read again, they ask for the same.
        ParseCase{
            "CurrentFolderHandedToTheWindowProgram", {"--", "."}, kWithWindows, Window({}, ".")},
        ParseCase{"CurrentFolderHandedOnWithQtsOptions",
                  {"-reverse", "-platform", "offscreen", "--", "."},
                  kWithWindows,
                  Window({"-reverse", "-platform", "offscreen"}, ".")}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// The command line starts the window program with a command line of its own, which the
// window program reads with the same parser: whatever the user's command line, it asks for
// the same windows (Qt's options with their values as given) in the folder the command line
// has entered, opened when the user's named one.
struct WindowRequestCase {
    // Ends the test's name under the same rules as ParseCase::name.
    const char* name;
    std::vector<const char*> arguments;  // the user's
    // True when the user's arguments name a folder. It is stated in the row rather than taken from
    // the first parse, so that a value mistaken for a folder, or a folder mistaken for a value,
    // fails the test.
    bool opensFolder;
};

// Separate from CommandLineParse because its rows hold no expected outcome: the test derives that
// from the first of two parses.
class WindowProgramRequest : public ::testing::TestWithParam<WindowRequestCase> {};

// Parses the user's arguments, builds the window program's command line from the result and parses
// that again. With -reverse --display :1 photos, the first parse gives three window options and
// the folder "photos"; the second must give the same three options and the folder ".".
TEST_P(WindowProgramRequest, ReadsBackAsTheSameWindows) {
    const WindowRequestCase& c = GetParam();
    const Outcome first = Parse(c.arguments);
    // Stops the test here when the arguments are refused; std::get below would throw on an outcome
    // that holds an Exit.
    ASSERT_TRUE(std::holds_alternative<Request>(first));
    // Refers into `first`, which therefore has to be a named variable that lives as long as the
    // test uses `asked`.
    const Request& asked = std::get<Request>(first);
    ASSERT_EQ(asked.action, Request::Action::Window);
    // Checks the first reading before the round trip. If "-geometry ." were read as a folder, the
    // second parse could repeat the mistake and the final comparison would still hold.
    ASSERT_EQ(asked.folder.has_value(), c.opensFolder);

    // The list begins with the program's name because ParseArguments expects it there. Only
    // whether a folder was named is passed on, not its name.
    const QStringList own = WindowProgramArguments(QStringList{asked.program} + asked.windowOptions,
                                                   asked.folder.has_value());
    // Starts as a copy, so the program's name, the window options and the untouched defaults must
    // all survive the round trip; the folder is the one field allowed to change.
    Request expected = asked;
    if (c.opensFolder) expected.folder = QStringLiteral(".");
    // Adds the intermediate command line to the failure message, which tells whether it was built
    // wrongly or read wrongly.
    EXPECT_EQ(ParseArguments(own, kWithWindows), Outcome(expected)) << own.join(u' ').toStdString();
}

// Most of these rows aim at arguments that could change their meaning on the second reading. In
// "-style --generate photos" the word --generate is the style's value: both parses must keep it in
// the window options and ask for windows, not for a run.
INSTANTIATE_TEST_SUITE_P(
    Requests, WindowProgramRequest,
    ::testing::Values(
        WindowRequestCase{"Nothing", {}, false}, WindowRequestCase{"FolderAlone", {"photos"}, true},
        WindowRequestCase{"QtsOptionsAlone", {"-platform", "offscreen", "-reverse"}, false},
        WindowRequestCase{"QtsOptionsAndAFolder", {"-reverse", "--display", ":1", "photos"}, true},
        WindowRequestCase{"StyleAfterEquals", {"-style=fusion", "photos"}, true},
        // A value that looks like an option or a folder stays the option's.
        WindowRequestCase{"ValueLikeTheEndOfOptions", {"-platform", "--", "a"}, true},
        WindowRequestCase{"ValueLikeARunOption", {"-style", "--generate", "photos"}, true},
        WindowRequestCase{"ValueLikeTheCurrentFolder", {"-geometry", "."}, false},
        WindowRequestCase{"FolderLikeAnOption", {"-reverse", "--", "-x"}, true},
        WindowRequestCase{"FolderNamedInWindows1251",
                          {"-qwindowgeometry", "100x100", "\xcf\xf0\xe8\xe2\xe5\xf2"},
                          true}),
    [](const ::testing::TestParamInfo<WindowRequestCase>& info) { return info.param.name; });

// Command lines that are refused, with the exact message. Several rows hold two mistakes and so
// fix which one is reported: with --scale 4 and --mask * it is the scale, with a stray "extra"
// before --scale 9 it is the stray argument, and an unknown option is reported even when --help
// stands before it.
INSTANTIATE_TEST_SUITE_P(
    BadUsage, CommandLineParse,
    ::testing::Values(
        ParseCase{"NothingWithoutTheWindows",
                  {},
                  kWithoutWindows,
                  Usage("nothing to do: give --generate FOLDER")},
        ParseCase{
            "UnknownOption", {"--frobnicate"}, kWithWindows, Usage("Unknown option 'frobnicate'.")},
        ParseCase{"UnknownOptionBeforeHelp",
                  {"--help", "--frobnicate"},
                  kWithWindows,
                  Usage("Unknown option 'frobnicate'.")},
        ParseCase{"MissingFolder",
                  {"--generate"},
                  kWithWindows,
                  Usage("Missing value after '--generate'.")},
        ParseCase{"FolderWithoutTheWindows",
                  {"photos"},
                  kWithoutWindows,
                  Usage("nothing to do: give --generate FOLDER")},
        ParseCase{"FolderWithARunFlag",
                  {"--yes", "photos"},
                  kWithWindows,
                  Usage("nothing to do: give --generate FOLDER")},
        ParseCase{"TwoFoldersAlone", {"a", "b"}, kWithWindows, Usage("unexpected argument 'b'")},
        ParseCase{"OptionsWithoutGenerate",
                  {"--yes", "--scale", "1"},
                  kWithWindows,
                  Usage("nothing to do: give --generate FOLDER")},
        ParseCase{"SecondFolder",
                  {"--generate", "p", "extra", "more", "--scale", "9"},
                  kWithWindows,
                  Usage("unexpected argument 'extra'")},
        ParseCase{"ScaleTooLarge",
                  {"--generate", "p", "--scale", "4", "--mask", "*"},
                  kWithWindows,
                  Usage("--scale takes 0, 1, 2 or 3")},
        ParseCase{"ScaleNegative",
                  {"--generate", "p", "--scale", "-1"},
                  kWithWindows,
                  Usage("--scale takes 0, 1, 2 or 3")},
        ParseCase{"ScaleNotANumber",
                  {"--generate", "p", "--scale", "half"},
                  kWithWindows,
                  Usage("--scale takes 0, 1, 2 or 3")},
        ParseCase{"ScaleEmpty",
                  {"--generate", "p", "--scale="},
                  kWithWindows,
                  Usage("--scale takes 0, 1, 2 or 3")},
        ParseCase{"MaskOfEverything",
                  {"--generate", "p", "--mask", "*"},
                  kWithWindows,
                  Usage("--mask takes '*.jpg' or '*.jpeg'")},
        ParseCase{"MaskInCapitals",
                  {"--generate", "p", "--mask", "*.JPG"},
                  kWithWindows,
                  Usage("--mask takes '*.jpg' or '*.jpeg'")},
        ParseCase{"AllFormatsWithAMask",
                  {"--generate", "p", "--mask", "*.jpg", "--all-formats"},
                  kWithWindows,
                  Usage("--all-formats takes every format and no --mask")},
        // An empty name would be taken for the current directory, whose page a run
        // overwrites: it names nothing.
        ParseCase{"EmptyFolder",
                  {"--generate", ""},
                  kWithWindows,
                  Usage("--generate takes a folder, and its name is empty")},
        ParseCase{"EmptyFolderAfterEquals",
                  {"--generate=", "--yes"},
                  kWithoutWindows,
                  Usage("--generate takes a folder, and its name is empty")},
        ParseCase{"EmptyProfile",
                  {"--generate", "p", "--profile", ""},
                  kWithWindows,
                  Usage("--profile takes a file, and its name is empty")},
        ParseCase{"EmptyCaptions",
                  {"--generate", "p", "--captions="},
                  kWithWindows,
                  Usage("--captions takes a file, and its name is empty")},
        ParseCase{"EmptyFolderAlone", {""}, kWithWindows, Usage("the folder's name is empty")},
        ParseCase{"EmptyFolderWithQtsOptions",
                  {"-reverse", "--", ""},
                  kWithWindows,
                  Usage("the folder's name is empty")},
        // The second value would silently win over the first.
        ParseCase{"GenerateTwice",
                  {"--generate", "a", "--generate", "b"},
                  kWithWindows,
                  Usage("--generate is given more than once")},
        ParseCase{"GenerateTwiceAlike",
                  {"--generate=a", "--generate", "a"},
                  kWithWindows,
                  Usage("--generate is given more than once")},
        ParseCase{"ProfileTwice",
                  {"--generate", "p", "--profile", "a.ini", "--profile", "b.ini"},
                  kWithWindows,
                  Usage("--profile is given more than once")},
        ParseCase{"ScaleTwice",
                  {"--generate", "p", "--scale", "1", "--scale=3"},
                  kWithWindows,
                  Usage("--scale is given more than once")},
        ParseCase{"MaskTwice",
                  {"--generate", "p", "--mask", "*.jpg", "--mask", "*.jpeg"},
                  kWithWindows,
                  Usage("--mask is given more than once")},
        ParseCase{"CaptionsTwice",
                  {"--captions", "a.of", "--generate", "p", "--captions", "b.of"},
                  kWithWindows,
                  Usage("--captions is given more than once")},
        ParseCase{"AllFormatsWithoutGenerate",
                  {"--all-formats"},
                  kWithWindows,
                  Usage("nothing to do: give --generate FOLDER")}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// The version ends the program with status 0 whether or not the window program is there, and even
// beside --scale 9, which is refused otherwise. BROVANTA_TEST_VERSION has to be a string literal,
// since the compiler joins it with the literals around it.
INSTANTIATE_TEST_SUITE_P(
    Version, CommandLineParse,
    ::testing::Values(
        ParseCase{
            "Long", {"--version"}, kWithWindows, Exit{0, "Brovanta " BROVANTA_TEST_VERSION "\n"}},
        ParseCase{
            "Short", {"-v"}, kWithoutWindows, Exit{0, "Brovanta " BROVANTA_TEST_VERSION "\n"}},
        ParseCase{"BeforeTheRunsOptionsAreChecked",
                  {"--scale", "9", "--version"},
                  kWithWindows,
                  Exit{0, "Brovanta " BROVANTA_TEST_VERSION "\n"}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Qt's options must come back just as they were spelled: one dash or two, "-style=fusion" as one
// element and "-style fusion" as two. Only the folder is taken out from among them, so
// SeveralAroundAFolder turns five arguments into four window options, in their old order, and the
// folder "/photos".
INSTANTIATE_TEST_SUITE_P(
    QtOptions, CommandLineParse,
    ::testing::Values(
        ParseCase{"Style", {"-style", "fusion"}, kWithWindows, Window({"-style", "fusion"})},
        ParseCase{"StyleAfterEquals", {"-style=fusion"}, kWithWindows, Window({"-style=fusion"})},
        ParseCase{"StyleWithTwoDashes",
                  {"--style", "fusion"},
                  kWithWindows,
                  Window({"--style", "fusion"})},
        ParseCase{"Platform",
                  {"-platform", "offscreen"},
                  kWithWindows,
                  Window({"-platform", "offscreen"})},
        ParseCase{"PlatformWithTwoDashes",
                  {"--platform", "offscreen"},
                  kWithWindows,
                  Window({"--platform", "offscreen"})},
        ParseCase{"Display", {"-display", ":1"}, kWithWindows, Window({"-display", ":1"})},
        ParseCase{"Geometry",
                  {"-geometry", "640x480+10+20"},
                  kWithWindows,
                  Window({"-geometry", "640x480+10+20"})},
        ParseCase{"QWindowGeometry",
                  {"-qwindowgeometry", "640x480"},
                  kWithWindows,
                  Window({"-qwindowgeometry", "640x480"})},
        ParseCase{"Reverse", {"-reverse"}, kWithWindows, Window({"-reverse"})},
        ParseCase{"ReverseWithTwoDashes", {"--reverse"}, kWithWindows, Window({"--reverse"})},
        // Like Qt, the argument after an option that takes a value is its value.
        ParseCase{"ValueThatLooksLikeAnOption",
                  {"-style", "-reverse"},
                  kWithWindows,
                  Window({"-style", "-reverse"})},
        ParseCase{"SeveralAroundAFolder",
                  {"-reverse", "/photos", "-platform", "xcb", "-style=fusion"},
                  kWithWindows,
                  Window({"-reverse", "-platform", "xcb", "-style=fusion"}, "/photos")},
        ParseCase{
            "EndOfOptionsWithoutAFolder", {"-reverse", "--"}, kWithWindows, Window({"-reverse"})},
        ParseCase{"FolderAfterTheEndOfOptions",
                  {"-reverse", "--", "-style"},
                  kWithWindows,
                  Window({"-reverse"}, "-style")},
        ParseCase{"FolderNamedInWindows1251",
                  {"\xcf\xf0\xe8\xe2\xe5\xf2", "-reverse"},
                  kWithWindows,
                  Window({"-reverse"}, "\xcf\xf0\xe8\xe2\xe5\xf2")},
        // A value of the run's own is never taken for an option of Qt's.
        ParseCase{"RunValueThatLooksLikeOne",
                  {"--profile", "-style", "--generate", "-reverse"},
                  kWithWindows,
                  Generate("-reverse", [](Request& r) { r.profile = QStringLiteral("-style"); })},
        ParseCase{"VersionBeforeThem",
                  {"-reverse", "--version"},
                  kWithWindows,
                  Exit{0, "Brovanta " BROVANTA_TEST_VERSION "\n"}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Qt's options used wrongly. A word with one dash that is not recognized is read as a row of
// one-letter options, and the message lists each letter as often as it occurs: "-stylefusion"
// gives eleven entries with "s" among them twice. Without the window program "-style" itself is
// read this way, giving s, t, y, l, e.
INSTANTIATE_TEST_SUITE_P(
    QtOptionsMisused, CommandLineParse,
    ::testing::Values(
        ParseCase{"StyleWithoutItsValue",
                  {"-reverse", "-style"},
                  kWithWindows,
                  Usage("Missing value after '-style'.")},
        ParseCase{"PlatformWithoutItsValue",
                  {"--platform"},
                  kWithWindows,
                  Usage("Missing value after '--platform'.")},
        ParseCase{"WithGenerate",
                  {"-style", "fusion", "--generate", "p"},
                  kWithWindows,
                  Usage("-style starts the window program, which takes no --generate")},
        ParseCase{"WithARunFlag",
                  {"--yes", "-reverse"},
                  kWithWindows,
                  Usage("-reverse starts the window program, which takes no --yes")},
        ParseCase{
            "TwoFolders", {"-reverse", "a", "b"}, kWithWindows, Usage("unexpected argument 'b'")},
        // Qt itself takes no other option's value after "=".
        ParseCase{"PlatformAfterEquals",
                  {"-platform=xcb"},
                  kWithWindows,
                  Usage("Unknown options: p, l, a, t, f, o, r, m, =, x, c, b.")},
        ParseCase{"StyleGlued",
                  {"-stylefusion"},
                  kWithWindows,
                  Usage("Unknown options: s, t, y, l, e, f, u, s, i, o, n.")},
        ParseCase{"AfterTheEndOfOptions",
                  {"--generate", "p", "--", "-reverse"},
                  kWithWindows,
                  Usage("unexpected argument '-reverse'")},
        ParseCase{"WithoutTheWindows",
                  {"-style", "fusion"},
                  kWithoutWindows,
                  Usage("Unknown options: s, t, y, l, e.")}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Gives the help text for the arguments. When they do not lead to help it records a failure and
// returns an empty string, so a caller that compares two results should first make sure that one
// of them is not empty.
QString HelpFor(const std::vector<const char*>& arguments,
                const CommandLineFacts& facts = kWithWindows) {
    // Kept in a variable because std::get_if returns a pointer into it.
    const Outcome outcome = Parse(arguments, facts);
    const Exit* exit = std::get_if<Exit>(&outcome);
    // A usage error is an Exit as well, so the status has to be checked too; without that its
    // message would be returned as help.
    if (!exit || exit->status != kExitOk) {
        // ADD_FAILURE records the failure and goes on. The ASSERT_ macros return without a value
        // and do not compile in a function that returns a QString.
        ADD_FAILURE() << "no help for these arguments: " << ::testing::PrintToString(outcome);
        return {};
    }
    return exit->text;
}

// Reads its own argument list instead of using Parse, which puts the bare name "brovanta" first;
// here the name has a path, and the usage line must repeat it in full.
TEST(CommandLineHelp, NamesTheProgramAsCalledAndEveryOptionThenTheExitStatuses) {
    const QStringList held{QStringLiteral("/usr/bin/brovanta"), QStringLiteral("--help")};
    const Outcome outcome = ParseArguments(held, kWithWindows);
    ASSERT_TRUE(std::holds_alternative<Exit>(outcome));
    const QString help = std::get<Exit>(outcome).text;
    // Also fixes that the description follows the usage line directly, with no blank line between.
    EXPECT_TRUE(help.startsWith(u"Usage: /usr/bin/brovanta [options]\nBrovanta makes"))
        << help.toStdString();
    // Each option is looked up together with its placeholder, so a value name that changed or went
    // missing fails too. The message names the option that was not found.
    for (const char* option : {"--generate <FOLDER>", "--profile <FILE>", "--scale <0|1|2|3>",
                               "--mask <MASK>", "--captions <FILE>", "--yes", "--open", "--force",
                               "--albums", "--all-formats", "--help", "--version"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(option))) << option;
    // Looked for anywhere in the text and not at its end, because the line about the working
    // profile comes after it.
    EXPECT_TRUE(help.contains(
        u"\n\nExit status: 0 done, 1 the run ended on a failure or wrote nothing, 2 bad usage.\n"))
        << help.toStdString();
}

// The formats --all-formats takes come from their table, named as people know them.
TEST(CommandLineHelp, NamesEveryFormatAllFormatsTakes) {
    // simplified() turns each run of spaces and line ends into one space, so the test checks the
    // wording and the order of the formats but not where the help wraps its lines or how far it
    // indents them.
    EXPECT_TRUE(HelpFor({"--help"})
                    .simplified()
                    .contains(u"--all-formats Take photos in PNG, WebP, GIF, TIFF, HEIC/HEIF and "
                              u"AVIF too, besides "
                              u"JPEG (.jpg and .jpeg); takes no --mask. The profile's OtherFormats "
                              u"extra does the "
                              u"same, and then --mask is not used."))
        << HelpFor({"--help"}).toStdString();
}

// Takes the text for --help as the measure and compares the other spellings with it, among them
// command lines that hold more than the request for help.
TEST(CommandLineHelp, EverySpellingOfHelpGivesIt) {
    const QString help = HelpFor({"--help"});
    // Ends the test when there is no text to compare with, since empty results on both sides would
    // count as equal.
    ASSERT_FALSE(help.isEmpty());
    // Only the first list names its type: the loop deduces the element type from it, and a bare
    // braced list has none to offer. The second row shows that help is given in spite of --scale
    // 9, which is a usage error without it.
    for (const std::vector<const char*>& arguments : {std::vector<const char*>{"-h"},
                                                      {"--generate", "p", "--scale", "9", "--help"},
                                                      {"-style", "fusion", "--help"}})
        EXPECT_EQ(HelpFor(arguments), help);
    EXPECT_EQ(HelpFor({"--help"}, kWithoutWindows), help);
    // Without the window program --help-all has no options of Qt's to add and gives the plain
    // help.
    EXPECT_EQ(HelpFor({"--help-all"}, kWithoutWindows), help);
}

// Cuts the plain help in two, puts the expected block between the halves and compares the whole,
// so --help-all may differ from --help in nothing else.
TEST(CommandLineHelp, AllOfItAddsQtsOptionsForTheWindowProgram) {
    const QString help = HelpFor({"--help"});
    const QString all = HelpFor({"--help-all"});
    const QString qt = QStringLiteral(
        "\nQt's own options start the window program; a FOLDER with them is opened in it:\n"
        "  brovanta [-style STYLE] [-platform NAME] [-display DISPLAY] [-geometry GEOMETRY]\n"
        "           [-qwindowgeometry GEOMETRY] [-reverse] [FOLDER]\n");
    EXPECT_FALSE(help.contains(qt));
    // The statuses stand after a blank line, so the index is that of the second of two line ends.
    // The first half keeps one of them, and as the block begins and ends with a line end, one
    // blank line results on either side of it.
    const qsizetype statuses = help.indexOf(u"\nExit status");
    // indexOf gives -1 when the text is not found, and cutting the help there would make the
    // comparison below meaningless.
    ASSERT_GT(statuses, 0);
    EXPECT_EQ(all, help.left(statuses) + qt + help.mid(statuses));
}

// The help's last line names the working profile where it really is, with "~" for the
// home folder only where the path lies inside it.
struct ProfileLineCase {
    const char* name;
    // May end in a slash, be the root alone or be empty; an empty one means that there is no home
    // folder, and then no path is shortened.
    const char* home;
    const char* workingProfile;
    // The whole last line without its line ends, which the test adds.
    const char* line;
};

class CommandLineHelpProfile : public ::testing::TestWithParam<ProfileLineCase> {};

// Builds facts of its own for each row, because the line depends on nothing but the home folder
// and the path of the working profile.
TEST_P(CommandLineHelpProfile, NamesTheWorkingProfile) {
    const ProfileLineCase& c = GetParam();
    // Both paths go through NameFromDisk, so a row can hold a folder name in Windows-1251 bytes.
    const CommandLineFacts facts{.windowProgram = true,
                                 .workingProfile = NameFromDisk(c.workingProfile),
                                 .home = NameFromDisk(c.home)};
    const QString help = HelpFor({"--help"}, facts);
    // The line end in front makes the match begin at the start of a line, so longer text before
    // the expected words fails the test.
    EXPECT_TRUE(help.endsWith(QStringLiteral("\n%1\n").arg(QString::fromUtf8(c.line))))
        << help.toStdString();
}

// The "~" replaces the home folder only at the border of a path component: "/home/anna" begins
// with the letters of "/home/ann", yet it stays written out. A trailing slash on the home folder
// makes no difference, and the bytes cf f0 must appear as the letters "Пр".
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineHelpProfile,
    ::testing::Values(
        ProfileLineCase{"UsualPlace", "/home/ann", "/home/ann/.config/Brovanta/default.ini",
                        "The working profile is default.ini in ~/.config/Brovanta/."},
        ProfileLineCase{"ConfigurationOutsideHome", "/home/ann", "/srv/conf/Brovanta/default.ini",
                        "The working profile is default.ini in /srv/conf/Brovanta/."},
        ProfileLineCase{"ConfigurationElsewhereInHome", "/home/ann",
                        "/home/ann/dotfiles/Brovanta/default.ini",
                        "The working profile is default.ini in ~/dotfiles/Brovanta/."},
        ProfileLineCase{"NeighbourWhoseNameBeginsTheSame", "/home/ann",
                        "/home/anna/.config/Brovanta/default.ini",
                        "The working profile is default.ini in /home/anna/.config/Brovanta/."},
        ProfileLineCase{"HomeWithTrailingSlash", "/home/ann/",
                        "/home/ann/.config/Brovanta/default.ini",
                        "The working profile is default.ini in ~/.config/Brovanta/."},
        ProfileLineCase{"HomeIsTheRoot", "/", "/.config/Brovanta/default.ini",
                        "The working profile is default.ini in ~/.config/Brovanta/."},
        ProfileLineCase{"NoHome", "", "/home/ann/.config/Brovanta/default.ini",
                        "The working profile is default.ini in /home/ann/.config/Brovanta/."},
        ProfileLineCase{"NoWorkingProfile", "", "",
                        "There is no working profile: no home folder, nor XDG_CONFIG_HOME."},
        ProfileLineCase{"FolderNamedInWindows1251", "/home/ann",
                        "/home/ann/\xcf\xf0/Brovanta/default.ini",
                        "The working profile is default.ini in ~/Пр/Brovanta/."}),
    [](const ::testing::TestParamInfo<ProfileLineCase>& info) { return info.param.name; });

// The line a run without the extra for other formats ends with: how many files it left
// out that the extra would take, and in which formats, by their extensions in the order
// of the extra's mask, whatever their letter case.
struct LeftOutCase {
    const char* name;
    std::vector<const char*> files;
    // The mask whose files are taken; the names it does not match are the candidates for the note.
    const char* mask;
    // Empty when no file was left out, and then the note itself has to be an empty string.
    const char* line;
};

class CommandLineLeftOut : public ::testing::TestWithParam<LeftOutCase> {};

// Calls LeftOutNote directly with a list of names, so no folder and no photos are needed.
TEST_P(CommandLineLeftOut, SaysHowManyFilesTheMaskLeftOut) {
    const LeftOutCase& c = GetParam();
    QStringList names;
    for (const char* file : c.files) names << NameFromDisk(file);
    EXPECT_EQ(LeftOutNote(names, QString::fromUtf8(c.mask)), QString::fromUtf8(c.line));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineLeftOut,
    ::testing::Values(
        LeftOutCase{"NoFiles", {}, "*.jpg", ""},
        LeftOutCase{"EveryOneTaken", {"a.jpg", "b.JPG"}, "*.jpg", ""},
        LeftOutCase{"One",
                    {"a.jpg", "b.png"},
                    "*.jpg",
                    "brovanta: 1 file left out for its format (PNG); --all-formats takes it"},
        LeftOutCase{"SeveralFormatsInAnyCase",
                    {"c.heic", "b.PNG", "a.jpg", "d.png", "e.Tiff", "f.tif", "g.avif", "h.HEIF",
                     "i.webp", "j.gif"},
                    "*.jpg",
                    "brovanta: 9 files left out for their format (PNG, WEBP, GIF, TIF, TIFF, "
                    "HEIC, HEIF, AVIF); --all-formats takes them"},
        LeftOutCase{"JpegBesidesJpg",
                    {"a.jpg", "b.jpeg", "c.JPEG"},
                    "*.jpg",
                    "brovanta: 2 files left out for their format (JPEG); --all-formats takes them"},
        LeftOutCase{"JpgBesidesJpeg",
                    {"a.jpg", "b.jpeg"},
                    "*.jpeg",
                    "brovanta: 1 file left out for its format (JPG); --all-formats takes it"},
        LeftOutCase{"NamedInWindows1251",
                    {"\xcf\xf0.png", "\xcf\xf0.jpg"},
                    "*.jpg",
                    "brovanta: 1 file left out for its format (PNG); --all-formats takes it"}),
    [](const ::testing::TestParamInfo<LeftOutCase>& info) { return info.param.name; });

}  // namespace
