// TUPCEANStartGuards: the start guard of each row, found once for all
// EAN/UPC readers of a scan.
//
// The EAN-13, EAN-8, UPC-A and UPC-E readers begin every row with the same
// search (TUPCEANReader::findStartGuardPattern) on the same black rows.
// The scanner gives the four readers one instance; the first reader to see a
// row searches it and the others take the answer. An answer is kept with the
// row's bits and handed out only for a row with exactly those bits, so the
// readers see what their own search would give, in any order and on any
// image.
//
// Storage grows to the largest row number and width seen and is then reused:
// no allocation per image while the size stays the same. One instance serves
// one thread.
#pragma once

#include "engine/common/bit_array.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pavonis {

class TUPCEANStartGuards {
public:
    using TRange = std::array<int32_t, 2>;

    // TUPCEANReader::findStartGuardPattern(row) for the row read at
    // `rowNumber` (in either direction).
    std::optional<TRange> find(int32_t rowNumber, const TBitArray& row);

private:
    struct TEntry {
        int32_t size = -1; // bits of the row the answer belongs to; -1 for none
        std::optional<TRange> guard;
    };
    // Two entries per row number (the row and its mirror image); the row
    // words of entry e are FWords[e * FStride ...], FStride words each.
    std::vector<TEntry> FEntries;
    std::vector<int32_t> FWords;
    size_t FStride = 0;
    std::vector<uint8_t> FNextSlot;
};

} // namespace pavonis
