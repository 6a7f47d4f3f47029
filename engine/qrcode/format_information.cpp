// Format information decoding: nearest BCH(15,5) codeword to either copy.
#include "engine/qrcode/format_information.h"

#include "engine/qrcode/bch_code.h"

#include <array>
#include <climits>
#include <utility>

namespace pavonis {

namespace {

constexpr int32_t FORMAT_INFO_MASK_QR = 0x5412;

// (masked codeword, data bits) for data values 0-31 in ascending order.
constexpr std::array<std::pair<int32_t, int32_t>, 32> makeDecodeTable() {
    std::array<std::pair<int32_t, int32_t>, 32> table{};
    for (int32_t data = 0; data < 32; ++data) {
        const int32_t codeword = (data << 10) | bchCheckBits(data, 0x537, 10);
        table[static_cast<size_t>(data)] = {codeword ^ FORMAT_INFO_MASK_QR, data};
    }
    return table;
}

constexpr std::array<std::pair<int32_t, int32_t>, 32> FORMAT_INFO_DECODE_LOOKUP = makeDecodeTable();

// Set bits of 0-15.
constexpr std::array<int32_t, 16> BITS_SET_IN_HALF_BYTE = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

} // namespace

TFormatInformation::TFormatInformation(int32_t formatInfo)
    : FErrorCorrectionLevel(&TErrorCorrectionLevel::forBits((formatInfo >> 3) & 3)),
      FDataMask(static_cast<uint8_t>(formatInfo & 7)) {}

int32_t TFormatInformation::numBitsDiffering(int32_t a, int32_t b) {
    uint32_t v = static_cast<uint32_t>(a ^ b);
    int32_t count = 0;
    for (int32_t nibble = 0; nibble < 8; ++nibble) {
        count += BITS_SET_IN_HALF_BYTE[v & 0x0F];
        v >>= 4;
    }
    return count;
}

std::optional<TFormatInformation> TFormatInformation::decodeFormatInformation(int32_t maskedFormatInfo1,
                                                                              int32_t maskedFormatInfo2) {
    if (auto format = decodeMaskedPair(maskedFormatInfo1, maskedFormatInfo2)) {
        return format;
    }
    // Some encoders write the format bits without the mask: search again with
    // the mask removed, so the same table matches the raw codewords.
    return decodeMaskedPair(maskedFormatInfo1 ^ FORMAT_INFO_MASK_QR, maskedFormatInfo2 ^ FORMAT_INFO_MASK_QR);
}

std::optional<TFormatInformation> TFormatInformation::decodeMaskedPair(int32_t m1, int32_t m2) {
    int32_t bestDistance = INT32_MAX;
    int32_t bestData = 0;
    for (const auto& [code, dataBits] : FORMAT_INFO_DECODE_LOOKUP) {
        if (m1 == code || m2 == code) {
            return TFormatInformation(dataBits);
        }
        // Strictly smaller: on a tie the earlier entry, and the first copy, win.
        int32_t d = numBitsDiffering(m1, code);
        if (d < bestDistance) {
            bestDistance = d;
            bestData = dataBits;
        }
        if (m1 != m2) {
            d = numBitsDiffering(m2, code);
            if (d < bestDistance) {
                bestDistance = d;
                bestData = dataBits;
            }
        }
    }
    // The code's minimum distance is 7, so up to 3 flipped bits are corrected.
    if (bestDistance <= 3) {
        return TFormatInformation(bestData);
    }
    return std::nullopt;
}

} // namespace pavonis
