// Test helper: renders a real symbol with libzint into a TBitmap.
//
// The symbol is drawn black on white with a quiet zone on every side, at a
// whole number of pixels per module, without human-readable text, so that a
// reader sees exactly the bars and spaces the encoder produced.
//
//   pavonis::TBitmap frame = pavonis::test::renderZint(BARCODE_EANX_CHK, "4006381333931");
//
// Throws std::runtime_error (with zint's message) when the encoder rejects
// the data, so that a test with a bad fixture fails loudly.
#pragma once

#include "engine/common/bitmap.h"

#include <cstdint>
#include <string_view>

namespace pavonis::test {

struct TZintOptions {
    int32_t pixelsPerModule = 2; // 1 or more
    int32_t quietModules = 12;   // white modules left and right of the symbol
    int32_t quietRows = 4;       // white modules above and below
    int32_t height = 40;         // bar height in modules
    int32_t option1 = -1;        // zint's option_1/2/3 (symbology-specific), -1 = default
    int32_t option2 = 0;
    int32_t option3 = 0;
};

// symbology: one of zint's BARCODE_* numbers; data: the input as zint takes it
// (for EAN/UPC add-ons "main+addon").
TBitmap renderZint(int symbology, std::string_view data, const TZintOptions& options = {});

// The same frame with a margin of `margin` white pixels added on every side.
TBitmap padBitmap(const TBitmap& frame, int32_t margin);

} // namespace pavonis::test
