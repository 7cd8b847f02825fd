#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

#include "captiontable.h"
#include "consoleview.h"
#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "folderlisting.h"
#include "galleryrun.h"
#include "language.h"
#include "productinfo.h"
#include "profile.h"

namespace brovanta {
namespace {

void Err(const QString& text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

// Reads a profile without writing to it: loading a profile also stamps its
// identification section, so the load works on a private copy. The profile is reached
// by its bytes, as a path given relative to a folder named in Windows-1251 needs.
GallerySettings ReadProfileUntouched(const QString& path, bool mustExist) {
    GallerySettings settings;
    if (::access(DiskName(path).constData(), F_OK) != 0) {
        if (mustExist)
            throw Failure(QStringLiteral("Cannot read the profile %1: no such file")
                              .arg(NameForMessage(path)));
        return settings;
    }
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("profile.ini"));
    const QByteArray bytes = ReadWholeFile(path);  // its message names the path and why
    QFile file(copy);
    if (!scratch.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw Failure(QStringLiteral("Cannot read the profile %1").arg(NameForMessage(path)));
    file.close();
    LoadProfile(copy, settings);
    return settings;
}

}  // namespace

bool IsCommandLineRun(int argc, char**) {
    return argc > 1;
}

int RunCommandLine(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kProductName.toString());
    QCoreApplication::setApplicationVersion(kVersion.toString());
    // The run's own messages come in the language the windows would show them in; the
    // command line's own wording is English in every language.
    const QString noCatalogue = InstallProgramLanguage(app, SystemLanguage());
    if (!noCatalogue.isEmpty()) Err(QStringLiteral("brovanta: ") + noCatalogue);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Brovanta makes a web gallery of a folder of JPEG photos: a thumbnail of every photo\n"
        "in a sub-folder and one HTML page that links each thumbnail to its photo.\n"
        "Without arguments it starts the window program."));
    const QCommandLineOption generate(QStringLiteral("generate"),
                                      QStringLiteral("Make the gallery of the photos in FOLDER."),
                                      QStringLiteral("FOLDER"));
    const QCommandLineOption profile(
        QStringLiteral("profile"),
        QStringLiteral("Take the settings from this profile (default: the working profile). "
                       "The profile is not written to."),
        QStringLiteral("FILE"));
    const QCommandLineOption scale(
        QStringLiteral("scale"),
        QStringLiteral(
            "Thumbnail size: 0 full size, 1 half, 2 a quarter, 3 an eighth (default 2)."),
        QStringLiteral("0|1|2|3"), QStringLiteral("2"));
    const QCommandLineOption mask(
        QStringLiteral("mask"),
        QStringLiteral("Which files are photos: '*.jpg' (default) or '*.jpeg'."),
        QStringLiteral("MASK"), QStringLiteral("*.jpg"));
    const QCommandLineOption captions(
        QStringLiteral("captions"),
        QStringLiteral(
            "Load the captions from this description file (.of) before the page is written."),
        QStringLiteral("FILE"));
    const QCommandLineOption yes(QStringLiteral("yes"),
                                 QStringLiteral("Write into an existing thumbnail folder "
                                                "(otherwise the run refuses and writes nothing)."));
    const QCommandLineOption open(QStringLiteral("open"),
                                  QStringLiteral("Open the page in the browser when done."));
    const QCommandLineOption force(
        QStringLiteral("force"),
        QStringLiteral("Make every thumbnail again, also those that are up to date."));
    parser.addOptions({generate, profile, scale, mask, captions, yes, open, force});
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    // Arguments are held as their bytes, like every name read from the disk: Qt's own
    // list would turn a folder named in Windows-1251 into replacement characters.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << NameFromDisk(argv[i]);
    if (!parser.parse(arguments)) {
        Err(QStringLiteral("brovanta: ") + parser.errorText() +
            QStringLiteral("\nTry 'brovanta --help'."));
        return kExitUsage;
    }
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        std::fputs(
            "\nExit status: 0 done, 1 the run ended on a failure or wrote nothing, 2 bad usage.\n"
            "The working profile is default.ini in ~/.config/Brovanta/.\n",
            stdout);
        return kExitOk;
    }
    if (parser.isSet(version)) {
        const QString line = QStringLiteral("%1 %2\n").arg(kProductName, kVersion);
        std::fputs(line.toUtf8().constData(), stdout);
        return kExitOk;
    }
    auto usage = [](const QString& text) {
        Err(QStringLiteral("brovanta: ") + text + QStringLiteral("\nTry 'brovanta --help'."));
        return kExitUsage;
    };
    if (!parser.isSet(generate))
        return usage(QStringLiteral("nothing to do: give --generate FOLDER"));
    if (!parser.positionalArguments().isEmpty())
        return usage(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    bool scaleOk = false;
    const int thumbnailScale = parser.value(scale).toInt(&scaleOk);
    if (!scaleOk || thumbnailScale < 0 || thumbnailScale > 3)
        return usage(QStringLiteral("--scale takes 0, 1, 2 or 3"));
    const QString photoMask = parser.value(mask);
    if (photoMask != u"*.jpg" && photoMask != u"*.jpeg")
        return usage(QStringLiteral("--mask takes '*.jpg' or '*.jpeg'"));
    // The path stays text from here on; QDir only joins names to it.
    const QDir folder(AbsoluteCleanPath(parser.value(generate)));
    if (!IsFolder(folder.path()))
        return usage(QStringLiteral("no such folder: %1").arg(NameForMessage(folder.path())));

    try {
        RunInputs in;
        in.folder = folder;
        in.settings = parser.isSet(profile)
                          ? ReadProfileUntouched(AbsoluteCleanPath(parser.value(profile)), true)
                          : ReadProfileUntouched(WorkingProfilePath(), false);
        if (parser.isSet(force)) in.settings.ConvertAll = true;
        in.photoList = ListPhotos(folder, photoMask);
        in.thumbnailScale = thumbnailScale;
        if (parser.isSet(captions)) {
            in.captions.enabled = true;
            in.captions.descriptionFile = AbsoluteCleanPath(parser.value(captions));
        }
        ConsoleView view(parser.isSet(yes), parser.isSet(open), in.settings.ResultDir);
        CaptionTable table;
        RunSnapshot snapshot;
        const RunEnd end = GenerateGallery(in, table, view, snapshot);
        if (end != RunEnd::Finished) return kExitRunFailed;
        if (!in.settings.NoHtml)
            Err(QStringLiteral("brovanta: wrote %1")
                    .arg(NameForMessage(folder.filePath(in.settings.ResultName))));
        return kExitOk;
    } catch (const Failure& failure) {
        Err(QStringLiteral("brovanta: ") + failure.message());
        return kExitRunFailed;
    }
}

}  // namespace brovanta
