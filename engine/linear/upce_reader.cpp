// Reading UPC-E symbols and expanding them to UPC-A (see upce_reader.h).
#include "engine/linear/upce_reader.h"

namespace pavonis {

// Decodes the digits between the UPC-E guards and checks them through their 12-digit expansion.
// DecodeMiddle gathers the digits and their parity pattern, and deriveNumberSystemAndCheckDigit
// looks that pattern up to complete the 8-character text. checkDigitValid later expands such a
// text with convertUPCEtoUPCA and applies the standard check to the result.
bool TUPCEReader::deriveNumberSystemAndCheckDigit(std::u16string& resultString, int32_t lgPatternFound) {
    for (size_t numSys = 0; numSys < UPCE_PARITY_TABLE.size(); ++numSys) {
        for (size_t d = 0; d < UPCE_PARITY_TABLE[numSys].size(); ++d) {
            if (lgPatternFound == UPCE_PARITY_TABLE[numSys][d]) {
                // The row index becomes the first digit and the column index the last: 123456
                // matched at row 1, column 4 becomes 11234564. The insertion is at the very front,
                // so the string must hold only the six digits.
                resultString.insert(resultString.begin(), static_cast<char16_t>(u'0' + numSys));
                resultString.push_back(static_cast<char16_t>(u'0' + d));
                return true;
            }
        }
    }
    return false;
}

int32_t TUPCEReader::DecodeMiddle(const TBitArray& row, const TRange& startRange,
                                  std::u16string& resultString) {
    std::array<int32_t, 4>& counters = decodeMiddleCounters;
    counters.fill(0);
    int32_t rowOffset = startRange[1];
    int32_t lgPatternFound = 0;
    if (!decodeLGDigits(row, counters, rowOffset, resultString, lgPatternFound)) {
        return -1;
    }
    if (!deriveNumberSystemAndCheckDigit(resultString, lgPatternFound)) {
        return -1;
    }
    return rowOffset;
}

std::optional<TUPCEANReader::TRange> TUPCEReader::decodeEndGuard(const TBitArray& row, int32_t endStart) {
    return findGuardPattern(row, endStart, true, GUARD_UPCE_END);
}

// A text of the wrong length leaves FUPCAText empty. The buffer is overwritten on each call, so
// one reader must not run this from two threads.
bool TUPCEReader::checkDigitValid(std::u16string_view text) {
    convertUPCEtoUPCA(text, FUPCAText);
    return standardCheckDigitValid(FUPCAText);
}

std::u16string TUPCEReader::convertUPCEtoUPCA(std::u16string_view upce) {
    std::u16string result;
    convertUPCEtoUPCA(upce, result);
    return result;
}

void TUPCEReader::convertUPCEtoUPCA(std::u16string_view upce, std::u16string& result) {
    // Cleared before upce is read, so result must not be the string that upce views.
    result.clear();
    if (upce.size() != 8) {
        return;
    }
    const std::u16string_view d = upce.substr(1, 6); // d1..d6 at d[0]..d[5]
    const char16_t lastChar = d[5];
    result.reserve(12);
    result.push_back(upce[0]);
    // Each branch adds ten characters. With first digit 0 and check digit 5, 123450 gives
    // 012000003455, 123453 gives 012300000455, 123454 gives 012340000055 and 123457 gives
    // 012345000075.
    switch (lastChar) {
    case u'0':
    case u'1':
    case u'2':
        result.append(d.substr(0, 2));
        result.push_back(lastChar);
        result.append(u"0000");
        result.append(d.substr(2, 3));
        break;
    case u'3':
        result.append(d.substr(0, 3));
        result.append(u"00000");
        result.append(d.substr(3, 2));
        break;
    case u'4':
        result.append(d.substr(0, 4));
        result.append(u"00000");
        result.push_back(d[4]);
        break;
    default:
        result.append(d.substr(0, 5));
        result.append(u"0000");
        result.push_back(lastChar);
        break;
    }
    result.push_back(upce[7]);
}

} // namespace pavonis
