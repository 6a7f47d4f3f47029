// Test fixtures for the linear readers: module sequences encoded by libzint,
// bit rows and frames drawn from them, and a frame binarized the way the
// scan manager does it.
//
//   auto modules = pavonis::test::zintModules(BARCODE_CODE39, "AB");
//   auto row = pavonis::test::rowOfModules(modules, 3, 10, 10);   // 3 px/module
//   pavonis::test::TBinaryFrame frame(pavonis::test::frameOfModules(modules, 2, 12, 30));
//   reader.decode(*frame.image, nullptr);
#pragma once

#include "engine/common/binary_bitmap.h"
#include "engine/common/bit_array.h"
#include "engine/common/bitmap.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/rgb_luminance_source.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace pavonis::test {

// The modules (true = bar) of the first row of a linear symbol encoded by
// zint; option2 is zint's option_2 (e.g. 1 adds the Code 39 check
// character). Throws std::runtime_error when zint rejects the data.
std::vector<bool> zintModules(int symbology, std::string_view data, int option2 = 0);

// Modules from a list of element widths, starting with a bar.
std::vector<bool> modulesOfWidths(const std::vector<int32_t>& widths);

// A bit row: `quietLeft` white pixels, the modules at `pixelsPerModule`
// each, then `quietRight` white pixels.
std::shared_ptr<TBitArray> rowOfModules(const std::vector<bool>& modules, int32_t pixelsPerModule,
                                        int32_t quietLeft, int32_t quietRight);

// A white frame with the modules drawn as full-height bars, `quiet` white
// pixels left and right, `height` rows.
TBitmap frameOfModules(const std::vector<bool>& modules, int32_t pixelsPerModule, int32_t quiet,
                       int32_t height);

// The frame turned by a multiple of 90 degrees clockwise (1, 2 or 3 turns).
TBitmap turnClockwise(const TBitmap& frame, int quarterTurns);

// A frame binarized as the scan manager does it: grey source, hybrid
// binarizer, binary bitmap.
struct TBinaryFrame {
    explicit TBinaryFrame(const TBitmap& frame);
    std::unique_ptr<TRGBLuminanceSource> source;
    std::unique_ptr<THybridBinarizer> binarizer;
    std::unique_ptr<TBinaryBitmap> image;
};

} // namespace pavonis::test
