// Module rows of real symbols, encoded by zint, for the linear reader tests.
//
// zintModules encodes `data` and returns the first module row of the symbol
// (true = bar) without quiet zones, so a test can draw the exact bars at any
// module width with any quiet zone, or look at single characters. It throws
// std::runtime_error (with zint's message) when zint rejects the data.
//
//   auto modules = pavonis::test::zintModules(BARCODE_CODE128, "Hello");
//   auto row = pavonis::test::rowFromModules(modules, 3, 30, 30);
#pragma once

#include "engine/common/bit_array.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace pavonis::test {

// symbology: one of zint's BARCODE_* numbers; inputMode: zint's input mode
// (DATA_MODE = 0 by default).
std::vector<bool> zintModules(int symbology, std::string_view data, int inputMode = 0);

// A row of quietLeft white pixels, the modules at moduleWidth pixels each
// (true = black), then quietRight white pixels.
std::shared_ptr<IBitArray> rowFromModules(const std::vector<bool>& modules, int32_t moduleWidth,
                                          int32_t quietLeft, int32_t quietRight);

// Element widths (bar first) of a module row, or of bars drawn from widths:
// modulesFromWidths({2, 1, 3}) is bar bar space bar bar bar.
std::vector<int32_t> elementWidths(const std::vector<bool>& modules);
std::vector<bool> modulesFromWidths(const std::vector<int32_t>& widths);

} // namespace pavonis::test
