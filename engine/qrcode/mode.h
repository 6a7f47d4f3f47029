// TMode: the segment modes of a QR Code bit stream, each introduced by a
// 4-bit mode indicator, with the width of the character count per version
// range (1-9, 10-26, 27-40). Ten shared, read-only instances.
#pragma once

#include "engine/qrcode/version.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace pavonis {

class TMode {
public:
    static const TMode& TERMINATOR();
    static const TMode& NUMERIC();
    static const TMode& ALPHANUMERIC();
    static const TMode& STRUCTURED_APPEND();
    static const TMode& BYTE();
    static const TMode& FNC1_FIRST_POSITION();
    static const TMode& ECI();
    static const TMode& KANJI();
    static const TMode& FNC1_SECOND_POSITION();
    static const TMode& HANZI();

    // The mode with that indicator. Throws std::invalid_argument
    // ("Invalid arguments") for 6, 10, 11, 12, 14, 15 and anything outside 0-15.
    static const TMode& forBits(int32_t bits);
    // The same lookup for indicators read from a symbol: nullptr where
    // forBits throws.
    static const TMode* findForBits(int32_t bits);

    // Width of the character count field at this version. Throws
    // std::invalid_argument("Character count doesn't apply to this mode") for
    // FNC1 and ECI, which carry no count.
    int32_t getCharacterCountBits(const qrcode::TVersion& version) const;

    int32_t Bits() const { return FBits; }
    const std::u16string& Name() const { return FName; }
    const std::u16string& ToString() const { return FName; }

    TMode(const TMode&) = delete;
    TMode& operator=(const TMode&) = delete;

private:
    TMode(std::optional<std::array<int32_t, 3>> characterCountBitsForVersions, int32_t bits,
          std::u16string name)
        : FCharacterCountBitsForVersions(characterCountBitsForVersions), FBits(bits), FName(std::move(name)) {
    }

    std::optional<std::array<int32_t, 3>> FCharacterCountBitsForVersions;
    int32_t FBits;
    std::u16string FName;
};

} // namespace pavonis
