#include "thumbnailupdate.h"

#include "failure.h"
#include "files.h"
#include "galleryrunview.h"
#include "jpegcodec.h"
#include "photocost.h"

namespace brovanta {

ThumbnailUpdate::ThumbnailUpdate(const ThumbnailPlan& plan, const QStringList& photoNames)
    : plan_(plan),
      names_(photoNames),
      records_(ThumbnailRecords::Load(RecordFileFor(CanonicalPath(plan.photos->path())),
                                      CanonicalPath(plan.photos->path()), LibjpegIdentity())),
      keep_(photoNames.size(), 0),
      keepFiner_(photoNames.size(), 1) {
    // The file starts afresh from what was read, and every change is added as the run
    // goes.
    records_.rewrite();
    if (plan_.convertAll) {
        if (plan_.finer) std::fill(keepFiner_.begin(), keepFiner_.end(), 0);
        return;
    }
    for (int i = 0; i < names_.size(); ++i) {
        keep_[i] = upToDate(*plan_.thumbs, plan_.thumbFolder, i, plan_.scale);
        if (plan_.finer)
            keepFiner_[i] = upToDate(*plan_.finer, plan_.finerFolder, i, plan_.scale - 1);
    }
}

bool ThumbnailUpdate::upToDate(const FolderHandle& thumbs, const QString& folder, int i,
                               int scale) const {
    const auto record = records_.find(folder, names_[i]);
    if (!record) return false;
    const auto photo = plan_.photos->identify(names_[i], /*followLink=*/true);
    // The thumbnail itself, never what a link at its name leads to.
    const auto thumbnail = thumbs.identify(names_[i], /*followLink=*/false);
    return photo && thumbnail &&
           *record == ThumbnailRecord{*photo, *thumbnail, scale, plan_.quality};
}

void ThumbnailUpdate::keepOnlyWhatIsShown(ConvertedPhoto& photo) const {
    if (!photo.picture) return;
    if (!plan_.showPictures)
        photo.picture.reset();
    else if (plan_.pictureShown.isValid())
        photo.picture =
            MiddleOf(*photo.picture, plan_.pictureShown.width(), plan_.pictureShown.height());
}

PhotoCost ThumbnailUpdate::cost(int i) const {
    const bool makesMain = !keep_[i];
    const bool makesFiner = !keepFiner_[i];
    if (!makesMain && !makesFiner) return {};
    // The finer thumbnail is made first, at the finer scale, from the same bytes.
    PhotoCost cost =
        photoCost(*plan_.photos, names_[i], makesFiner ? plan_.scale - 1 : plan_.scale);
    if (makesMain && makesFiner) cost.time *= 2;
    return cost;
}

ConvertedPhoto ThumbnailUpdate::convert(int i) const {
    const QString& name = names_[i];
    const bool makesFiner = plan_.finer != nullptr;
    ConvertedPhoto out;
    if (keep_[i]) {
        // Shown in the progress window as the thumbnail it is. A thumbnail that no longer
        // decodes is made again.
        out.kept = true;
        if (plan_.showPictures) {
            try {
                out.picture = DecodePhoto(plan_.thumbs->readFile(name), 0).picture;
            } catch (const Failure&) {
            } catch (const std::bad_alloc&) {
            }
            out.kept = out.picture.has_value();
            keepOnlyWhatIsShown(out);
        }
    }
    const bool convertMain = !out.kept;
    const bool convertFiner = makesFiner && !keepFiner_[i];
    out.finerKept = makesFiner && !convertFiner;
    if (!convertMain && !convertFiner) return out;

    // Taken before the photo is read: a photo changed meanwhile no longer matches it.
    const auto before = plan_.photos->identify(name, /*followLink=*/true);
    QByteArray data;
    try {
        data = plan_.photos->readFile(name);  // its message names the path
    } catch (const Failure& failure) {
        ConvertedPhoto failed;
        failed.fatal = failure.message();
        return failed;
    }
    // Read once, decoded once for each thumbnail made, so each is what a run making it
    // alone would make.
    QByteArray finerJpeg;
    bool finerDecodeError = false;
    if (convertFiner) {
        ConvertedPhoto finer = ConvertPhotoBytes(data, name, plan_.scale - 1, plan_.quality);
        if (!finer.fatal.isEmpty()) return finer;
        finerJpeg = std::move(finer.jpeg);
        finerDecodeError = !finer.decodeError.isEmpty();
    }
    if (convertMain) {
        const bool finerKept = out.finerKept;
        out = ConvertPhotoBytes(std::move(data), name, plan_.scale, plan_.quality);
        out.finerKept = finerKept;
    }
    keepOnlyWhatIsShown(out);
    out.finerJpeg = std::move(finerJpeg);
    out.finerDecodeError = finerDecodeError;
    out.photoBefore = before;
    return out;
}

void ThumbnailUpdate::updateRecord(const FolderHandle* thumbs, const QString& folder, int i,
                                   int scale, const ConvertedPhoto& photo, bool wrote,
                                   bool decodeError) {
    if (!wrote) return;
    // A thumbnail of a photo that reported a decode error is never kept: its message must
    // show again next time.
    const auto thumbnail = thumbs->identify(names_[i], /*followLink=*/false);
    // A photo stamped in the run's own tick may change again within it, unseen by its
    // times: it is made again next time rather than trusted.
    const bool settled = photo.photoBefore && photo.photoBefore->modifiedNs < plan_.startedNs &&
                         photo.photoBefore->changedNs < plan_.startedNs;
    if (decodeError || !settled || !thumbnail)
        records_.remove(folder, names_[i]);
    else
        records_.put(folder, names_[i],
                     ThumbnailRecord{*photo.photoBefore, *thumbnail, scale, plan_.quality});
}

void ThumbnailUpdate::finish(int i, ConvertedPhoto& photo, GalleryRunView& view) {
    const bool decodeError = !photo.decodeError.isEmpty();
    finishThumbnail(names_[i], photo, *plan_.thumbs, view);
    const bool finer = plan_.finer && !photo.finerKept;
    if (finer) WriteThumbnailFile(*plan_.finer, names_[i], photo.finerJpeg);
    updateRecord(plan_.thumbs, plan_.thumbFolder, i, plan_.scale, photo, !photo.kept, decodeError);
    updateRecord(plan_.finer, plan_.finerFolder, i, plan_.scale - 1, photo, finer,
                 photo.finerDecodeError);
}

}  // namespace brovanta
