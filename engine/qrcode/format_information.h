// TFormatInformation: the error-correction level and data mask of a QR Code
// symbol, decoded from the two 15-bit copies of its format information.
//
// The format information is five data bits (two level bits, three mask bits)
// protected by ten BCH(15,5) check bits and XORed with 0x5412. Decoding picks
// the codeword nearest to either copy and accepts it within 3 differing bits.
#pragma once

#include "engine/qrcode/error_correction_level.h"

#include <cstdint>
#include <optional>

namespace pavonis {

class TFormatInformation {
public:
    // From the five data bits: level = (formatInfo >> 3) & 3, mask = formatInfo & 7.
    explicit TFormatInformation(int32_t formatInfo);

    // The two copies as read from the symbol. Empty when neither copy lies
    // within 3 bits of a codeword, masked or (on a second search) unmasked.
    static std::optional<TFormatInformation> decodeFormatInformation(int32_t maskedFormatInfo1,
                                                                     int32_t maskedFormatInfo2);

    // Number of bit positions in which a and b differ.
    static int32_t numBitsDiffering(int32_t a, int32_t b);

    const TErrorCorrectionLevel& ErrorCorrectionLevel() const { return *FErrorCorrectionLevel; }
    uint8_t DataMask() const { return FDataMask; }

    bool operator==(const TFormatInformation& o) const {
        return FErrorCorrectionLevel == o.FErrorCorrectionLevel && FDataMask == o.FDataMask;
    }
    int32_t GetHashCode() const { return (FErrorCorrectionLevel->ordinal() << 3) | FDataMask; }

private:
    static std::optional<TFormatInformation> decodeMaskedPair(int32_t m1, int32_t m2);

    const TErrorCorrectionLevel* FErrorCorrectionLevel; // one of the four shared levels
    uint8_t FDataMask;
};

} // namespace pavonis
