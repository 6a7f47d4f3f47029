// TGreyView: a grey image in the caller's memory, one byte per pixel, 0 black
// and 255 white. Row y starts at data + y * stride; a row holds width pixels
// and may be followed by padding (stride >= width). The view owns nothing:
// the memory must stay valid and unchanged while the engine reads it.
//
// It is how a camera's luminance plane (the Y plane of NV12 or I420) or a
// library caller's grey buffer enters the scanner without a copy:
//
//   pavonis::TGreyView grey{plane, 1280, 720, bytesPerLine};
//   if (auto result = scanner.Scan(grey)) use(result->text());
#pragma once

#include <cstddef>
#include <cstdint>

namespace pavonis {

struct TGreyView {
    const uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0; // bytes from the start of one row to the start of the next

    // The first byte of row y (0 <= y < height).
    const uint8_t* Row(int32_t y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
    bool Empty() const { return width <= 0 || height <= 0; }
};

} // namespace pavonis
