// Reading the digits of an EAN-8 symbol (see ean8_reader.h).
#include "engine/linear/ean8_reader.h"

namespace pavonis {

int32_t TEAN8Reader::DecodeMiddle(const TBitArray& row, const TRange& startRange,
                                  std::u16string& resultString) {
    std::array<int32_t, 4>& counters = decodeMiddleCounters;
    counters.fill(0);
    const int32_t end = row.Size();
    int32_t rowOffset = startRange[1];

    // Both halves share this lambda because their digits have the same widths; only the colours
    // are swapped. It captures rowOffset by reference, so the second call carries on from wherever
    // the middle guard left it.
    const auto readHalf = [&]() {
        for (int32_t x = 0; x < 4 && rowOffset < end; ++x) {
            int32_t bestMatch = -1;
            if (!decodeDigit(row, counters, rowOffset, DIGIT_PATTERNS_L, bestMatch)) {
                return false;
            }
            resultString.push_back(static_cast<char16_t>(u'0' + bestMatch));
            for (const int32_t counter : counters) {
                rowOffset += counter;
            }
        }
        return true;
    };

    if (!readHalf()) {
        return -1;
    }
    const std::optional<TRange> middleRange = findGuardPattern(row, rowOffset, true, GUARD_MIDDLE);
    if (!middleRange) {
        return -1;
    }
    rowOffset = (*middleRange)[1];
    if (!readHalf()) {
        return -1;
    }
    // The offset just past the last digit read, which tells the caller where to go on; -1 is kept
    // for failure.
    return rowOffset;
}

} // namespace pavonis
