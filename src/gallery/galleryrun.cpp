#include "galleryrun.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <thread>

#include "captiontable.h"
#include "conversionpipeline.h"
#include "failure.h"
#include "filenames.h"
#include "galleryrunview.h"
#include "popupscript.h"
#include "thumbnail.h"
#include "thumbnailupdate.h"

namespace brovanta {
namespace {

bool HasParentStep(const QString& path) {
    const QStringList parts = path.split(u'/');
    for (const QString& part : parts)
        if (part == u"..") return true;
    return false;
}

// Result names come from profiles that anyone can hand over: the page must be a plain
// file name, and the thumbnail folder a folder inside the photo folder, or the run
// would write, or overwrite photos, elsewhere.
void CheckResultNames(const RunInputs& in) {
    const QString& dir = in.settings.ResultDir;
    const QString& page = in.settings.ResultName;
    const QString cleanDir = QDir::cleanPath(dir);
    if (dir.trimmed().isEmpty() || QDir::isAbsolutePath(dir) || HasParentStep(dir) ||
        cleanDir == u"." || dir.contains(QChar(0)))
        throw Failure(
            QStringLiteral(
                "The thumbnail folder name \"%1\" is not allowed: it must name a folder "
                "inside the photo folder, without \"..\". Change it in the Options window.")
                .arg(dir));
    // A thumbnails-only run writes no page, so its name cannot do harm there.
    if (in.settings.NoHtml) return;
    if (page.trimmed().isEmpty() || page.contains(u'/') || page == u"." || page == u".." ||
        page.contains(QChar(0)))
        throw Failure(
            QStringLiteral("The page name \"%1\" is not allowed: it must be a plain file name. "
                           "Change it in the Options window.")
                .arg(page));
    if (in.photoList.contains(page))
        throw Failure(QStringLiteral("The page name \"%1\" is the name of a photo; the page "
                                     "would replace it. Change it in the Options window.")
                          .arg(page));
}

// The thumbnails carry the photos' names: a thumbnail folder that is the photo folder
// itself (a link back to it, say) would overwrite every photo.
void CheckThumbnailFolder(const QDir& folder, const QString& resultDir) {
    const QFileInfo thumbs(folder, resultDir);
    if (thumbs.exists() &&
        thumbs.canonicalFilePath() == QFileInfo(folder.path()).canonicalFilePath())
        throw Failure(QStringLiteral("The thumbnail folder \"%1\" is the photo folder itself; "
                                     "its thumbnails would replace the photos.")
                          .arg(resultDir));
}

// Where a link leads in the end; for a link that leads nowhere, where it would lead.
QString WhereItLeads(const QFileInfo& link) {
    const QString canonical = link.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    const QFileInfo target(link.symLinkTarget());
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? target.absoluteFilePath() : folder + u'/' + target.fileName();
}

// Thumbnails and the script go where the thumbnail folder's name leads. A folder
// unpacked from someone's archive may make any level of that name a link to a folder
// of the user's elsewhere, so every level must stay inside the photo folder; a level
// that leads nowhere would have its folder made wherever it points.
void CheckThumbnailFolderStaysInside(const QDir& folder, const QString& resultDir) {
    const QString photoFolder = QFileInfo(folder.path()).canonicalFilePath();
    QString level;
    for (const QString& part : resultDir.split(u'/', Qt::SkipEmptyParts)) {
        level += (level.isEmpty() ? QString() : QStringLiteral("/")) + part;
        const QFileInfo info(folder, level);
        if (!info.isSymLink()) continue;
        const QString leadsTo = WhereItLeads(info);
        if (!info.exists())
            throw Failure(QStringLiteral("The thumbnail folder \"%1\" leads to %2, which is not "
                                         "there; thumbnails are written only inside the photo "
                                         "folder.")
                              .arg(resultDir, leadsTo));
        if (leadsTo != photoFolder && !leadsTo.startsWith(photoFolder + u'/'))
            throw Failure(QStringLiteral("The thumbnail folder \"%1\" leads to %2, outside the "
                                         "photo folder; thumbnails are written only inside it.")
                              .arg(resultDir, leadsTo));
    }
}

// The folder of twice-as-fine thumbnails inside the thumbnail folder, made when missing;
// like the thumbnail folder it must be a folder inside the photo folder.
void MakeFinerFolder(const QDir& folder, const QString& finerFolder) {
    CheckThumbnailFolderStaysInside(folder, finerFolder);
    const QFileInfo finer(folder, finerFolder);
    if (finer.isDir()) return;
    if (finer.exists() || finer.isSymLink())
        throw Failure(
            QStringLiteral("Cannot create the folder %1: a file of that name is in the way")
                .arg(finer.filePath()));
    if (!folder.mkdir(finerFolder))
        throw Failure(QStringLiteral("Cannot create the folder %1").arg(finer.filePath()));
}

int ThreadCount(int requested) {
    if (requested > 0) return requested;
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("BROVANTA_THREADS", &ok);
    if (ok && fromEnv > 0) return fromEnv;
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

RunEnd GenerateGallery(const RunInputs& in, CaptionTable& captions, GalleryRunView& view,
                       RunSnapshot& snapshot, int threads) {
    const GallerySettings& settings = in.settings;
    const QDir& folder = in.folder;
    CheckResultNames(in);
    CheckThumbnailFolderStaysInside(folder, settings.ResultDir);

    if (!folder.mkdir(settings.ResultDir)) {
        // Only a folder that is there can be written into: a file in the way, or a folder
        // that cannot be made, ends the run before the user is asked anything.
        const QFileInfo thumbs(folder, settings.ResultDir);
        if (thumbs.exists() && !thumbs.isDir())
            throw Failure(QStringLiteral("Cannot create the thumbnail folder %1: a file of that "
                                         "name is in the way")
                              .arg(thumbs.filePath()));
        if (!thumbs.exists())
            throw Failure(QStringLiteral("Cannot create the thumbnail folder %1%2")
                              .arg(thumbs.filePath(),
                                   QFileInfo(thumbs.path()).isWritable()
                                       ? QString()
                                       : QStringLiteral(": the folder cannot be written to")));
        if (!view.ConfirmExistingFolder()) return RunEnd::FolderDeclined;
    }
    CheckThumbnailFolder(folder, settings.ResultDir);

    const int n = static_cast<int>(in.photoList.size());
    view.BeginProgress(n);

    snapshot.PhotoNames = in.photoList;
    snapshot.PhotoRecords.clear();
    snapshot.PhotoRecords.reserve(n);
    for (const QString& name : in.photoList)
        snapshot.PhotoRecords.push_back(TakeRecord(folder, name));
    OrderPhotos(settings.SortMode, snapshot.PhotoNames, snapshot.PhotoRecords);

    // A name that the page could not show as its own text ends the run at that photo:
    // it is never left out without a word.
    const QHash<QString, QString> withoutOwnText = NamesWithoutOwnText(snapshot.PhotoNames);
    // Twice-as-fine thumbnails are one scale step finer; at full size there is none.
    const bool hiDpi = settings.HiDpiThumbnails && in.thumbnailScale > 0;
    ThumbnailPlan plan{.folder = folder,
                       .thumbFolder = settings.ResultDir,
                       .finerFolder = {},
                       .scale = in.thumbnailScale,
                       .quality = settings.JpegQuality,
                       .convertAll = settings.ConvertAll,
                       .showPictures = view.ShowsPictures(),
                       .pictureShown = view.PicturePartShown()};
    if (hiDpi) {
        plan.finerFolder = settings.ResultDir + QStringLiteral("/2x");
        MakeFinerFolder(folder, plan.finerFolder);
    }
    ThumbnailUpdate update(plan, snapshot.PhotoNames);
    RunConversions(
        static_cast<int>(snapshot.PhotoNames.size()), ThreadCount(threads),
        [&](int i) { return update.cost(i); }, [&](int i) { return update.convert(i); },
        [&](int i, ConvertedPhoto& photo) {
            if (const auto why = withoutOwnText.constFind(snapshot.PhotoNames[i]);
                why != withoutOwnText.constEnd())
                throw Failure(*why);
            update.finish(i, photo, view);
            view.StepProgress(i + 1);
        });

    if (settings.NoHtml) {
        view.EndProgress();
        // The run's messages are made here, in the program's language; the windows and
        // the command line show them as they come.
        view.ShowInfo(
            QCoreApplication::translate("brovanta::RunMessages", "Файлы успешно обработаны!"),
            QCoreApplication::translate("brovanta::RunMessages",
                                        "\n\rКонвертирование изображений завершено."));
        return RunEnd::Finished;
    }
    if (settings.UseScript && !WritePopupScript(folder, settings, view))
        return RunEnd::WriterFailed;
    if (!WriteGalleryPage(folder, settings, snapshot.PhotoNames, in.captions, captions, view,
                          hiDpi))
        return RunEnd::WriterFailed;

    view.EndProgress();
    if (view.AskViewResult()) view.OpenDocument(folder.absoluteFilePath(settings.ResultName));
    return RunEnd::Finished;
}

}  // namespace brovanta
