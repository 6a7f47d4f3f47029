// TRGBLuminanceSource: the grey image of a colour frame or of raw pixel bytes.
//
// CreateFromBitmap is how every camera frame enters the engine:
//
//   auto source = pavonis::TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height());
//
// It weighs red, green and blue as 3482, 11721 and 1181 sixteen-thousandths
// (grey = (3482 R + 11721 G + 1181 B) >> 14). Raw pixel bytes use the weights
// 19562, 38550 and 7424 (>> 16) and, for layouts with alpha, blend toward white
// by transparency.
#pragma once

#include "engine/common/bitmap.h"
#include "engine/common/luminance_source.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pavonis {

// Layouts of raw pixel bytes (ordinals 0-9).
enum class TBitmapFormat : int32_t {
    Unknown, // chosen by bytes per pixel: 1 Gray8, 2 RGB565, 3 RGB24, 4 RGB32
    Gray8,   // 1 byte: grey
    RGB24,   // 3 bytes: R, G, B
    RGB32,   // 4 bytes: R, G, B, ignored
    ARGB32,  // 4 bytes: A, R, G, B
    BGR24,   // 3 bytes: B, G, R
    BGR32,   // 4 bytes: B, G, R, ignored
    BGRA32,  // 4 bytes: B, G, R, A
    RGB565,  // 2 bytes: low byte, high byte (5 bits red, 6 green, 5 blue)
    RGBA32,  // 4 bytes: R, G, B, A
};

class TRGBLuminanceSource final : public TBaseLuminanceSource {
public:
    // A source of that size, all bytes 0.
    TRGBLuminanceSource(int32_t width, int32_t height);
    // A source filled from raw pixel bytes in the given layout: pixels are read
    // from the start of the array into consecutive grey bytes until either the
    // bytes or the width * height grey bytes run out. With Unknown the layout is
    // chosen by bytes per pixel = rgbRawBytes.size() / (width * height); any
    // other count than 1-4 raises std::invalid_argument "The bitmap format could
    // not be determined. Please specify the correct value.".
    TRGBLuminanceSource(const std::vector<uint8_t>& rgbRawBytes, int32_t width, int32_t height,
                        TBitmapFormat bitmapFormat = TBitmapFormat::RGB24);

    // A width x height source converted from a 24-bit blue-green-red frame.
    // Callers pass the frame's own size; pixels outside either size are skipped.
    static std::unique_ptr<TRGBLuminanceSource> CreateFromBitmap(const TBitmap& sourceBitmap, int32_t width,
                                                                 int32_t height);
    // The conversion of CreateFromBitmap into the caller's array: `grey`
    // holds width * height bytes, row after row; pixels outside either size
    // are left as they are.
    static void ConvertBitmap(const TBitmap& sourceBitmap, int32_t width, int32_t height, uint8_t* grey);

    std::unique_ptr<TBaseLuminanceSource> CreateLuminanceSource(std::vector<uint8_t> grey, int32_t width,
                                                                int32_t height) const override;

private:
    TRGBLuminanceSource(TAdoptTag tag, std::vector<uint8_t> grey, int32_t width, int32_t height)
        : TBaseLuminanceSource(tag, std::move(grey), width, height) {}
};

} // namespace pavonis
