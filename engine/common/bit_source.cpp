/*
 * Cuts bit fields out of a byte array, moving a byte and bit position that successive calls share.
 * A read drains the partly used byte, then takes whole bytes, then the top bits of one more,
 * shifting each piece in below the earlier ones. The length check comes first, so a rejected read
 * leaves the position where it was.
 */
#include "engine/common/bit_source.h"

#include <stdexcept>
#include <string>

namespace pavonis {

int32_t TBitSource::available() const {
    return 8 * (static_cast<int32_t>(FBytes.size()) - FByteOffset) - FBitOffset;
}

uint32_t TBitSource::readBits(int32_t numBits) {
    if (numBits < 1 || numBits > 32 || numBits > available()) {
        throw std::invalid_argument(std::to_string(numBits) + "numBits");
    }
    uint32_t result = 0;
    // First the unread low bits of a partly read byte.
    if (FBitOffset > 0) {
        const int32_t bitsLeft = 8 - FBitOffset;
        const int32_t toRead = numBits < bitsLeft ? numBits : bitsLeft;
        const int32_t bitsToNotRead = bitsLeft - toRead;
        // With FBitOffset 2 and numBits 3, bitsToNotRead is 3 and the mask is 0x07 << 3 = 0x38.
        const uint32_t mask = (0xFFu >> (8 - toRead)) << bitsToNotRead;
        result = (FBytes[static_cast<size_t>(FByteOffset)] & mask) >> bitsToNotRead;
        numBits -= toRead;
        FBitOffset += toRead;
        if (FBitOffset == 8) {
            FBitOffset = 0;
            ++FByteOffset;
        }
    }
    // Then whole bytes.
    while (numBits >= 8) {
        result = (result << 8) | FBytes[static_cast<size_t>(FByteOffset)];
        ++FByteOffset;
        numBits -= 8;
    }
    // Then the high bits of the next byte.
    if (numBits > 0) {
        const int32_t bitsToNotRead = 8 - numBits;
        const uint32_t mask = (0xFFu >> bitsToNotRead) << bitsToNotRead;
        result = (result << numBits) | ((FBytes[static_cast<size_t>(FByteOffset)] & mask) >> bitsToNotRead);
        FBitOffset += numBits;
    }
    return result;
}

} // namespace pavonis
