// Frames built to stress the detectors, shared by the cascade bounds test and
// the hostile-frame benchmark: a grid of finder-like squares (the worst case
// of the QR finder search), blocks of black and white noise, and frames tiled
// from a few grey values as the whole-scan fuzz target builds them.
#pragma once

#include "engine/common/bitmap.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>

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

// A tile of `tileWidth` blocks a row, one grey value per block (row after
// row; a missing last block is white), each block block x block pixels,
// repeated over the frame: the frames of the whole-scan fuzz target.
inline TBitmap tiledFrame(int32_t width, int32_t height, int32_t block, int32_t tileWidth,
                          std::span<const uint8_t> tile) {
    const auto size = static_cast<int32_t>(tile.size());
    const int32_t tileHeight = size == 0 ? 1 : (size + tileWidth - 1) / tileWidth;
    TBitmap frame(width, height);
    for (int32_t y = 0; y < height; ++y) {
        const int32_t rowStart = (y / block) % tileHeight * tileWidth;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t index = rowStart + (x / block) % tileWidth;
            setGrey(frame, x, y, index < size ? tile[static_cast<size_t>(index)] : 255);
        }
    }
    return frame;
}

// The costliest frame the whole-scan fuzz target has found: the finder grid's
// 9 x 9 tile with a tenth row and a few grey pixels, at one pixel a block.
inline TBitmap damagedFinderGrid(int32_t width, int32_t height) {
    static constexpr uint8_t tile[] = {
        0,   0,   0,   0,   0,   0,   0,   255, 255, 0,   255, 255, 255, 255, 255, 0,   255, 255,
        0,   255, 0,   0,   0,   255, 0,   255, 255, 0,   3,   0,   0,   0,   255, 255, 95,  112,
        0,   0,   224, 32,  255, 0,   255, 255, 0,   255, 0,   0,   0,   255, 0,   255, 255, 0,
        255, 255, 255, 255, 255, 0,   255, 255, 0,   0,   0,   0,   0,   0,   0,   255, 255, 255,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    return tiledFrame(width, height, 1, 9, tile);
}

} // namespace pavonis::test
