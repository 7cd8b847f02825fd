#include "thumbnailupdate.h"

#include <new>

#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "galleryrunview.h"
#include "jpegcodec.h"
#include "otherformats.h"
#include "photocost.h"
#include "runmessages.h"
#include "scale.h"

namespace brovanta {
namespace {

// A web copy is a full-size JPEG of this quality, whatever the thumbnails' quality.
constexpr int kWebCopyQuality = 90;
constexpr int kWebCopyScale = 0;

// The records of the photo folder, found by its canonical path.
ThumbnailRecords LoadRecords(const QString& canonicalFolder) {
    return ThumbnailRecords::Load(RecordFileFor(canonicalFolder), canonicalFolder,
                                  LibjpegIdentity());
}

Failure OutOfMemory(const QString& photo) {
    return Failure(NameForMessage(photo) +
                   RunMessages::tr(": недостаточно памяти, чтобы преобразовать эту фотографию"));
}

ConvertedPhoto Failed(Failure failure) {
    ConvertedPhoto failed;
    failed.failure = std::move(failure);
    return failed;
}

}  // namespace

ThumbnailUpdate::ThumbnailUpdate(const ThumbnailPlan& plan, const QStringList& photoNames,
                                 const std::vector<std::optional<FileIdentity>>& photosNow)
    : plan_(plan),
      names_(photoNames),
      records_(LoadRecords(plan.recordsFolder)),
      keep_(photoNames.size(), 0),
      keepFiner_(photoNames.size(), 1),
      keepCopy_(photoNames.size(), 1) {
    thumbnailNames_.reserve(names_.size());
    for (const QString& name : names_) thumbnailNames_ << ThumbnailName(name);
    if (plan_.webCopies)
        for (int i = 0; i < names_.size(); ++i) keepCopy_[i] = !LinksThroughWebCopy(names_[i]);
    // The file starts afresh from what was read, and every change is added as the run
    // goes.
    records_.rewrite();
    if (plan_.convertAll) {
        if (plan_.finer) std::fill(keepFiner_.begin(), keepFiner_.end(), 0);
        return;
    }
    for (int i = 0; i < names_.size(); ++i) {
        const std::optional<FileIdentity>& photo = photosNow[i];
        keep_[i] = upToDate(*plan_.thumbs, plan_.thumbFolder, i, photo, plan_.scale, plan_.quality);
        if (plan_.finer)
            keepFiner_[i] =
                upToDate(*plan_.finer, plan_.finerFolder, i, photo, plan_.scale - 1, plan_.quality);
        if (!keepCopy_[i])
            keepCopy_[i] = upToDate(*plan_.webCopies, plan_.webCopyFolder, i, photo, kWebCopyScale,
                                    kWebCopyQuality);
    }
}

bool ThumbnailUpdate::upToDate(const FolderHandle& thumbs, const QString& folder, int i,
                               const std::optional<FileIdentity>& photo, int scale,
                               int quality) const {
    const auto record = records_.find(folder, names_[i]);
    if (!record) return false;
    // The thumbnail itself, never what a link at its name leads to.
    const auto thumbnail = thumbs.identify(thumbnailNames_[i], /*followLink=*/false);
    return photo && thumbnail &&
           *record == ThumbnailRecord{*photo, *thumbnail, scale, quality, librariesKey(i)};
}

quint64 ThumbnailUpdate::librariesKey(int i) const {
    // Asked only of a photo with a record or a thumbnail just made: libheif is opened for
    // a HEIF photo's key, which a folder of JPEG photos never asks for.
    return LibrariesKey(FormatLibrariesIdentity(FormatOfName(names_[i])));
}

bool ThumbnailUpdate::showsWholePictures() const {
    return plan_.showPictures && !plan_.pictureShown.isValid();
}

void ThumbnailUpdate::keepOnlyWhatIsShown(std::optional<Picture>& picture) const {
    if (!picture) return;
    if (!plan_.showPictures)
        picture.reset();
    else if (plan_.pictureShown.isValid())
        picture = MiddleOf(*picture, plan_.pictureShown.width(), plan_.pictureShown.height());
}

PhotoCost ThumbnailUpdate::cost(int i) const {
    const bool makesMain = !keep_[i];
    const bool makesFiner = !keepFiner_[i];
    const bool makesCopy = !keepCopy_[i];
    if (!makesMain && !makesFiner && !makesCopy) return {};
    // A photo in another format is decoded once, at full size, for all it needs.
    if (FormatOfName(names_[i]) != PhotoFormat::Jpeg)
        return otherFormatCost(*plan_.photos, names_[i], makesCopy ? 0 : plan_.scale);
    // The finer thumbnail is made first, at the finer scale, from the same bytes.
    PhotoCost cost = photoCost(*plan_.photos, names_[i], makesFiner ? plan_.scale - 1 : plan_.scale,
                               showsWholePictures());
    if (makesMain && makesFiner) cost.time *= 2;
    return cost;
}

ThumbnailResult ThumbnailUpdate::encode(Picture picture, int quality,
                                        std::optional<Picture>* shown) const {
    ThumbnailResult made;
    made.jpeg = EncodeThumbnail(picture, quality, /*progressive=*/false);
    if (shown) {
        *shown = std::move(picture);
        keepOnlyWhatIsShown(*shown);
    }
    return made;
}

void ThumbnailUpdate::makeFromOtherFormat(QByteArray data, PhotoFormat format, ConvertedPhoto& out,
                                          bool convertMain, bool convertFiner,
                                          bool convertCopy) const {
    if (ScalesWhileDecoding(format) && !convertCopy) {
        // Each thumbnail decoded at its own size: never the whole picture, and each the
        // same as a run making it alone would make.
        if (convertFiner)
            out.finer = encode(
                DecodeOtherFormatAtScale(data, format, plan_.scale - 1, kMaxOtherFormatPixels),
                plan_.quality, nullptr);
        if (convertMain)
            out.main =
                encode(DecodeOtherFormatAtScale(data, format, plan_.scale, kMaxOtherFormatPixels),
                       plan_.quality, &out.picture);
        return;
    }
    Picture picture = DecodeOtherFormat(data, format, kMaxOtherFormatPixels);
    data = QByteArray();
    if (convertFiner)
        out.finer = encode(ScaleByAreaAverage(picture, plan_.scale - 1), plan_.quality, nullptr);
    if (convertMain)
        out.main = encode(ScaleByAreaAverage(picture, plan_.scale), plan_.quality, &out.picture);
    if (convertCopy) out.webCopy = encode(std::move(picture), kWebCopyQuality, nullptr);
}

ThumbnailResult ThumbnailUpdate::make(QByteArray data, int scale, int quality,
                                      std::optional<Picture>* shown) const {
    // A thumbnail whose picture no one sees whole is made row by row, keeping only the
    // part shown: the picture is never held whole, which at full size is most of what
    // converting a photo holds.
    const bool showsPicture = shown && plan_.showPictures;
    if (!shown || !showsWholePictures()) {
        if (std::optional<StreamedThumbnail> streamed = StreamThumbnail(
                data, scale, quality, showsPicture ? plan_.pictureShown : QSize())) {
            ThumbnailResult made;
            made.jpeg = std::move(streamed->jpeg);
            made.decodeError = std::move(streamed->decodeError);
            if (showsPicture) *shown = std::move(streamed->middle);
            return made;
        }
    }
    DecodedPhoto decoded = DecodePhoto(data, scale);
    data = QByteArray();  // the photo is held once, and only while it decodes
    ThumbnailResult made;
    made.decodeError = std::move(decoded.decodeError);
    if (decoded.picture) {
        made.jpeg = EncodeThumbnail(*decoded.picture, quality, decoded.multiScan);
        if (shown) {
            *shown = std::move(decoded.picture);
            keepOnlyWhatIsShown(*shown);
        }
    }
    return made;
}

ConvertedPhoto ThumbnailUpdate::convert(int i) const {
    // What is left to allocate on the way (a message, a name) may fail too: never past a
    // worker, whose throw would end the program.
    try {
        return convertPhoto(i);
    } catch (const std::bad_alloc&) {
        return Failed(OutOfMemory(names_[i]));
    }
}

ConvertedPhoto ThumbnailUpdate::convertPhoto(int i) const {
    const QString& name = names_[i];
    const bool makesFiner = plan_.finer != nullptr;
    ConvertedPhoto out;
    if (keep_[i]) {
        // Shown in the progress window as the thumbnail it is. A thumbnail that no longer
        // decodes is made again.
        out.main.kept = true;
        if (plan_.showPictures) {
            try {
                out.picture = DecodePhoto(plan_.thumbs->readFile(thumbnailNames_[i]), 0).picture;
            } catch (const Failure&) {
            } catch (const std::bad_alloc&) {
            }
            out.main.kept = out.picture.has_value();
            keepOnlyWhatIsShown(out.picture);
        }
    }
    const bool convertMain = !out.main.kept;
    const bool convertFiner = makesFiner && !keepFiner_[i];
    out.finer.kept = makesFiner && !convertFiner;
    const bool convertCopy = !keepCopy_[i];
    out.webCopy.kept = !convertCopy;
    if (!convertMain && !convertFiner && !convertCopy) return out;

    // Taken before the photo is read: a photo changed meanwhile no longer matches it.
    out.photoBefore = plan_.photos->identify(name, /*followLink=*/true);
    QByteArray data;
    try {
        // Its message names the path; a file larger than any photo is never held.
        data = plan_.photos->readFile(name, qint64(kMaxPhotoFileBytes));
    } catch (const Failure& failure) {
        return Failed(failure);
    } catch (const std::bad_alloc&) {
        return Failed(OutOfMemory(name));
    }
    // Read once, decoded once for each thumbnail made, so each is what a run making it
    // alone would make. The finer one first, while the photo is still wanted. A photo is
    // decoded as what its bytes are, whatever its name says.
    try {
        const PhotoFormat format = FormatOfPhoto(name, data);
        if (format != PhotoFormat::Jpeg) {
            makeFromOtherFormat(std::move(data), format, out, convertMain, convertFiner,
                                convertCopy);
        } else {
            // A JPEG named as a format the page links through a copy still gets its copy.
            if (convertCopy) out.webCopy = make(data, kWebCopyScale, kWebCopyQuality, nullptr);
            if (convertFiner) out.finer = make(data, plan_.scale - 1, plan_.quality, nullptr);
            if (convertMain)
                out.main = make(std::move(data), plan_.scale, plan_.quality, &out.picture);
        }
    } catch (const Failure& failure) {
        return Failed(Failure(NameForMessage(name) + QStringLiteral(": ") + failure.message()));
    } catch (const std::bad_alloc&) {
        return Failed(OutOfMemory(name));
    }
    return out;
}

void ThumbnailUpdate::updateRecord(const FolderHandle& thumbs, const QString& folder, int i,
                                   int scale, int quality, const ConvertedPhoto& photo,
                                   const ThumbnailResult& made) {
    if (made.kept) return;
    // A thumbnail of a photo that reported a decode error is never kept: its message must
    // show again next time.
    const auto thumbnail = thumbs.identify(thumbnailNames_[i], /*followLink=*/false);
    // A photo stamped in the run's own tick may change again within it, unseen by its
    // times: it is made again next time rather than trusted.
    const bool settled = photo.photoBefore && photo.photoBefore->modifiedNs < plan_.startedNs &&
                         photo.photoBefore->changedNs < plan_.startedNs;
    if (!made.decodeError.isEmpty() || !settled || !thumbnail)
        records_.remove(folder, names_[i]);
    else
        records_.put(
            folder, names_[i],
            ThumbnailRecord{*photo.photoBefore, *thumbnail, scale, quality, librariesKey(i)});
}

void ThumbnailUpdate::finish(int i, ConvertedPhoto& photo, GalleryRunView& view) {
    const QString& name = names_[i];
    if (photo.failure) throw *photo.failure;
    if (!photo.main.decodeError.isEmpty())
        view.ShowFailure(NameForMessage(name) + QStringLiteral(": ") + photo.main.decodeError);
    view.ShowCurrentPhoto(photo.picture ? &*photo.picture : nullptr);
    photo.picture.reset();  // one picture at a time while thumbnails are written
    const QString& thumbnail = thumbnailNames_[i];
    if (!photo.main.kept) WriteThumbnailFile(*plan_.thumbs, thumbnail, photo.main.jpeg);
    const bool makesFiner = plan_.finer != nullptr;
    if (makesFiner && !photo.finer.kept)
        WriteThumbnailFile(*plan_.finer, thumbnail, photo.finer.jpeg);
    if (!photo.webCopy.kept) WriteThumbnailFile(*plan_.webCopies, thumbnail, photo.webCopy.jpeg);
    updateRecord(*plan_.thumbs, plan_.thumbFolder, i, plan_.scale, plan_.quality, photo,
                 photo.main);
    if (makesFiner)
        updateRecord(*plan_.finer, plan_.finerFolder, i, plan_.scale - 1, plan_.quality, photo,
                     photo.finer);
    if (plan_.webCopies && LinksThroughWebCopy(name))
        updateRecord(*plan_.webCopies, plan_.webCopyFolder, i, kWebCopyScale, kWebCopyQuality,
                     photo, photo.webCopy);
}

}  // namespace brovanta
