// The four QR Code error-correction levels and the lookup by format bits.
#include "engine/qrcode/error_correction_level.h"

#include <array>
#include <stdexcept>

namespace pavonis {

const TErrorCorrectionLevel& TErrorCorrectionLevel::L() {
    static const TErrorCorrectionLevel level(0, 1, u"L");
    return level;
}

const TErrorCorrectionLevel& TErrorCorrectionLevel::M() {
    static const TErrorCorrectionLevel level(1, 0, u"M");
    return level;
}

const TErrorCorrectionLevel& TErrorCorrectionLevel::Q() {
    static const TErrorCorrectionLevel level(2, 3, u"Q");
    return level;
}

const TErrorCorrectionLevel& TErrorCorrectionLevel::H() {
    static const TErrorCorrectionLevel level(3, 2, u"H");
    return level;
}

const TErrorCorrectionLevel& TErrorCorrectionLevel::forBits(int32_t bits) {
    // Indexed by the two format bits: 00 = M, 01 = L, 10 = H, 11 = Q.
    static const std::array<const TErrorCorrectionLevel*, 4> forBitsTable = {&M(), &L(), &H(), &Q()};
    if (bits < 0 || bits >= 4) {
        throw std::invalid_argument("Invalid argument");
    }
    return *forBitsTable[static_cast<size_t>(bits)];
}

} // namespace pavonis
