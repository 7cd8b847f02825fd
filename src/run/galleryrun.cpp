#include "galleryrun.h"

#include <QCoreApplication>

#include <thread>

#include "captiontable.h"
#include "conversionpipeline.h"
#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "galleryfolders.h"
#include "galleryrunview.h"
#include "popupscript.h"
#include "runmessages.h"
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
            RunMessages::tr("Имя папки миниатюр \"%1\" недопустимо: это должна быть папка внутри "
                            "папки фотографий, без \"..\". Измените его в окне настроек.")
                .arg(dir));
    // A thumbnails-only run writes no page, so its name cannot do harm there.
    if (in.settings.NoHtml) return;
    if (page.trimmed().isEmpty() || page.contains(u'/') || page == u"." || page == u".." ||
        page.contains(QChar(0)))
        throw Failure(
            RunMessages::tr("Имя страницы \"%1\" недопустимо: это должно быть простое имя файла. "
                            "Измените его в окне настроек.")
                .arg(page));
    if (in.photoList.contains(page))
        throw Failure(RunMessages::tr("Имя страницы \"%1\" совпадает с именем фотографии: страница "
                                      "заменила бы её. Измените его в окне настроек.")
                          .arg(page));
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
    const qint64 started = FileClockNowNs();
    // Twice-as-fine thumbnails are one scale step finer; at full size there is none.
    const bool hiDpi = settings.HiDpiThumbnails && in.thumbnailScale > 0;
    GalleryFolders folders;
    if (OpenGalleryFolders(folder.path(), settings.ResultDir, hiDpi, view, folders) ==
        FoldersOpened::Declined)
        return RunEnd::FolderDeclined;

    const int n = static_cast<int>(in.photoList.size());
    view.BeginProgress(n);

    snapshot.PhotoNames = in.photoList;
    snapshot.PhotoRecords.clear();
    snapshot.PhotoRecords.reserve(n);
    for (const QString& name : in.photoList)
        snapshot.PhotoRecords.push_back(TakeRecord(folders.photos, name));
    OrderPhotos(settings.SortMode, snapshot.PhotoNames, snapshot.PhotoRecords);

    // A name that the page could not show as its own text ends the run at that photo:
    // it is never left out without a word.
    const QHash<QString, QString> withoutOwnText = NamesWithoutOwnText(snapshot.PhotoNames);
    ThumbnailPlan plan{.photos = &folders.photos,
                       .thumbs = &folders.thumbs,
                       .finer = folders.finer ? &*folders.finer : nullptr,
                       .thumbFolder = settings.ResultDir,
                       .finerFolder = {},
                       .scale = in.thumbnailScale,
                       .quality = settings.JpegQuality,
                       .convertAll = settings.ConvertAll,
                       .showPictures = view.ShowsPictures(),
                       .pictureShown = view.PicturePartShown(),
                       .startedNs = started};
    if (hiDpi) plan.finerFolder = settings.ResultDir + u'/' + QString::fromUtf16(kFinerFolderName);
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
    if (settings.UseScript) WritePopupScript(folders.thumbs, settings);
    WriteGalleryPage(folders.photos, &folders.thumbs, settings, snapshot.PhotoNames, in.captions,
                     captions, hiDpi);

    view.EndProgress();
    if (view.AskViewResult()) view.OpenDocument(folder.absoluteFilePath(settings.ResultName));
    return RunEnd::Finished;
}

}  // namespace brovanta
