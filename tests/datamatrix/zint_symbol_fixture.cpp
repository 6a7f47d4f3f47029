// zint-backed Data Matrix fixtures.
#include "zint_symbol_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <zint.h>

namespace pavonis::datamatrix::testing {

TModuleGrid encodeDataMatrix(const std::string& bytes, int32_t sizeOption) {
    // The deleter releases the zint symbol on both return paths.
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          &ZBarcode_Delete);
    symbol->symbology = BARCODE_DATAMATRIX;
    // Takes the input as raw bytes, with no conversion from UTF-8.
    symbol->input_mode = DATA_MODE;
    symbol->option_2 = sizeOption;
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                   static_cast<int>(bytes.size()));
    // Codes below ZINT_ERROR are success or warnings, which still leave a usable symbol. EXPECT is
    // used with a separate return because ASSERT cannot return a value from this function.
    EXPECT_LT(rc, ZINT_ERROR) << symbol->errtxt;
    if (rc >= ZINT_ERROR) {
        return {};
    }
    TModuleGrid grid(static_cast<size_t>(symbol->rows),
                     std::vector<bool>(static_cast<size_t>(symbol->width)));
    for (int row = 0; row < symbol->rows; ++row) {
        for (int column = 0; column < symbol->width; ++column) {
            // zint packs eight modules per byte, least significant bit first.
            const unsigned char packed = symbol->encoded_data[row][column >> 3];
            // Column 10, for example, is bit 2 of byte 1.
            grid[static_cast<size_t>(row)][static_cast<size_t>(column)] = ((packed >> (column & 7)) & 1) != 0;
        }
    }
    return grid;
}

TBitMatrix toBitMatrix(const TModuleGrid& grid) {
    // One pixel per module and no margin, so matrix coordinates equal module coordinates.
    return drawSymbol(grid, 1, 0);
}

TBitMatrix drawSymbol(const TModuleGrid& grid, int32_t moduleSize, int32_t quietZone) {
    const int32_t rows = static_cast<int32_t>(grid.size());
    // The width comes from the first row, so the grid needs at least one row and rows of equal
    // length.
    const int32_t columns = static_cast<int32_t>(grid[0].size());
    TBitMatrix image((columns + 2 * quietZone) * moduleSize, (rows + 2 * quietZone) * moduleSize);
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            if (grid[static_cast<size_t>(row)][static_cast<size_t>(column)]) {
                // With moduleSize 5 and quietZone 3, module (0, 0) covers pixels 15 to 19 in both
                // directions.
                image.setRegion((column + quietZone) * moduleSize, (row + quietZone) * moduleSize, moduleSize,
                                moduleSize);
            }
        }
    }
    return image;
}

TBitmap drawFrame(const TModuleGrid& grid, float moduleSize, float angleDegrees, int32_t width,
                  int32_t height) {
    const double rows = static_cast<double>(grid.size());
    const double columns = static_cast<double>(grid[0].size());
    const double angle = static_cast<double>(angleDegrees) * 3.14159265358979323846 / 180.0;
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    TBitmap frame(width, height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* line = frame.ScanLine(y);
        for (int32_t x = 0; x < width; ++x) {
            // Turn the pixel centre back into the symbol's own frame.
            const double dx = x + 0.5 - width / 2.0;
            const double dy = y + 0.5 - height / 2.0;
            // Going from pixel to module leaves no gaps in the turned symbol. The offset from the
            // frame centre is turned back, scaled to modules and moved to the grid's centre. At
            // angle 0, with moduleSize 4, 10 columns and width 100, pixel 50 gives 0.5 / 4 + 5 =
            // 5.125, so column 5.
            const double u = (cosA * dx + sinA * dy) / moduleSize + columns / 2.0;
            const double v = (-sinA * dx + cosA * dy) / moduleSize + rows / 2.0;
            bool dark = false;
            // Tested before the casts below, because a value such as -0.3 would be cut to 0 and
            // widen the symbol's edge.
            if (u >= 0 && v >= 0 && u < columns && v < rows) {
                dark = grid[static_cast<size_t>(v)][static_cast<size_t>(u)];
            }
            const uint8_t grey = dark ? 20 : 235;
            for (int32_t c = 0; c < 3; ++c) {
                // All three channels get the same value, so their order does not matter.
                line[x * 3 + c] = grey;
            }
        }
    }
    return frame;
}

} // namespace pavonis::datamatrix::testing
