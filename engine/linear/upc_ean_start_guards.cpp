// Start guards shared by the EAN/UPC readers (see upc_ean_start_guards.h).
#include "engine/linear/upc_ean_start_guards.h"

#include "engine/linear/upc_ean_reader.h"

#include <algorithm>

namespace pavonis {

std::optional<TUPCEANStartGuards::TRange> TUPCEANStartGuards::find(int32_t rowNumber, const TBitArray& row) {
    if (rowNumber < 0) {
        return TUPCEANReader::findStartGuardPattern(row);
    }
    const auto index = static_cast<size_t>(rowNumber);
    const std::vector<int32_t>& words = row.Bits();
    const auto wordCount = static_cast<size_t>((row.Size() + 31) / 32);
    if (wordCount > FStride) {
        // Wider rows than before: what was kept no longer fits and is dropped.
        FStride = wordCount;
        std::fill(FEntries.begin(), FEntries.end(), TEntry{});
        FWords.assign(FEntries.size() * FStride, 0);
    }
    if (FNextSlot.size() <= index) {
        FEntries.resize(2 * (index + 1));
        FWords.resize(FEntries.size() * FStride, 0);
        FNextSlot.resize(index + 1, 0);
    }
    const auto kept = [&](size_t entry) {
        return FWords.begin() + static_cast<std::ptrdiff_t>(entry * FStride);
    };
    for (size_t slot = 0; slot < 2; ++slot) {
        const TEntry& entry = FEntries[2 * index + slot];
        if (entry.size == row.Size() &&
            std::equal(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(wordCount),
                       kept(2 * index + slot))) {
            return entry.guard;
        }
    }
    // Not seen: search, and keep the answer in the older of the two entries.
    const size_t older = 2 * index + FNextSlot[index];
    FNextSlot[index] = static_cast<uint8_t>(1 - FNextSlot[index]);
    TEntry& entry = FEntries[older];
    entry.size = row.Size();
    std::copy_n(words.begin(), wordCount, kept(older));
    entry.guard = TUPCEANReader::findStartGuardPattern(row);
    return entry.guard;
}

} // namespace pavonis
