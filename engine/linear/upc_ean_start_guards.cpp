// Start guards shared by the EAN/UPC readers (see upc_ean_start_guards.h).
#include "engine/linear/upc_ean_start_guards.h"

#include "engine/linear/upc_ean_reader.h"

#include <algorithm>

namespace pavonis {

std::optional<TUPCEANStartGuards::TRange> TUPCEANStartGuards::find(int32_t rowNumber, const IBitArray& row) {
    if (rowNumber < 0) {
        return TUPCEANReader::findStartGuardPattern(row);
    }
    const auto index = static_cast<size_t>(rowNumber);
    if (FNextSlot.size() <= index) {
        FEntries.resize(2 * (index + 1));
        FNextSlot.resize(index + 1, 0);
    }
    const std::vector<int32_t>& words = row.Bits();
    const auto wordCount = static_cast<size_t>((row.Size() + 31) / 32);
    for (size_t slot = 0; slot < 2; ++slot) {
        const TEntry& entry = FEntries[2 * index + slot];
        if (entry.size == row.Size() && std::equal(entry.words.begin(), entry.words.end(), words.begin(),
                                                   words.begin() + static_cast<std::ptrdiff_t>(wordCount))) {
            return entry.guard;
        }
    }
    // Not seen: search, and keep the answer in the older of the two entries.
    TEntry& entry = FEntries[2 * index + FNextSlot[index]];
    FNextSlot[index] = static_cast<uint8_t>(1 - FNextSlot[index]);
    entry.size = row.Size();
    entry.words.assign(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(wordCount));
    entry.guard = TUPCEANReader::findStartGuardPattern(row);
    return entry.guard;
}

} // namespace pavonis
