// Encodes two-dimensional symbols with libzint and draws them (see matrix_symbol.h).
#include "tests/support/matrix_symbol.h"

#include "engine/common/perspective_transform.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <zint.h>

namespace pavonis::test {
namespace {

// Turns data into module grids with zint and turns grids into pictures. encodeMatrixSymbol gives a
// TModuleGrid, which transposed can mirror; drawGrid then enlarges it by a whole number of pixels,
// while warpGrid looks up the module behind each image pixel through a perspective mapping, with
// corners that placedCorners can work out. Both drawings are TBitMatrix images in which a set bit
// is dark, and toBitmap expands them to 24-bit frames. The deleter lets a unique_ptr release the
// zint symbol on the throwing paths too.
struct TZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

TModuleGrid encodeMatrixSymbol(int symbology, std::string_view data, const TSymbolOptions& options) {
    std::unique_ptr<zint_symbol, TZintDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        throw std::runtime_error("zint: out of memory");
    }
    symbol->symbology = symbology;
    symbol->option_1 = options.option1;
    symbol->option_2 = options.option2;
    symbol->option_3 = options.option3;
    symbol->input_mode = options.inputMode;
    symbol->eci = options.eci;
    if (options.structuredAppendCount > 0) {
        symbol->structapp.index = options.structuredAppendIndex;
        symbol->structapp.count = options.structuredAppendCount;
        // strncpy leaves a full-length id without a terminator, so the last byte is kept out of
        // the copy; it is still zero from ZBarcode_Create.
        std::strncpy(symbol->structapp.id, options.structuredAppendId, sizeof symbol->structapp.id - 1);
    }
    // The length is passed because a string_view need not end in a zero byte.
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                   static_cast<int>(data.size()));
    // Codes below ZINT_ERROR are warnings: the symbol was still encoded and is used.
    if (rc >= ZINT_ERROR) {
        throw std::runtime_error(std::string("zint: ") + symbol->errtxt);
    }
    TModuleGrid grid;
    grid.width = symbol->width;
    grid.height = symbol->rows;
    // set() writes by index and does not grow the vector, so the modules must exist before the
    // loop.
    grid.modules.assign(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height), 0);
    for (int32_t y = 0; y < grid.height; ++y) {
        for (int32_t x = 0; x < grid.width; ++x) {
            // zint packs each row's modules eight to a byte, lowest bit first.
            const unsigned char byte = symbol->encoded_data[y][x >> 3];
            // Module 10 of a row, for example, is bit 2 of byte 1.
            grid.set(x, y, ((byte >> (x & 7)) & 1) != 0);
        }
    }
    return grid;
}

TModuleGrid transposed(const TModuleGrid& grid) {
    TModuleGrid result;
    // The size is swapped before the first set(), which uses the width as its row length: in a 3 x
    // 2 grid, module (2, 0) at index 2 moves to (0, 2) at index 4.
    result.width = grid.height;
    result.height = grid.width;
    result.modules.assign(grid.modules.size(), 0);
    for (int32_t y = 0; y < grid.height; ++y) {
        for (int32_t x = 0; x < grid.width; ++x) {
            result.set(y, x, grid.at(x, y));
        }
    }
    return result;
}

TBitMatrix drawGrid(const TModuleGrid& grid, int32_t moduleSize, int32_t quietModules) {
    // The quiet zone counts twice in each direction: 21 modules with 4 quiet modules at 4 pixels
    // give (21 + 8) * 4 = 116 pixels.
    TBitMatrix image((grid.width + 2 * quietModules) * moduleSize,
                     (grid.height + 2 * quietModules) * moduleSize);
    for (int32_t y = 0; y < grid.height; ++y) {
        for (int32_t x = 0; x < grid.width; ++x) {
            if (grid.at(x, y)) {
                image.setRegion((x + quietModules) * moduleSize, (y + quietModules) * moduleSize, moduleSize,
                                moduleSize);
            }
        }
    }
    return image;
}

TBitMatrix warpGrid(const TModuleGrid& grid, int32_t imageWidth, int32_t imageHeight,
                    const std::array<float, 8>& corners) {
    const auto w = static_cast<float>(grid.width);
    const auto h = static_cast<float>(grid.height);
    // From image pixels to module coordinates.
    const TPerspectiveTransform toGrid = TPerspectiveTransform::quadrilateralToQuadrilateral(
        corners[0], corners[1], corners[2], corners[3], corners[4], corners[5], corners[6], corners[7], 0, 0,
        w, 0, w, h, 0, h);
    TBitMatrix image(imageWidth, imageHeight);
    // One row of x, y pairs, transformed in place, so the loop below fills it anew for each row.
    std::vector<float> points(2 * static_cast<size_t>(imageWidth));
    for (int32_t y = 0; y < imageHeight; ++y) {
        for (int32_t x = 0; x < imageWidth; ++x) {
            points[2 * static_cast<size_t>(x)] = static_cast<float>(x) + 0.5f;
            points[2 * static_cast<size_t>(x) + 1] = static_cast<float>(y) + 0.5f;
        }
        toGrid.transformPoints(points);
        for (int32_t x = 0; x < imageWidth; ++x) {
            // Rounding down matters left of and above the symbol: -0.4 becomes -1 and stays
            // outside, where a plain cast would give module 0.
            const float gx = std::floor(points[2 * static_cast<size_t>(x)]);
            const float gy = std::floor(points[2 * static_cast<size_t>(x) + 1]);
            // The range is tested on the floats because casting one that does not fit an int32_t
            // is undefined.
            if (gx >= 0 && gy >= 0 && gx < w && gy < h &&
                grid.at(static_cast<int32_t>(gx), static_cast<int32_t>(gy))) {
                image.setBit(x, y, true);
            }
        }
    }
    return image;
}

std::array<float, 8> placedCorners(const TModuleGrid& grid, const TPlacement& p) {
    const float halfWidth = static_cast<float>(grid.width) * p.moduleSize / 2;
    const float halfHeight = static_cast<float>(grid.height) * p.moduleSize / 2;
    const float angle = p.angleDegrees * 3.14159265f / 180.0f;
    // Tilt shortens the left side and lengthens the right by the same amount: a side of 100 pixels
    // with tilt 0.1 gives 90 on the left and 110 on the right.
    const std::array<std::array<float, 2>, 4> local{{{-halfWidth, -halfHeight * (1 - p.tilt)},
                                                     {halfWidth, -halfHeight * (1 + p.tilt)},
                                                     {halfWidth, halfHeight * (1 + p.tilt)},
                                                     {-halfWidth, halfHeight * (1 - p.tilt)}}};
    std::array<float, 8> corners{};
    for (size_t i = 0; i < 4; ++i) {
        // Turns the corner about the symbol's centre, then moves it into place. As y grows
        // downwards, a positive angle turns clockwise.
        corners[2 * i] = p.centreX + std::cos(angle) * local[i][0] - std::sin(angle) * local[i][1];
        corners[2 * i + 1] = p.centreY + std::sin(angle) * local[i][0] + std::cos(angle) * local[i][1];
    }
    return corners;
}

TBitmap toBitmap(const TBitMatrix& image) {
    TBitmap frame(image.Width(), image.Height());
    for (int32_t y = 0; y < image.Height(); ++y) {
        uint8_t* row = frame.ScanLine(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint8_t value = image.getBit(x, y) ? 0 : 255;
            std::memset(row + 3 * x, value, 3);
        }
    }
    return frame;
}

} // namespace pavonis::test
