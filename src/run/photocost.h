#pragma once

#include <QString>
#include <cstdint>

#include "folderhandle.h"
#include "jpegcodec.h"
#include "jpegmemory.h"

namespace brovanta {

// What converting one photo costs, for choosing which photo a free worker starts.
struct PhotoCost {
    // How long it takes, relative to other photos: its pixels, five times over for a
    // progressive photo, whose coefficients are all held and then decoded in several
    // passes.
    double time = 0;
    // The bytes held while it is converted: the file, the picture and, for a progressive
    // photo, its coefficients. A photo turned upright holds a second picture for the
    // moment it is turned; counting it always would keep two full-size photos from ever
    // converting side by side.
    std::uint64_t memory = 0;
};

// The largest photo file a run reads; a larger one is refused by its size before any of it
// is held. No photo within the decode limits needs more: the most a decode may hold
// (kMaxDecodeBytes, 1 GiB) is also a whole 16-bit RGBA picture of kMaxOtherFormatPixels
// stored uncompressed, and no camera writes a photo near that size.
inline constexpr std::uint64_t kMaxPhotoFileBytes = kMaxDecodeBytes;

// The cost of a photo whose true cost can't be read from its header: more than the memory
// of every photo being converted, so that it is converted alone.
PhotoCost CostUnknown(std::uint64_t fileBytes);

// The cost of converting the photo at `path` at 1/2^scale, read from the file's size and
// its frame header alone. Nothing for a file that cannot be opened, and CostUnknown when
// it has no frame header to be found (the conversion then reports why in its turn) or is
// larger than kMaxPhotoFileBytes.
// The photo is opened without waiting: a fifo put at its name costs nothing here, and
// its conversion reports it.
// A photo whose picture no one wants to see whole (`pictureWanted` false) is made row by
// row unless it must be turned, and holds no more than a few rows of its picture.
PhotoCost photoCost(const FolderHandle& photos, const QString& name, int scale,
                    bool pictureWanted = true);
// The same for a photo in another format than JPEG, decoded whole and then scaled to
// 1/2^scale, in the format its first bytes say and at that format's decode weight (a
// JPEG's cost when they hold a JPEG); CostUnknown when its header is not within them.
PhotoCost otherFormatCost(const FolderHandle& photos, const QString& name, int scale);
// The same for a path.
PhotoCost photoCost(const QString& path, int scale);

}  // namespace brovanta
