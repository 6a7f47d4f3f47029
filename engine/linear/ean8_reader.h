// TEAN8Reader: EAN-8 symbols (8 digits).
//
// Four left-hand digits, the middle guard, four right-hand digits, all in
// the odd-parity widths; the eighth digit is the modulo-10 check digit.
#pragma once

#include "engine/linear/upc_ean_reader.h"

#include <array>
#include <cstdint>
#include <string>

namespace pavonis {

class TEAN8Reader : public TUPCEANReader {
public:
    int32_t DecodeMiddle(const TBitArray& row, const TRange& startRange,
                         std::u16string& resultString) override;
    TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::EAN_8; }

private:
    std::array<int32_t, 4> decodeMiddleCounters{};
};

} // namespace pavonis
