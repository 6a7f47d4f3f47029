// TUPCEReader: UPC-E symbols (zero-suppressed UPC-A, 8 digits).
//
// Six digits in odd or even parity between the start guard and a six-element
// end guard (there is no middle guard). The parity pattern spells both the
// number system (0 or 1) and the check digit (UPCE_PARITY_TABLE). The text is
// number system, the six digits, check digit; the check digit is verified on
// the 12-digit UPC-A expansion (convertUPCEtoUPCA).
#pragma once

#include "engine/linear/upc_ean_reader.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pavonis {

class TUPCEReader : public TUPCEANReader {
public:
    int32_t DecodeMiddle(const TBitArray& row, const TRange& startRange,
                         std::u16string& resultString) override;
    std::optional<TRange> decodeEndGuard(const TBitArray& row, int32_t endStart) override;
    bool checkDigitValid(std::u16string_view text) override;
    TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::UPC_E; }

    // Expands the 8-digit UPC-E text n d1..d6 c to its 12-digit UPC-A form
    // according to d6 (0-2: manufacturer ends d1 d2 d6, 3: d1 d2 d3, 4: d1..d4,
    // 5-9: d1..d5 with item d6). A text that is not 8 characters long gives an
    // empty text, which no check accepts.
    static std::u16string convertUPCEtoUPCA(std::u16string_view upce);
    // The same into `upca` (its storage kept).
    static void convertUPCEtoUPCA(std::u16string_view upce, std::u16string& upca);

    // Puts the number system in front of resultString and appends the check
    // digit that the parity pattern stands for; false when no row of
    // UPCE_PARITY_TABLE holds the pattern.
    static bool deriveNumberSystemAndCheckDigit(std::u16string& resultString, int32_t lgPatternFound);

private:
    std::array<int32_t, 4> decodeMiddleCounters{};
    std::u16string FUPCAText; // checkDigitValid's expansion, kept for its storage
};

} // namespace pavonis
