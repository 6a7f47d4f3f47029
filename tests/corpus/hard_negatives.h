// Frames without any symbol that look like symbols to a row scanner: rows of
// printed glyphs, stripes, window blinds, wood grain, woven fabric and a
// keyboard. Synthesised from a fixed seed (the same frames on every run),
// small, grey values written to all three channels.
//
//   for (const auto& negative : pavonis::test::hardNegatives()) scan(negative.frame);
#pragma once

#include "engine/common/bitmap.h"

#include <string>
#include <vector>

namespace pavonis::test {

struct THardNegative {
    std::string name;
    TBitmap frame;
};

std::vector<THardNegative> hardNegatives();

// A width x height frame of square blocks of `block` pixels, each black or
// white at random from `seed` (uniform noise that row scanners misread).
TBitmap randomBlocks(int32_t width, int32_t height, int32_t block, unsigned seed);

} // namespace pavonis::test
