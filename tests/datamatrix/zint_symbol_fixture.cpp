// zint-backed Data Matrix fixtures.
#include "zint_symbol_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <zint.h>

namespace pavonis::datamatrix::testing {

TModuleGrid encodeDataMatrix(const std::string& bytes, int32_t sizeOption) {
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          &ZBarcode_Delete);
    symbol->symbology = BARCODE_DATAMATRIX;
    symbol->input_mode = DATA_MODE;
    symbol->option_2 = sizeOption;
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                   static_cast<int>(bytes.size()));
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
            grid[static_cast<size_t>(row)][static_cast<size_t>(column)] = ((packed >> (column & 7)) & 1) != 0;
        }
    }
    return grid;
}

TBitMatrix toBitMatrix(const TModuleGrid& grid) {
    return drawSymbol(grid, 1, 0);
}

TBitMatrix drawSymbol(const TModuleGrid& grid, int32_t moduleSize, int32_t quietZone) {
    const int32_t rows = static_cast<int32_t>(grid.size());
    const int32_t columns = static_cast<int32_t>(grid[0].size());
    TBitMatrix image((columns + 2 * quietZone) * moduleSize, (rows + 2 * quietZone) * moduleSize);
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            if (grid[static_cast<size_t>(row)][static_cast<size_t>(column)]) {
                image.setRegion((column + quietZone) * moduleSize, (row + quietZone) * moduleSize, moduleSize,
                                moduleSize);
            }
        }
    }
    return image;
}

} // namespace pavonis::datamatrix::testing
