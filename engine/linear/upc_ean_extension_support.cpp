// Reading the 2- and 5-digit EAN/UPC add-ons (see upc_ean_extension_support.h).
#include "engine/linear/upc_ean_extension_support.h"

#include "engine/common/result_metadata.h"
#include "engine/common/result_point.h"
#include "engine/linear/upc_ean_reader.h"

#include <algorithm>
#include <optional>

namespace pavonis {

namespace {

using TRange = std::array<int32_t, 2>;

// Reads n add-on digits after the start guard into text and returns the
// position after the last digit, or -1. parity receives one bit per digit
// (bit n - 1 for the first), set when the digit was printed in even parity.
int32_t readDigits(const TBitArray& row, const TRange& startRange, int32_t n,
                   std::array<int32_t, 4>& counters, std::u16string& text, int32_t& parity) {
    counters.fill(0);
    const int32_t end = row.Size();
    // Starts on the first digit's space, right after the guard; text must come in empty, as the
    // size test at the end counts all of it.
    int32_t rowOffset = startRange[1];
    parity = 0;
    // Running off the row ends the loop early without an error here; the size test below turns the
    // missing digits into -1.
    for (int32_t x = 0; x < n && rowOffset < end; ++x) {
        int32_t bestMatch = -1;
        if (!TUPCEANReader::decodeDigit(row, counters, rowOffset, TUPCEANReader::DIGIT_PATTERNS_LG,
                                        bestMatch)) {
            return -1;
        }
        text.push_back(static_cast<char16_t>(u'0' + bestMatch % 10));
        // decodeDigit leaves the four element widths in counters, and their sum moves past the
        // digit.
        for (const int32_t counter : counters) {
            rowOffset += counter;
        }
        // No separator follows the last digit, so the returned offset is the end of that digit's
        // last bar.
        if (x != n - 1) {
            // Skip the separator: a space, then a bar, up to the next digit's first space.
            rowOffset = row.getNextSet(rowOffset);
            rowOffset = row.getNextUnset(rowOffset);
        }
        if (bestMatch >= 10) {
            // The first digit sets the highest bit: with n = 5, an even-parity first digit sets 16
            // and an even-parity last digit sets 1.
            parity |= 1 << (n - 1 - x);
        }
    }
    if (static_cast<int32_t>(text.size()) != n) {
        return -1;
    }
    return rowOffset;
}

std::unique_ptr<TReadResult> makeAddOnResult(int32_t rowNumber, const TRange& extensionStartRange,
                                             int32_t end, const std::u16string& text, TResultMetadataType key,
                                             std::u16string value) {
    const float y = static_cast<float>(rowNumber);
    // Integer half of the guard, truncated like every pixel midpoint of these readers.
    const int32_t guardMiddle = (extensionStartRange[0] + extensionStartRange[1]) / 2;
    // Unlike the left point, the right one is the far edge of the last digit, not a midpoint.
    TResultPoints points{TResultPoint(static_cast<float>(guardMiddle), y),
                         TResultPoint(static_cast<float>(end), y)};
    auto result = std::make_unique<TReadResult>(text, std::vector<uint8_t>{}, std::move(points),
                                                TBarcodeFormat::UPC_EAN_EXTENSION);
    result->putMetadata(key, std::move(value));
    return result;
}

} // namespace

// ---- two digits --------------------------------------------------------------------------------

int32_t TUPCEANExtension2Support::readAddOnDigits(const TBitArray& row, const TRange& startRange,
                                                  std::u16string& text) {
    int32_t parity = 0;
    const int32_t end = readDigits(row, startRange, 2, decodeMiddleCounters, text, parity);
    if (end < 0) {
        return -1;
    }
    // The parity of the two digits spells the number mod 4.
    const int32_t value = (text[0] - u'0') * 10 + (text[1] - u'0');
    // For 53, 53 % 4 = 1, so the first digit must be printed in odd parity and the second in even
    // (binary 01); other combinations are rejected as misreads.
    if (value % 4 != parity) {
        return -1;
    }
    return end;
}

std::unique_ptr<TReadResult> TUPCEANExtension2Support::decodeRow(int32_t rowNumber, const TBitArray& row,
                                                                 const TRange& extensionStartRange) {
    // The buffer outlives the call and readDigits appends to it, so old digits would break the
    // count.
    decodeRowStringBuffer.clear();
    const int32_t end = readAddOnDigits(row, extensionStartRange, decodeRowStringBuffer);
    if (end < 0) {
        return nullptr;
    }
    return makeAddOnResult(rowNumber, extensionStartRange, end, decodeRowStringBuffer,
                           TResultMetadataType::ISSUE_NUMBER, decodeRowStringBuffer);
}

// ---- five digits -------------------------------------------------------------------------------

int32_t TUPCEANExtension5Support::fiveDigitCheckValue(std::u16string_view text) {
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t sum = 0;
    // Takes every second digit from the last but one: for 51234, 3 + 1 = 4, times 3 is 12; adding
    // 4 + 2 + 5 gives 23, times 3 is 69, so the result is 9.
    for (int32_t i = length - 2; i >= 0; i -= 2) {
        sum += text[static_cast<size_t>(i)] - u'0';
    }
    sum *= 3;
    for (int32_t i = length - 1; i >= 0; i -= 2) {
        sum += text[static_cast<size_t>(i)] - u'0';
    }
    sum *= 3;
    return sum % 10;
}

std::u16string TUPCEANExtension5Support::priceText(std::u16string_view text) {
    std::u16string currency;
    // An empty text takes the default branch, so text[0] is not read out of range.
    switch (text.empty() ? u' ' : text[0]) {
    case u'0':
        currency = u"\u00A3"; // pound sign: a leading 0 marks a price in pounds sterling
        break;
    case u'5':
        currency = u"$";
        break;
    case u'9':
        if (text == u"90000") {
            return {}; // no suggested price
        }
        if (text == u"99991") {
            return u"0.00"; // complimentary copy
        }
        if (text == u"99990") {
            return u"Used";
        }
        break;
    default:
        break;
    }
    // The amount is the last four digits, in hundredths.
    int32_t value = 0;
    // The first digit is the currency code and is skipped: 51299 gives value 1299 and so $12.99.
    // For an empty text the start index is 0 and the loop does not run.
    for (size_t i = std::min<size_t>(1, text.size()); i < text.size(); ++i) {
        value = value * 10 + (text[i] - u'0');
    }
    const int32_t units = value / 100;
    const int32_t hundredths = value % 100;
    std::u16string amount = currency;
    for (const char c : std::to_string(units)) {
        amount.push_back(static_cast<char16_t>(c));
    }
    amount.push_back(u'.');
    // The two digits are written separately to keep a leading zero: 5 hundredths become 05.
    amount.push_back(static_cast<char16_t>(u'0' + hundredths / 10));
    amount.push_back(static_cast<char16_t>(u'0' + hundredths % 10));
    return amount;
}

int32_t TUPCEANExtension5Support::readAddOnDigits(const TBitArray& row, const TRange& startRange,
                                                  std::u16string& text) {
    int32_t parity = 0;
    const int32_t end = readDigits(row, startRange, 5, decodeMiddleCounters, text, parity);
    if (end < 0) {
        return -1;
    }
    // The parity pattern encodes the check value of the five digits.
    const auto found = std::find(FIVE_DIGIT_PARITY_TABLE.begin(), FIVE_DIGIT_PARITY_TABLE.end(), parity);
    // A parity pattern's position in the table is the check value it stands for, so 51234 needs
    // the pattern at index 9. The end test comes first because a pattern missing from the table
    // has no valid index.
    if (found == FIVE_DIGIT_PARITY_TABLE.end() ||
        static_cast<int32_t>(found - FIVE_DIGIT_PARITY_TABLE.begin()) != fiveDigitCheckValue(text)) {
        return -1;
    }
    return end;
}

std::unique_ptr<TReadResult> TUPCEANExtension5Support::decodeRow(int32_t rowNumber, const TBitArray& row,
                                                                 const TRange& extensionStartRange) {
    decodeRowStringBuffer.clear();
    const int32_t end = readAddOnDigits(row, extensionStartRange, decodeRowStringBuffer);
    if (end < 0) {
        return nullptr;
    }
    // The result's text keeps the raw digits and only the metadata value is formatted; that value
    // is empty for 90000.
    return makeAddOnResult(rowNumber, extensionStartRange, end, decodeRowStringBuffer,
                           TResultMetadataType::SUGGESTED_PRICE, priceText(decodeRowStringBuffer));
}

// ---- either ------------------------------------------------------------------------------------

std::unique_ptr<TReadResult> TUPCEANExtensionSupport::decodeRow(int32_t rowNumber, const TBitArray& row,
                                                                int32_t rowOffset) {
    // One guard search serves both lengths, since either add-on begins with the same start guard.
    const std::optional<TRange> extensionStartRange =
        TUPCEANReader::findGuardPattern(row, rowOffset, false, EXTENSION_START);
    if (!extensionStartRange) {
        return nullptr;
    }
    // Five digits go first because the two-digit reader stops after its second digit without
    // looking at what follows, so it could accept the start of a longer add-on.
    if (auto result = fiveSupport.decodeRow(rowNumber, row, *extensionStartRange)) {
        return result;
    }
    return twoSupport.decodeRow(rowNumber, row, *extensionStartRange);
}

bool TUPCEANExtensionSupport::attachTo(TReadResult& result, int32_t rowNumber, const TBitArray& row,
                                       int32_t rowOffset, const TDecodeHints* hints) {
    const std::unique_ptr<TReadResult> extension = decodeRow(rowNumber, row, rowOffset);
    if (!extension) {
        return true;
    }
    // These changes come before the length test, so a false return leaves result already modified
    // and the caller has to drop it, as TUPCEANEdgeReader::finish does.
    result.putMetadata(TResultMetadataType::UPC_EAN_EXTENSION, extension->text());
    result.putAllMetaData(extension->ResultMetaData());
    result.addResultPoints(extension->resultPoints());
    const auto* allowed =
        hints != nullptr ? hints->getIf<std::vector<int32_t>>(TDecodeHintType::ALLOWED_EAN_EXTENSIONS) : nullptr;
    if (allowed == nullptr) {
        return true;
    }
    const auto length = static_cast<int32_t>(extension->text().size());
    // The list holds digit counts, 2 or 5 for the add-ons read here; an empty list refuses both.
    return std::find(allowed->begin(), allowed->end(), length) != allowed->end();
}

} // namespace pavonis
