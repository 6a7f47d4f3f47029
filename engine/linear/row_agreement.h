// The second-line rule: a linear read whose own check is weak counts only when
// another, independent scan line of the same image reads the same symbol.
//
// Interleaved 2 of 5 (no check character at all), the EAN/UPC family (one
// modulo-10 digit) and Code 39 without its check character accept a wrong
// text for roughly one pattern in ten that happens to decode: a partial row
// across a rotated symbol, a symbol of another symbology, printed text or
// fabric. Two lines far enough apart to cross different pixels rarely decode
// to the same wrong text, while a real symbol gives the same text on every row
// it crosses.
//
//   if (needsSecondLine(*result, hints) && !weakReads.agree(*result, rowNumber)) {
//       for (const int32_t y : secondLineRows(rowNumber, *result, height)) { ... decode row y ...
//           if (sameSymbol(*result, *other)) return result; }
//       weakReads.keep(*result, rowNumber);   // no agreement: keep scanning
//   }
//
// Distances: the second line lies at least a sixteenth of the read's length
// (never under 3 pixels) away from the first, so that noise made of blocks of
// any size is crossed somewhere else, while symbols keep the usual height of
// a linear symbol (well over an eighth of its length) on both sides of most
// rows. Nothing here allocates.
#pragma once

#include "engine/common/decode_hints.h"
#include "engine/common/read_result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pavonis {

// Whether `result` (a linear read) needs a second line to count.
bool needsSecondLine(const TReadResult& result, const TDecodeHints* hints);

// Candidate rows for the second line, nearest first: y + d, y - d, y + 2d,
// y - 2d, d from the length of the read (its first two points). Rows outside
// [0, height) are given as -1.
std::array<int32_t, 4> secondLineRows(int32_t y, const TReadResult& first, int32_t height);

// Same format, same text and same add-on (or none on both).
bool sameSymbol(const TReadResult& first, const TReadResult& second);

// Weak reads of one image that found no second line yet. A later weak read on
// a row far enough from a kept one (the distance of secondLineRows, from the
// kept read's length) that gives the same symbol is that second line. Empty
// until the first weak read; clear keeps the storage of the reads kept so
// far, so an instance kept from image to image stops allocating once it has
// held as many reads as an image gives.
class TWeakReads {
public:
    // Whether `result`, read on row y, agrees with a kept read on another line.
    bool agree(const TReadResult& result, int32_t y) const;
    // Keeps `result` (read on row y) for later rows.
    void keep(const TReadResult& result, int32_t y);
    void clear() { FCount = 0; }

private:
    struct TKept {
        TBarcodeFormat format{};
        std::u16string text;
        std::u16string extension;
        bool hasExtension = false;
        int32_t y = 0;
        int32_t distance = 0;
    };
    // The first FCount entries are this image's reads; the rest keep storage.
    std::vector<TKept> FReads;
    size_t FCount = 0;
};

} // namespace pavonis
