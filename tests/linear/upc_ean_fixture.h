// Fixtures for the EAN/UPC reader tests: real symbols rendered with zint,
// either as whole frames or as the bars of one row placed into a bit row
// with chosen white margins, and small accessors for results.
#pragma once

#include "engine/common/bit_array.h"
#include "engine/common/bitmap.h"
#include "engine/common/decode_hints.h"
#include "engine/common/read_result.h"
#include "engine/common/reader.h"
#include "engine/common/result_metadata.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavonis::test {

// Decodes a whole frame with the reader (grey conversion and hybrid binarizer
// as in a scan).
std::unique_ptr<TReadResult> decodeFrame(IReader& reader, const TBitmap& frame,
                                         const TDecodeHints* hints = nullptr);

// The pixels of one row of a zint-rendered symbol (row at three quarters of
// the height, where main symbol and add-on both have bars), from its first
// black pixel to its last one: true = black.
std::vector<bool> renderedBars(int symbology, std::string_view data, int32_t pixelsPerModule = 2);

// A bit row holding the bars with `left` white pixels before and `right`
// white pixels after them.
std::shared_ptr<TBitArray> makeRow(const std::vector<bool>& bars, int32_t left, int32_t right);

// ASCII to the engine's text type.
std::u16string u16(std::string_view ascii);

// The text stored under key, or nothing when the result has no such entry.
std::optional<std::u16string> metadataText(const TReadResult& result, TResultMetadataType key);

} // namespace pavonis::test
