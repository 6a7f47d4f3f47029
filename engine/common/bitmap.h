// TBitmap: the frame type that enters the engine.
//
// A 24-bit colour image, three bytes per pixel in blue-green-red order, rows
// stored top row first without padding. The application fills one from a
// camera frame, the command-line scanner from an image file. An empty
// bitmap (0 x 0) is a legal value: it holds no pixels.
//
//   pavonis::TBitmap frame(640, 480);
//   uint8_t* row = frame.ScanLine(10);   // row 10, 640 * 3 bytes
//   row[0] = blue; row[1] = green; row[2] = red;
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace pavonis {

class TBitmap {
public:
    static constexpr int32_t BytesPerPixel = 3;

    TBitmap() = default;
    // A black frame of the given size; negative sizes are an argument error.
    TBitmap(int32_t width, int32_t height) { SetSize(width, height); }

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    // Bytes in one row: width * 3.
    int32_t Stride() const { return FWidth * BytesPerPixel; }

    // Resizes the frame; every pixel becomes black.
    void SetSize(int32_t width, int32_t height) {
        if (width < 0 || height < 0) {
            throw std::invalid_argument("Bitmap size must not be negative.");
        }
        FWidth = width;
        FHeight = height;
        FPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * BytesPerPixel, 0);
    }

    // Row y (0 = top), Stride() bytes in blue-green-red order. y must lie in [0, Height()).
    uint8_t* ScanLine(int32_t y) {
        return FPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Stride());
    }
    const uint8_t* ScanLine(int32_t y) const {
        return FPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Stride());
    }

    // All rows, top row first.
    const std::vector<uint8_t>& Pixels() const { return FPixels; }

private:
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    std::vector<uint8_t> FPixels;
};

} // namespace pavonis
