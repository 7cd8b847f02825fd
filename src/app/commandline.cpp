#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <unistd.h>

#include "albumtree.h"
#include "captiontable.h"
#include "consoleview.h"
#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "folderhandle.h"
#include "folderlisting.h"
#include "galleryrun.h"
#include "language.h"
#include "otherformats.h"
#include "photochoice.h"
#include "productinfo.h"
#include "profile.h"
#include "userfolders.h"

namespace brovanta {
namespace {

void Err(const QString& text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

Exit Usage(const QString& text) {
    return {kExitUsage,
            QStringLiteral("brovanta: ") + text + QStringLiteral("\nTry 'brovanta --help'.\n")};
}

// Qt's own options for the window program, in every form QApplication takes them: "-name"
// or "--name", the value in the next argument, and -style's value also after "=".
struct WindowOption {
    QStringView name;
    bool takesValue;
    bool valueAfterEquals;
};
constexpr WindowOption kWindowOptions[] = {
    {u"style", true, true},     {u"platform", true, false},        {u"display", true, false},
    {u"geometry", true, false}, {u"qwindowgeometry", true, false}, {u"reverse", false, false},
};

// The window option `argument` is, or null.
const WindowOption* FindWindowOption(QStringView argument) {
    if (!argument.startsWith(u'-')) return nullptr;
    argument = argument.mid(argument.startsWith(u"--") ? 2 : 1);
    for (const WindowOption& option : kWindowOptions) {
        if (argument == option.name) return &option;
        if (option.valueAfterEquals && argument.startsWith(option.name) &&
            argument.mid(option.name.size()).startsWith(u'='))
            return &option;
    }
    return nullptr;
}

// "a, b and c".
QString Listed(const QStringList& items, const QString& lastJoin) {
    if (items.size() < 2) return items.join(QString());
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + lastJoin + items.last();
}

// What --all-formats takes, from the table of formats.
QString AllFormatsHelp() {
    const PhotoFormatRow& jpeg = *RowOf(PhotoFormat::Jpeg);
    QStringList extensions;
    for (std::string_view extension : jpeg.extensions)
        if (!extension.empty())
            extensions << u'.' + QString::fromLatin1(extension.data(), qsizetype(extension.size()));
    return QStringLiteral(
               "Take photos in %1 too, besides %2 (%3); takes no --mask. The profile's "
               "OtherFormats extra does the same, and then --mask is not used.")
        .arg(Listed(OtherFormatNames(), QStringLiteral(" and ")),
             QString::fromLatin1(jpeg.name.data(), qsizetype(jpeg.name.size())),
             Listed(extensions, QStringLiteral(" and ")));
}

// The options of the command-line run, with their help texts.
struct Options {
    QCommandLineParser parser;
    const QCommandLineOption generate{QStringLiteral("generate"),
                                      QStringLiteral("Make the gallery of the photos in FOLDER."),
                                      QStringLiteral("FOLDER")};
    const QCommandLineOption profile{
        QStringLiteral("profile"),
        QStringLiteral("Take the settings from this profile (default: the working profile). "
                       "The profile is not written to."),
        QStringLiteral("FILE")};
    const QCommandLineOption scale{
        QStringLiteral("scale"),
        QStringLiteral(
            "Thumbnail size: 0 full size, 1 half, 2 a quarter, 3 an eighth (default 2)."),
        QStringLiteral("0|1|2|3"), QStringLiteral("2")};
    const QCommandLineOption mask{
        QStringLiteral("mask"),
        QStringLiteral("Which files are photos: '*.jpg' (default) or '*.jpeg'. Not used "
                       "with the OtherFormats extra."),
        QStringLiteral("MASK"), QStringLiteral("*.jpg")};
    const QCommandLineOption captions{
        QStringLiteral("captions"),
        QStringLiteral(
            "Load the captions from this description file (.of) before the page is written."),
        QStringLiteral("FILE")};
    const QCommandLineOption yes{QStringLiteral("yes"),
                                 QStringLiteral("Write into an existing thumbnail folder "
                                                "(otherwise the run refuses and writes nothing).")};
    const QCommandLineOption open{QStringLiteral("open"),
                                  QStringLiteral("Open the page in the browser when done.")};
    const QCommandLineOption force{
        QStringLiteral("force"),
        QStringLiteral("Make every thumbnail again, also those that are up to date.")};
    const QCommandLineOption albums{
        QStringLiteral("albums"),
        QStringLiteral("Make every subfolder with photos (at any depth) an album of its own, "
                       "linked from the page above it.")};
    const QCommandLineOption allFormats{QStringLiteral("all-formats"), AllFormatsHelp()};

    Options() {
        parser.setApplicationDescription(QStringLiteral(
            "Brovanta makes a web gallery of a folder of JPEG photos: a thumbnail of every "
            "photo\nin a sub-folder and one HTML page that links each thumbnail to its photo.\n"
            "Without arguments it starts the window program; with a FOLDER alone it starts it\n"
            "in that folder, opened (as a desktop's \"Open with\" does)."));
        parser.addOptions(
            {generate, profile, scale, mask, captions, yes, open, force, albums, allFormats});
        parser.addHelpOption();
        parser.addVersionOption();
    }

    // True for "--name" of an option that takes its value from the next argument.
    bool takesValue(QStringView argument) const {
        if (!argument.startsWith(u"--")) return false;
        for (const QCommandLineOption* option : {&generate, &profile, &scale, &mask, &captions})
            if (option->names().contains(argument.mid(2))) return true;
        return false;
    }
};

// A path for people to read: "~" stands for the home folder, and only for it.
QString ShownPath(const QString& path, const QString& home) {
    const QString shown = NameForMessage(path);
    if (home.isEmpty()) return shown;
    const QString cleanHome = QDir::cleanPath(home);
    if (path == cleanHome) return QStringLiteral("~");
    const QString prefix = cleanHome.endsWith(u'/') ? cleanHome : cleanHome + u'/';
    if (!path.startsWith(prefix)) return shown;
    return QStringLiteral("~/") + NameForMessage(path.mid(prefix.size()));
}

QString HelpText(const QCommandLineParser& parser, const QString& program,
                 const CommandLineFacts& facts, bool windowOptions) {
    // The parser names the program by the running application, and reading the arguments
    // runs before there is one: the usage line is ours, the rest the parser's.
    const QString text = parser.helpText();
    QString help = QStringLiteral("Usage: %1 [options]").arg(NameForMessage(program)) +
                   text.mid(text.indexOf(u'\n'));
    if (windowOptions)
        help += QStringLiteral(
            "\nQt's own options start the window program; a FOLDER with them is opened in it:\n"
            "  brovanta [-style STYLE] [-platform NAME] [-display DISPLAY] [-geometry GEOMETRY]\n"
            "           [-qwindowgeometry GEOMETRY] [-reverse] [FOLDER]\n");
    const QString statuses = QStringLiteral(
        "\nExit status: 0 done, 1 the run ended on a failure or wrote nothing, 2 bad usage.\n");
    if (facts.workingProfile.isEmpty())
        return help + statuses +
               QStringLiteral(
                   "There is no working profile: no home folder, nor XDG_CONFIG_HOME.\n");
    const qsizetype slash = facts.workingProfile.lastIndexOf(u'/');
    return help + statuses +
           QStringLiteral("The working profile is %1 in %2/.\n")
               .arg(NameForMessage(facts.workingProfile.mid(slash + 1)),
                    ShownPath(facts.workingProfile.left(slash), facts.home));
}

// Reads a profile where it is and writes nothing, neither to it nor beside it (loading a
// profile for the windows stamps its identification section into the file). The profile
// is reached by its bytes, as a path given relative to a folder named in Windows-1251
// needs.
GallerySettings ReadProfileInPlace(const QString& path, bool mustExist) {
    GallerySettings settings;
    if (::access(DiskName(path).constData(), F_OK) != 0) {
        if (mustExist)
            throw Failure(QStringLiteral("Cannot read the profile %1: no such file")
                              .arg(NameForMessage(path)));
        return settings;
    }
    ReadProfileBytes(ReadWholeFile(path), settings);  // its message names the path and why
    return settings;
}

// The held arguments in the bytes they came as, for an application object to read.
class ArgumentBytes {
public:
    explicit ArgumentBytes(const QStringList& held) {
        for (const QString& argument : held) bytes_.push_back(DiskName(argument));
        for (QByteArray& argument : bytes_) pointers_.push_back(argument.data());
        pointers_.push_back(nullptr);
        count_ = static_cast<int>(bytes_.size());
    }
    // The application keeps both for its lifetime.
    int& argc() { return count_; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<QByteArray> bytes_;
    std::vector<char*> pointers_;
    int count_ = 0;
};

// The line that says what a run goes without when the user has no home folder (and no
// XDG folder for it): the working profile, when no --profile stands for it, and the
// records of the thumbnails. Empty when it goes without neither.
QString NoHomeNote(bool readsWorkingProfile) {
    QStringList unset, without;
    if (readsWorkingProfile && WorkingProfileLocation().isEmpty()) {
        unset << UserFolderVariable(UserFolder::Config);
        without << QStringLiteral("takes the default settings (no working profile)");
    }
    if (ProgramFolderPath(UserFolder::Cache).isEmpty()) {
        unset << UserFolderVariable(UserFolder::Cache);
        without << QStringLiteral("makes every thumbnail, recording none");
    }
    if (unset.isEmpty()) return {};
    return QStringLiteral(
               "brovanta: no home folder (HOME is %1, and %2 %3 no absolute path): the "
               "run %4")
        .arg(qEnvironmentVariableIsEmpty("HOME") ? QStringLiteral("not set")
                                                 : QStringLiteral("no absolute path"),
             unset.join(QStringLiteral(" and ")),
             unset.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
             without.join(QStringLiteral(" and ")));
}

int Generate(const Request& request) {
    ArgumentBytes arguments({request.program});
    QCoreApplication app(arguments.argc(), arguments.argv());
    QCoreApplication::setApplicationName(kProductName.toString());
    QCoreApplication::setApplicationVersion(kVersion.toString());
    // The run's own messages come in the language the windows would show them in; the
    // command line's own wording is English in every language.
    const QString noCatalogue = InstallProgramLanguage(app, SystemLanguage());
    if (!noCatalogue.isEmpty()) Err(QStringLiteral("brovanta: ") + noCatalogue);

    // The path stays text from here on; QDir only joins names to it.
    const QDir folder(AbsoluteCleanPath(request.folder.value_or(QString())));
    if (!IsFolder(folder.path()))
        return Finish(
            Usage(QStringLiteral("no such folder: %1").arg(NameForMessage(folder.path()))));

    if (const QString note = NoHomeNote(!request.profile); !note.isEmpty()) Err(note);

    // A failure is shown by the run's view once there is one, so that it takes the
    // progress bar's line on a terminal.
    std::optional<ConsoleView> view;
    try {
        RunInputs in;
        in.folder = folder;
        in.settings = request.profile
                          ? ReadProfileInPlace(AbsoluteCleanPath(*request.profile), true)
                          : ReadProfileInPlace(WorkingProfileLocation(), false);
        if (request.force) in.settings.ConvertAll = true;
        if (request.albums) in.settings.Albums = true;
        if (request.allFormats) in.settings.OtherFormats = true;
        if (in.settings.OtherFormats && request.mask)
            Err(
                QStringLiteral("brovanta: --mask is not used: the profile's OtherFormats extra "
                               "takes every format"));
        in.photoMask = in.settings.OtherFormats ? OtherFormatsMask()
                                                : request.mask.value_or(QStringLiteral("*.jpg"));
        PhotoChoice choice = ChoosePhotos(folder, in.photoMask, in.settings.OtherFormats);
        in.photoList = std::move(choice.photos);
        in.leftOut = std::move(choice.leftOut);
        in.thumbnailScale = request.scale;
        if (request.captions) {
            in.captions.enabled = true;
            in.captions.descriptionFile = AbsoluteCleanPath(*request.captions);
        }
        view.emplace(request.yes, request.open, in.settings.ResultDir);
        view->SayOfFilesLeftOut(
            [mask = in.photoMask](const QStringList& files) { return LeftOutNote(files, mask); });
        CaptionTable table;
        RunSnapshot snapshot;
        // A declined thumbnail folder writes nothing: that is no success either.
        if (GenerateGallery(in, table, *view, snapshot) != RunEnd::Finished) return kExitRunFailed;
        if (!in.settings.NoHtml)
            Err(QStringLiteral("brovanta: wrote %1")
                    .arg(NameForMessage(folder.filePath(in.settings.ResultName))));
        return kExitOk;
    } catch (const Failure& failure) {
        if (view)
            ShowRunFailure(*view, failure);
        else
            Err(QStringLiteral("brovanta: ") + failure.message());
        return kExitRunFailed;
    }
}

}  // namespace

CommandLineFacts CurrentFacts(bool windowProgram) {
    // The same place the window program keeps the profile in: $XDG_CONFIG_HOME when set.
    return {.windowProgram = windowProgram,
            .workingProfile = WorkingProfileLocation(),
            .home = UserHome()};
}

std::variant<Request, Exit> ParseArguments(const QStringList& arguments,
                                           const CommandLineFacts& facts) {
    Request request;
    request.program = arguments.value(0);
    Options o;

    // Qt's options go to the window program as they are; the run's options are read
    // from what is left. A value of the run's own is never taken for one of Qt's.
    QStringList ours{request.program};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--") {
            ours += arguments.mid(i);
            break;
        }
        const WindowOption* option = facts.windowProgram ? FindWindowOption(argument) : nullptr;
        if (!option) {
            ours << argument;
            if (o.takesValue(argument) && i + 1 < arguments.size()) ours << arguments[++i];
            continue;
        }
        request.windowOptions << argument;
        if (option->takesValue && !argument.contains(u'=')) {
            if (i + 1 == arguments.size())
                return Usage(QStringLiteral("Missing value after '%1'.").arg(argument));
            request.windowOptions << arguments[++i];
        }
    }
    if (ours.size() == 1 && facts.windowProgram) return request;

    if (!o.parser.parse(ours)) return Usage(o.parser.errorText());
    const bool helpAll = o.parser.isSet(QStringLiteral("help-all"));
    if (helpAll || o.parser.isSet(QStringLiteral("help")))
        return Exit{kExitOk,
                    HelpText(o.parser, request.program, facts, facts.windowProgram && helpAll)};
    if (o.parser.isSet(QStringLiteral("version")))
        return Exit{kExitOk, QStringLiteral("%1 %2\n").arg(kProductName, kVersion)};
    // An option's second value would silently take the place of the first: which one was
    // meant is the caller's to say. A flag given twice asks for the same thing twice.
    for (const QCommandLineOption* option :
         {&o.generate, &o.profile, &o.scale, &o.mask, &o.captions})
        if (o.parser.values(*option).size() > 1)
            return Usage(
                QStringLiteral("--%1 is given more than once").arg(option->names().first()));
    const QStringList positional = o.parser.positionalArguments();
    // Qt's options, or a folder alone (a desktop's "Open with"), start the windows.
    const bool folderAlone =
        facts.windowProgram && o.parser.optionNames().isEmpty() && !positional.isEmpty();
    if (!request.windowOptions.isEmpty() || folderAlone) {
        if (!o.parser.optionNames().isEmpty())
            return Usage(QStringLiteral("%1 starts the window program, which takes no --%2")
                             .arg(request.windowOptions.first(), o.parser.optionNames().first()));
        if (positional.size() > 1)
            return Usage(QStringLiteral("unexpected argument '%1'").arg(positional[1]));
        if (!positional.isEmpty()) {
            if (positional.first().isEmpty())
                return Usage(QStringLiteral("the folder's name is empty"));
            request.folder = positional.first();
        }
        return request;
    }
    if (!o.parser.isSet(o.generate))
        return Usage(QStringLiteral("nothing to do: give --generate FOLDER"));
    if (!positional.isEmpty())
        return Usage(QStringLiteral("unexpected argument '%1'").arg(positional.first()));

    bool scaleOk = false;
    request.scale = o.parser.value(o.scale).toInt(&scaleOk);
    if (!scaleOk || request.scale < 0 || request.scale > 3)
        return Usage(QStringLiteral("--scale takes 0, 1, 2 or 3"));
    if (o.parser.isSet(o.mask)) {
        request.mask = o.parser.value(o.mask);
        if (request.mask != u"*.jpg" && request.mask != u"*.jpeg")
            return Usage(QStringLiteral("--mask takes '*.jpg' or '*.jpeg'"));
    }
    request.allFormats = o.parser.isSet(o.allFormats);
    if (request.allFormats && request.mask)
        return Usage(QStringLiteral("--all-formats takes every format and no --mask"));

    // An empty name is no folder or file (it is not the current directory: "." says that).
    for (const QCommandLineOption* option : {&o.generate, &o.profile, &o.captions})
        if (o.parser.isSet(*option) && o.parser.value(*option).isEmpty())
            return Usage(QStringLiteral("--%1 takes a %2, and its name is empty")
                             .arg(option->names().first(), option == &o.generate
                                                               ? QStringLiteral("folder")
                                                               : QStringLiteral("file")));
    request.action = Request::Action::Generate;
    request.folder = o.parser.value(o.generate);
    if (o.parser.isSet(o.profile)) request.profile = o.parser.value(o.profile);
    if (o.parser.isSet(o.captions)) request.captions = o.parser.value(o.captions);
    request.yes = o.parser.isSet(o.yes);
    request.open = o.parser.isSet(o.open);
    request.force = o.parser.isSet(o.force);
    request.albums = o.parser.isSet(o.albums);
    return request;
}

QString LeftOutNote(const QStringList& names, const QString& mask) {
    const QStringList leftOut = SplitByMask(names, mask).leftOut;
    const qsizetype count = leftOut.size();
    if (count == 0) return {};
    const QString named = FormatsOf(leftOut);
    if (count == 1)
        return QStringLiteral(
                   "brovanta: 1 file left out for its format (%1); --all-formats "
                   "takes it")
            .arg(named);
    return QStringLiteral(
               "brovanta: %1 files left out for their format (%2); --all-formats "
               "takes them")
        .arg(QString::number(count), named);
}

QStringList WindowProgramArguments(const QStringList& programAndQtOptions, bool openFolder) {
    if (!openFolder) return programAndQtOptions;
    return programAndQtOptions + QStringList{QStringLiteral("--"), QStringLiteral(".")};
}

int Run(const Request& request, WindowProgram windows) {
    if (request.action == Request::Action::Generate) return Generate(request);
    if (request.folder) {
        // The window program starts in the current directory.
        const QString folder = AbsoluteCleanPath(*request.folder);
        if (!IsFolder(folder))
            return Finish(Usage((::access(DiskName(folder).constData(), F_OK) == 0
                                     ? QStringLiteral("not a folder: %1")
                                     : QStringLiteral("no such folder: %1"))
                                    .arg(NameForMessage(folder))));
        if (!SetCurrentDirectory(folder)) {
            Err(QStringLiteral("brovanta: cannot enter the folder %1: %2")
                    .arg(NameForMessage(folder), QString::fromLocal8Bit(std::strerror(errno))));
            return kExitRunFailed;
        }
    }
    ArgumentBytes arguments(QStringList{request.program} + request.windowOptions);
    return windows(arguments.argc(), arguments.argv(), request.folder.has_value());
}

int Finish(const Exit& exit) {
    std::fputs(exit.text.toUtf8().constData(), exit.status == kExitOk ? stdout : stderr);
    return exit.status;
}

int RunCommandLine(int argc, char** argv, WindowProgram windows) {
    // Arguments are held as their bytes, like every name read from the disk: Qt's own
    // list would turn a folder named in Windows-1251 into replacement characters.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << NameFromDisk(argv[i]);
    const auto outcome = ParseArguments(arguments, CurrentFacts(windows != nullptr));
    if (const auto* exit = std::get_if<Exit>(&outcome)) return Finish(*exit);
    return Run(std::get<Request>(outcome), windows);
}

}  // namespace brovanta
