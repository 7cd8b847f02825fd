#pragma once

// libheif is opened the first time a photo needs it, not at the program's start: with the
// codecs it links (x265, aom, dav1d, libde265, which fills its tables as it loads) it is a
// third of what the program would load, for runs that mostly see no HEIF photo at all.
#include <libheif/heif.h>

#include <QString>

namespace brovanta::formats {

// Every function of libheif's that the decoder calls, under its own name.
#define BROVANTA_LIBHEIF_FUNCTIONS(F)               \
    F(heif_init)                                    \
    F(heif_get_version)                             \
    F(heif_context_alloc)                           \
    F(heif_context_free)                            \
    F(heif_context_set_maximum_image_size_limit)    \
    F(heif_context_set_max_decoding_threads)        \
    F(heif_context_read_from_memory_without_copy)   \
    F(heif_context_get_primary_image_handle)        \
    F(heif_context_get_primary_image_ID)            \
    F(heif_image_handle_release)                    \
    F(heif_image_handle_get_width)                  \
    F(heif_image_handle_get_height)                 \
    F(heif_image_handle_get_ispe_width)             \
    F(heif_image_handle_get_ispe_height)            \
    F(heif_image_handle_get_luma_bits_per_pixel)    \
    F(heif_image_handle_get_chroma_bits_per_pixel)  \
    F(heif_image_handle_has_alpha_channel)          \
    F(heif_image_handle_is_premultiplied_alpha)     \
    F(heif_image_handle_get_nclx_color_profile)     \
    F(heif_image_handle_get_raw_color_profile_size) \
    F(heif_image_handle_get_raw_color_profile)      \
    F(heif_nclx_color_profile_free)                 \
    F(heif_decode_image)                            \
    F(heif_image_release)                           \
    F(heif_image_get_width)                         \
    F(heif_image_get_height)                        \
    F(heif_image_get_plane_readonly)                \
    F(heif_image_get_bits_per_pixel_range)

struct Libheif {
#define BROVANTA_LIBHEIF_MEMBER(name) decltype(&::name) name = nullptr;
    BROVANTA_LIBHEIF_FUNCTIONS(BROVANTA_LIBHEIF_MEMBER)
#undef BROVANTA_LIBHEIF_MEMBER
};

// libheif, opened and initialised once for the whole program (safe from any thread); null
// when it can't be, with `why` (when given) saying so. Once opened it stays until the
// program ends.
const Libheif* OpenLibheif(QString* why = nullptr);

}  // namespace brovanta::formats
