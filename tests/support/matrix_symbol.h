// Test helper: two-dimensional symbols encoded with libzint, as module grids,
// and drawn into binary images or frames, straight or through a perspective
// warp.
//
//   auto grid = pavonis::test::encodeMatrixSymbol(BARCODE_QRCODE, "HELLO");
//   pavonis::TBitMatrix image = pavonis::test::drawGrid(grid, 4, 4);  // 4 px/module, 4-module quiet zone
//
// encodeMatrixSymbol throws std::runtime_error (with zint's message) when the
// encoder rejects the input, so that a bad fixture fails loudly.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/bitmap.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pavonis::test {

// Dark (true) or light modules, row after row.
struct TModuleGrid {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> modules;

    bool at(int32_t x, int32_t y) const {
        return modules[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != 0;
    }
    void set(int32_t x, int32_t y, bool dark) {
        modules[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = dark ? 1 : 0;
    }
};

struct TSymbolOptions {
    int option1 = -1; // zint's option_1/2/3; for QR Code: ECC level 1-4 (L, M, Q, H) and version
    int option2 = 0;
    int option3 = 0;
    int inputMode = 0; // zint's DATA_MODE (0, bytes as given) or UNICODE_MODE (1, UTF-8 converted)
    int eci = 0;       // 0: none
    int structuredAppendIndex = 0;       // 1-based position in a structured-append sequence
    int structuredAppendCount = 0;       // 0: no structured append
    const char* structuredAppendId = ""; // QR Code: the parity byte as a decimal number, "" to compute it
};

TModuleGrid encodeMatrixSymbol(int symbology, std::string_view data, const TSymbolOptions& options = {});

// The grid transposed (rows become columns): what a mirror-printed symbol
// looks like after a quarter turn.
TModuleGrid transposed(const TModuleGrid& grid);

// Every module as a moduleSize x moduleSize square, with quietModules light
// modules on every side.
TBitMatrix drawGrid(const TModuleGrid& grid, int32_t moduleSize, int32_t quietModules);

// The grid mapped onto the quadrilateral corners (top-left, top-right,
// bottom-right, bottom-left of the symbol, in pixels) of a light image of the
// given size: each pixel centre takes the module it falls in.
TBitMatrix warpGrid(const TModuleGrid& grid, int32_t imageWidth, int32_t imageHeight,
                    const std::array<float, 8>& corners);

// Where a symbol lies in an image: its centre, module size, turn and tilt.
struct TPlacement {
    float centreX;
    float centreY;
    float moduleSize;
    float angleDegrees;
    float tilt = 0; // the right side this share longer than the left (a turn about the vertical axis)
};

// The symbol's corners (top-left, top-right, bottom-right, bottom-left) for warpGrid.
std::array<float, 8> placedCorners(const TModuleGrid& grid, const TPlacement& placement);

// A black-and-white 24-bit frame of a binary image (set bit = black).
TBitmap toBitmap(const TBitMatrix& image);

} // namespace pavonis::test
