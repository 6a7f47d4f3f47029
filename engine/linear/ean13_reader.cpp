// Reading the digits of an EAN-13 symbol (see ean13_reader.h).
#include "engine/linear/ean13_reader.h"

namespace pavonis {

bool TEAN13Reader::deriveFirstDigit(std::u16string& resultString, int32_t lgPatternFound) {
    for (size_t d = 0; d < EAN13_PARITY_TABLE.size(); ++d) {
        if (lgPatternFound == EAN13_PARITY_TABLE[d]) {
            resultString.insert(resultString.begin(), static_cast<char16_t>(u'0' + d));
            return true;
        }
    }
    return false;
}

int32_t TEAN13Reader::DecodeMiddle(const TBitArray& row, const TRange& startRange,
                                   std::u16string& resultString) {
    std::array<int32_t, 4>& counters = decodeMiddleCounters;
    counters.fill(0);
    const int32_t end = row.Size();
    int32_t rowOffset = startRange[1];
    int32_t lgPatternFound = 0;

    // Left half: odd (set A) or even (set B) parity; the parities spell the first digit.
    if (!decodeLGDigits(row, counters, rowOffset, resultString, lgPatternFound)) {
        return -1;
    }
    if (!deriveFirstDigit(resultString, lgPatternFound)) {
        return -1;
    }

    const std::optional<TRange> middleRange = findGuardPattern(row, rowOffset, true, GUARD_MIDDLE);
    if (!middleRange) {
        return -1;
    }
    rowOffset = (*middleRange)[1];

    // Right half: always set A widths, bar first.
    for (int32_t x = 0; x < 6 && rowOffset < end; ++x) {
        int32_t bestMatch = -1;
        if (!decodeDigit(row, counters, rowOffset, DIGIT_PATTERNS_L, bestMatch)) {
            return -1;
        }
        resultString.push_back(static_cast<char16_t>(u'0' + bestMatch));
        for (const int32_t counter : counters) {
            rowOffset += counter;
        }
    }
    return rowOffset;
}

} // namespace pavonis
