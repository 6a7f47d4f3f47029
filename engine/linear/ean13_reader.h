// TEAN13Reader: EAN-13 symbols (13 digits, the first implied by parity).
//
// Six left-hand digits in odd or even parity, the middle guard, six
// right-hand digits. The parity pattern of the left half spells the first
// digit (EAN13_PARITY_TABLE); a pattern that is not in the table is not an
// EAN-13 symbol. UPC-A symbols are EAN-13 symbols with first digit 0 and are
// returned by this reader with that leading 0.
#pragma once

#include "engine/linear/upc_ean_reader.h"

#include <array>
#include <cstdint>
#include <string>

namespace pavonis {

class TEAN13Reader : public TUPCEANReader {
public:
    int32_t DecodeMiddle(const TBitArray& row, const TRange& startRange,
                         std::u16string& resultString) override;
    TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::EAN_13; }

    // Puts the first digit that the parity pattern of the left half stands
    // for in front of resultString; false when no digit has that pattern.
    static bool deriveFirstDigit(std::u16string& resultString, int32_t lgPatternFound);

private:
    std::array<int32_t, 4> decodeMiddleCounters{};
};

} // namespace pavonis
