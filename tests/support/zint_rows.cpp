// Module rows of zint symbols for the linear reader tests (see zint_rows.h).
#include "tests/support/zint_rows.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <zint.h>

namespace pavonis::test {

namespace {

// Turns text into module rows, and converts module rows to pixel rows or element widths and back.
// zintModules only encodes, without drawing a raster, and copies the bits out before its
// unique_ptr frees the symbol. The other functions work on plain vectors and need no zint.
struct TZintSymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

std::vector<bool> zintModules(int symbology, std::string_view data, int inputMode) {
    std::unique_ptr<zint_symbol, TZintSymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        throw std::runtime_error("zint: out of memory");
    }
    symbol->symbology = symbology;
    symbol->input_mode = inputMode;
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                   static_cast<int>(data.size()));
    if (rc >= ZINT_ERROR) {
        throw std::runtime_error(std::string("zint: ") + symbol->errtxt);
    }
    // zint keeps each module row as bits, least significant bit first in each byte.
    std::vector<bool> modules;
    modules.reserve(static_cast<size_t>(symbol->width));
    for (int x = 0; x < symbol->width; ++x) {
        // x >> 3 picks the byte and x & 7 the bit in it: module 10 is bit 2 of byte 1.
        modules.push_back(((symbol->encoded_data[0][x >> 3] >> (x & 7)) & 1) != 0);
    }
    return modules;
}

std::shared_ptr<IBitArray> rowFromModules(const std::vector<bool>& modules, int32_t moduleWidth,
                                          int32_t quietLeft, int32_t quietRight) {
    const auto count = static_cast<int32_t>(modules.size());
    auto row = TBitArrayHelpers::CreateBitArray(quietLeft + count * moduleWidth + quietRight);
    for (int32_t m = 0; m < count; ++m) {
        if (modules[static_cast<size_t>(m)]) {
            // The end passed is the start of the next module: with quietLeft 10 and moduleWidth 3,
            // module 2 takes pixels 16 to 18.
            row->setRange(quietLeft + m * moduleWidth, quietLeft + (m + 1) * moduleWidth);
        }
    }
    return row;
}

std::vector<int32_t> elementWidths(const std::vector<bool>& modules) {
    std::vector<int32_t> widths;
    for (size_t i = 0; i < modules.size(); ++i) {
        // Testing i == 0 first keeps modules[i - 1] in range and makes sure widths has an element
        // to count in. An empty row gives no widths.
        if (i == 0 || modules[i] != modules[i - 1]) {
            widths.push_back(0);
        }
        ++widths.back();
    }
    return widths;
}

std::vector<bool> modulesFromWidths(const std::vector<int32_t>& widths) {
    std::vector<bool> modules;
    for (size_t i = 0; i < widths.size(); ++i) {
        // Even positions are bars. Widths must not be negative, as the cast to size_t would make
        // them huge.
        modules.insert(modules.end(), static_cast<size_t>(widths[i]), i % 2 == 0);
    }
    return modules;
}

} // namespace pavonis::test
