// Loads an image file (PNG, JPEG, BMP, PGM/PPM, ...) into a 24-bit frame.
//
// Grey and paletted images become grey BGR pixels; an alpha channel is
// dropped. PGM/PPM samples (8 or 16 bits) are scaled from 0 .. their
// largest value onto 0 .. 255. On failure the result holds a short reason ("No such file or
// directory", "unknown image type", ...) instead of a frame; the reason is
// never empty.
//
// The image header is read before any pixel is decoded: an image of more
// than `maxPixels` pixels is refused with its size and the limit in the
// reason, so a small file that claims a huge image (a decompression bomb)
// costs nothing. A binary PGM/PPM whose pixel data is shorter than its header
// promises is refused too (never scanned with made-up pixels), and so is a
// PNG with a chunk longer than the rest of the file.
//
//   auto loaded = loadImage("a.png");
//   if (auto* error = std::get_if<TLoadError>(&loaded)) report(error->reason);
//
// Allocation failures (std::bad_alloc) pass through to the caller.
#pragma once

#include "engine/common/bitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace pavonis::scan {

// The default pixel limit: 50 megapixels, above any camera frame, about
// 150 MB as a 24-bit frame.
inline constexpr int64_t DEFAULT_MAX_PIXELS = 50'000'000;

struct TLoadError {
    std::string reason;
};

std::variant<TBitmap, TLoadError> loadImage(const std::string& path, int64_t maxPixels = DEFAULT_MAX_PIXELS);

// The same for an image file already in memory.
std::variant<TBitmap, TLoadError> decodeImage(std::span<const unsigned char> bytes,
                                              int64_t maxPixels = DEFAULT_MAX_PIXELS);

} // namespace pavonis::scan
