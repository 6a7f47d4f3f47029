// TErrorCorrectionLevel: the four QR Code error-correction levels L, M, Q, H.
//
// Exactly four shared instances exist; callers hold references or pointers to
// them and compare by identity. `forBits` maps the two-bit code of the format
// information to its level.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace pavonis {

class TErrorCorrectionLevel {
public:
    static const TErrorCorrectionLevel& L();
    static const TErrorCorrectionLevel& M();
    static const TErrorCorrectionLevel& Q();
    static const TErrorCorrectionLevel& H();

    // The level whose format-information code is bits (0 = M, 1 = L, 2 = H,
    // 3 = Q). Throws std::invalid_argument("Invalid argument") outside 0-3.
    static const TErrorCorrectionLevel& forBits(int32_t bits);

    // Position in the order L, M, Q, H (0-3).
    int32_t ordinal() const { return FOrdinal; }
    // Two-bit code in the format information.
    int32_t Bits() const { return FBits; }
    // "L", "M", "Q" or "H".
    const std::u16string& Name() const { return FName; }
    const std::u16string& ToString() const { return FName; }

    TErrorCorrectionLevel(const TErrorCorrectionLevel&) = delete;
    TErrorCorrectionLevel& operator=(const TErrorCorrectionLevel&) = delete;

private:
    TErrorCorrectionLevel(int32_t ordinal, int32_t bits, std::u16string name)
        : FOrdinal(ordinal), FBits(bits), FName(std::move(name)) {}

    int32_t FOrdinal;
    int32_t FBits;
    std::u16string FName;
};

} // namespace pavonis
