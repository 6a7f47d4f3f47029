// The 2- and 5-digit add-ons printed to the right of an EAN/UPC symbol.
//
// After a main symbol has been read on a row, TUPCEANExtensionSupport looks
// for the add-on start guard (bar, space, double bar) at or after the end of
// the main symbol and reads the add-on digits that follow it: five digits
// first, two digits when five do not check out. An add-on comes back as its
// own TReadResult (format UPC_EAN_EXTENSION, text = the digits, two points:
// the middle of its start guard and the end of its last digit) carrying
//   - ISSUE_NUMBER = the two digits (periodicals), or
//   - SUGGESTED_PRICE = priceText of the five digits (books).
// The caller merges it into the main result.
//
// Add-on digits use the left-hand EAN patterns of both parities; between two
// digits stands a space-bar separator that is skipped. The parity pattern is
// the check: for two digits it must equal the number mod 4, for five it is
// looked up in FIVE_DIGIT_PARITY_TABLE and must give fiveDigitCheckValue.
//
// Failure (no guard, a digit that matches nothing, a wrong check) is a null
// result, never an exception. Instances keep working buffers: one decode at a
// time per instance.
#pragma once

#include "engine/common/bit_array.h"
#include "engine/common/decode_hints.h"
#include "engine/common/read_result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pavonis {

// The 2-digit add-on: the issue number of a periodical.
class TUPCEANExtension2Support {
public:
    // Reads the add-on whose start guard occupies extensionStartRange (start,
    // end exclusive) on the row; nullptr when it is not a valid 2-digit add-on.
    std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, const TBitArray& row,
                                           const std::array<int32_t, 2>& extensionStartRange);

private:
    int32_t readAddOnDigits(const TBitArray& row, const std::array<int32_t, 2>& startRange,
                            std::u16string& text);

    std::array<int32_t, 4> decodeMiddleCounters{};
    std::u16string decodeRowStringBuffer;
};

// The 5-digit add-on: a suggested retail price.
class TUPCEANExtension5Support {
public:
    // Parity of the five digits by check value (bit 4 = first digit, 1 = even parity).
    static constexpr std::array<int32_t, 10> FIVE_DIGIT_PARITY_TABLE{0x18, 0x14, 0x12, 0x11, 0x0C,
                                                                     0x06, 0x03, 0x0A, 0x09, 0x05};

    std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, const TBitArray& row,
                                           const std::array<int32_t, 2>& extensionStartRange);

    // The check value of the digits: the modulo-10 weighting of the main
    // symbols (weight 3 on the last digit and every second one before it,
    // weight 1 on the others), times 3, mod 10. For five digits d1..d5 this is
    // (3 (d1 + d3 + d5) + 9 (d2 + d4)) mod 10. text: decimal digits only.
    static int32_t fiveDigitCheckValue(std::u16string_view text);

    // The five digits as a price: a leading 0 is pounds sterling ("£4.75" for
    // 00475), a leading 5 US dollars ("$19.95" for 51995), 90000 no price
    // (empty), 99991 "0.00", 99990 "Used"; anything else the bare amount
    // ("12.34" for 11234). The amount is the last four digits / 100.
    static std::u16string priceText(std::u16string_view text);

private:
    int32_t readAddOnDigits(const TBitArray& row, const std::array<int32_t, 2>& startRange,
                            std::u16string& text);

    std::array<int32_t, 4> decodeMiddleCounters{};
    std::u16string decodeRowStringBuffer;
};

// Finds and reads the add-on after a main symbol.
class TUPCEANExtensionSupport {
public:
    // The add-on start guard: bar, space, double bar.
    static constexpr std::array<int32_t, 3> EXTENSION_START{1, 1, 2};

    // rowOffset: the end of the main symbol's end guard. Returns the 5-digit
    // add-on if one reads there, else the 2-digit one, else nullptr.
    std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, const TBitArray& row, int32_t rowOffset);

    // Reads the add-on after a main symbol that ends at rowOffset and merges it
    // into result (its text as UPC_EAN_EXTENSION, its metadata and points).
    // False when an add-on was read but its length is not one of the hints'
    // ALLOWED_EAN_EXTENSIONS: the caller then drops the whole symbol. True
    // otherwise, with or without an add-on.
    bool attachTo(TReadResult& result, int32_t rowNumber, const TBitArray& row, int32_t rowOffset,
                  const TDecodeHints* hints);

private:
    TUPCEANExtension5Support fiveSupport;
    TUPCEANExtension2Support twoSupport;
};

} // namespace pavonis
