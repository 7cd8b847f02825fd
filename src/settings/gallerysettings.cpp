#include "gallerysettings.h"

namespace brovanta {

void Normalize(GallerySettings& settings) {
    settings.CountRows = kCountRowsRange.clamp(settings.CountRows);
    settings.Border = kBorderRange.clamp(settings.Border);
    settings.DisplayWidth = kDisplaySizeRange.clamp(settings.DisplayWidth);
    settings.DisplayHeight = kDisplaySizeRange.clamp(settings.DisplayHeight);
    settings.JpegQuality = kJpegQualityRange.clamp(settings.JpegQuality);
    settings.SortMode = NormalizeSortMode(settings.SortMode);
    settings.CellWidth = kCellWidthRange.clamp(settings.CellWidth);
}

}  // namespace brovanta
