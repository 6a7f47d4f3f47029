// BCH check bits over GF(2), shared by the format and version information
// tables of QR Code (generators 0x537 and 0x1F25).
#pragma once

#include <cstdint>

namespace pavonis {

// Remainder of data * x^checkBits modulo the generator polynomial: the check
// bits that follow the data bits in a systematic BCH codeword. data must fit
// in 31 - checkBits bits.
constexpr int32_t bchCheckBits(int32_t data, int32_t generator, int32_t checkBits) {
    int32_t degree = 0;
    for (int32_t g = generator; g > 1; g >>= 1) {
        ++degree;
    }
    int32_t remainder = data << checkBits;
    for (int32_t bit = 30; bit >= degree; --bit) {
        if ((remainder >> bit) & 1) {
            remainder ^= generator << (bit - degree);
        }
    }
    return remainder;
}

} // namespace pavonis
