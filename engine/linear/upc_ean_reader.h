// TUPCEANReader: the common base of the EAN-13, EAN-8, UPC-A and UPC-E readers.
//
// A row is read in this order: the start guard (bar, space, bar) with a
// quiet zone of its own width before it; the digits, read by the concrete
// reader's DecodeMiddle; the end guard with a quiet zone of its own width
// after it; the check digit; then an optional 2- or 5-digit add-on to the
// right (stored as UPC_EAN_EXTENSION with its ISSUE_NUMBER or SUGGESTED_PRICE)
// and, for EAN-13 and UPC-A, the country of the number's prefix
// (POSSIBLE_COUNTRY). The hint ALLOWED_EAN_EXTENSIONS (an array of add-on
// lengths) rejects a symbol whose add-on has another length; a symbol without
// add-on is accepted whatever it holds.
//
// The class-level operations (guard search, digit matching, modulo-10 check)
// are shared with the add-on readers. findGuardPattern with explicit limits
// is the sliding-window search that other readers of bar/space patterns can
// use with their own variance limits: it slides a window of pattern-many
// elements along the row two elements at a time (one bar and one space), so
// the window always starts on the colour it started with.
//
// All failures give nullptr / std::nullopt / -1 / false; nothing throws on
// image content. An instance keeps working buffers and reads one row at a time.
#pragma once

#include "engine/common/barcode_format.h"
#include "engine/common/bit_array.h"
#include "engine/common/decode_hints.h"
#include "engine/common/read_result.h"
#include "engine/linear/ean_manufacturer_org_support.h"
#include "engine/linear/one_d_reader.h"
#include "engine/linear/upc_ean_extension_support.h"
#include "engine/linear/upc_ean_start_guards.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pavonis {

class TUPCEANReader : public TOneDReader {
public:
    // A pixel range on a row: start, end (exclusive).
    using TRange = std::array<int32_t, 2>;
    // Element widths in modules of one digit, in the order met left to right.
    using TDigitPattern = std::array<int32_t, 4>;

    // Accept a pattern whose average variance is below 0.48 and no element off by 0.7 of a module or more.
    static constexpr int32_t UPCEAN_AVG_LIMIT = VARIANCE_SCALE * 48 / 100;     // 122
    static constexpr int32_t UPCEAN_ELEMENT_LIMIT = VARIANCE_SCALE * 70 / 100; // 179

    static constexpr std::array<int32_t, 3> GUARD_START_END{1, 1, 1};         // bar space bar
    static constexpr std::array<int32_t, 5> GUARD_MIDDLE{1, 1, 1, 1, 1};      // space bar space bar space
    static constexpr std::array<int32_t, 6> GUARD_UPCE_END{1, 1, 1, 1, 1, 1}; // space bar space bar space bar

    // Odd-parity (number set A) digits 0-9. A right-hand digit (bar first) of
    // the same value has the same widths, only colours swapped.
    static constexpr std::array<TDigitPattern, 10> DIGIT_PATTERNS_L{{
        {3, 2, 1, 1},
        {2, 2, 2, 1},
        {2, 1, 2, 2},
        {1, 4, 1, 1},
        {1, 1, 3, 2},
        {1, 2, 3, 1},
        {1, 1, 1, 4},
        {1, 3, 1, 2},
        {1, 2, 1, 3},
        {3, 1, 1, 2},
    }};

    // Entries 0-9: DIGIT_PATTERNS_L; entry 10 + d: entry d reversed, the
    // even-parity (number set B) form of digit d.
    static constexpr std::array<TDigitPattern, 20> DIGIT_PATTERNS_LG = [] {
        std::array<TDigitPattern, 20> patterns{};
        for (size_t d = 0; d < 10; ++d) {
            patterns[d] = DIGIT_PATTERNS_L[d];
            for (size_t k = 0; k < 4; ++k) {
                patterns[10 + d][k] = DIGIT_PATTERNS_L[d][3 - k];
            }
        }
        return patterns;
    }();

    // Parity pattern of the six left-hand EAN-13 digits by the implied first
    // digit (bit 5 = first of the six, 1 = even parity).
    static constexpr std::array<int32_t, 10> EAN13_PARITY_TABLE{0x00, 0x0B, 0x0D, 0x0E, 0x13,
                                                                0x19, 0x1C, 0x15, 0x16, 0x1A};

    // Parity pattern of the six UPC-E digits by number system (row) and check digit (column).
    static constexpr std::array<std::array<int32_t, 10>, 2> UPCE_PARITY_TABLE{{
        {0x38, 0x34, 0x32, 0x31, 0x2C, 0x26, 0x23, 0x2A, 0x29, 0x25},
        {0x07, 0x0B, 0x0D, 0x0E, 0x13, 0x19, 0x1C, 0x15, 0x16, 0x1A},
    }};

    TUPCEANReader();
    ~TUPCEANReader() override;

    // Finds the start guard (through the shared start guards), then DoDecodeRow.
    std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, TBitArray& row,
                                           const TDecodeHints* hints) override;

    // Takes its start guards from `guards`, shared with the other EAN/UPC
    // readers of a scanner (each reader has its own until then).
    virtual void shareStartGuards(std::shared_ptr<TUPCEANStartGuards> guards) {
        FStartGuards = std::move(guards);
    }

    // Everything after the start guard: digits, end guard, quiet zone, check
    // digit, add-on, country.
    std::unique_ptr<TReadResult> DoDecodeRow(int32_t rowNumber, const TBitArray& row,
                                             const TRange& startGuardRange, const TDecodeHints* hints);

    // The end guard that begins at or after endStart.
    virtual std::optional<TRange> decodeEndGuard(const TBitArray& row, int32_t endStart);
    // Whether text (the digits read) carries a valid check digit.
    virtual bool checkDigitValid(std::u16string_view text);
    // Reads the digits after startRange into resultString; the position after
    // the last digit, or -1.
    virtual int32_t DecodeMiddle(const TBitArray& row, const TRange& startRange,
                                 std::u16string& resultString) = 0;
    virtual TBarcodeFormat BarcodeFormat() const = 0;

    // The first start guard with white before it over at least its own width;
    // a guard whose quiet zone would begin left of pixel 0 is skipped.
    static std::optional<TRange> findStartGuardPattern(const TBitArray& row);

    // The first run of pattern.size() elements at or after rowOffset (first
    // moved to the first white pixel when whiteFirst, else the first black
    // one) that matches pattern within the UPC/EAN limits. pattern.size() <= 8.
    static std::optional<TRange> findGuardPattern(const TBitArray& row, int32_t rowOffset, bool whiteFirst,
                                                  std::span<const int32_t> pattern);
    // The same search with the caller's limits: each element's variance
    // must not exceed elementLimit and the average must be below avgLimit.
    static std::optional<TRange> findGuardPattern(const TBitArray& row, int32_t rowOffset, bool whiteFirst,
                                                  std::span<const int32_t> pattern, int32_t elementLimit,
                                                  int32_t avgLimit);

    // Measures four elements from rowOffset into counters and sets digit to
    // the index of the best-matching pattern (the lower index on a tie).
    // False (digit = -1) when the row ends or no pattern matches.
    static bool decodeDigit(const TBitArray& row, std::span<int32_t, 4> counters, int32_t rowOffset,
                            std::span<const TDigitPattern> patterns, int32_t& digit);

    // Reads up to six digits from rowOffset with the L and G patterns
    // (DIGIT_PATTERNS_LG), appending each to resultString and moving
    // rowOffset past it; stops early, without failing, once rowOffset reaches
    // the row's end. lgPatternFound gets one bit per digit, the first digit
    // in bit 5, set where the digit had G parity. False when a digit does not
    // read.
    static bool decodeLGDigits(const TBitArray& row, std::span<int32_t, 4> counters, int32_t& rowOffset,
                               std::u16string& resultString, int32_t& lgPatternFound);

    // The EAN/UPC modulo-10 check, check digit last: weight 3 on the digit
    // before the check digit and every second one before it, weight 1 on the
    // rest; valid when the sum is a multiple of 10. Empty text or a non-digit
    // character is invalid.
    static bool standardCheckDigitValid(std::u16string_view text);

protected:
    std::shared_ptr<TUPCEANStartGuards> FStartGuards;
    std::u16string decodeRowStringBuffer;
    TUPCEANExtensionSupport extensionReader;
    TEANManufacturerOrgSupport eanManSupport;
};

} // namespace pavonis
