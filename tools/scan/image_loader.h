// Loads an image file (PNG, JPEG, BMP, PGM/PPM, ...) into a 24-bit frame.
//
// Grey and paletted images become grey BGR pixels; an alpha channel is
// dropped. On failure the result holds a short reason ("No such file or
// directory", "unknown image type", ...) instead of a frame.
#pragma once

#include "engine/common/bitmap.h"

#include <string>
#include <variant>

namespace pavonis::scan {

struct TLoadError {
    std::string reason;
};

std::variant<TBitmap, TLoadError> loadImage(const std::string& path);

} // namespace pavonis::scan
