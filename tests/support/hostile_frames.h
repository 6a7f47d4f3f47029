// Frames built to stress the detectors, shared by the cascade bounds test and
// the hostile-frame benchmark: a grid of finder-like squares (the worst case
// of the QR finder search) and blocks of black and white noise.
#pragma once

#include "engine/common/bitmap.h"

#include <algorithm>
#include <cstdint>
#include <random>

namespace pavonis::test {

inline void setGrey(TBitmap& frame, int32_t x, int32_t y, uint8_t grey) {
    uint8_t* pixel = frame.ScanLine(y) + 3 * x;
    pixel[0] = pixel[1] = pixel[2] = grey;
}

// One finder-like square per 9 x 9 tile: dark ring, light ring, dark 3 x 3 centre.
inline TBitmap finderGrid(int32_t width, int32_t height) {
    const char* tile[] = {"111111100", "100000100", "101110100", "101110100", "101110100",
                          "100000100", "111111100", "000000000", "000000000"};
    TBitmap frame(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            setGrey(frame, x, y, tile[y % 9][x % 9] == '1' ? 0 : 255);
        }
    }
    return frame;
}

// Blocks of block x block pixels, each black or white at random.
inline TBitmap blockNoise(int32_t width, int32_t height, int32_t block, uint32_t seed) {
    std::mt19937 random(seed);
    TBitmap frame(width, height);
    for (int32_t by = 0; by < height; by += block) {
        for (int32_t bx = 0; bx < width; bx += block) {
            const uint8_t grey = (random() & 1) != 0 ? 255 : 0;
            for (int32_t y = by; y < std::min(by + block, height); ++y) {
                for (int32_t x = bx; x < std::min(bx + block, width); ++x) {
                    setGrey(frame, x, y, grey);
                }
            }
        }
    }
    return frame;
}

} // namespace pavonis::test
