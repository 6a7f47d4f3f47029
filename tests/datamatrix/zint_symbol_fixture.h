// Data Matrix symbols rendered by zint for the tests: the module grid of a
// real ECC 200 symbol, and that grid drawn as a black-on-white image.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pavonis::datamatrix::testing {

// Rows of modules (true = dark), finder and timing patterns included.
using TModuleGrid = std::vector<std::vector<bool>>;

// Encodes the bytes as given (binary input mode). sizeOption 0 lets zint pick
// the size; 1-24 are the square sizes 10x10 ... 144x144 and 25-30 the
// rectangles 8x18 ... 16x48. Fails the calling test (and returns an empty
// grid) when zint rejects the input.
TModuleGrid encodeDataMatrix(const std::string& bytes, int32_t sizeOption = 0);

// The grid as a one-bit-per-module matrix (x = column, y = row).
TBitMatrix toBitMatrix(const TModuleGrid& grid);

// The grid drawn with square modules of moduleSize pixels and a white quiet
// zone of quietZone modules on each side.
TBitMatrix drawSymbol(const TModuleGrid& grid, int32_t moduleSize, int32_t quietZone);

// A width x height white frame with the grid drawn black at its centre,
// turned by angleDegrees (clockwise on screen) about the frame centre, with
// modules of moduleSize pixels. Each pixel takes the colour of the module
// under its centre.
TBitmap drawFrame(const TModuleGrid& grid, float moduleSize, float angleDegrees, int32_t width,
                  int32_t height);

} // namespace pavonis::datamatrix::testing
