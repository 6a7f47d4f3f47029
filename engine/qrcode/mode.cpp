// The ten QR Code segment modes and their character-count widths.
#include "engine/qrcode/mode.h"

#include <stdexcept>

namespace pavonis {

namespace {
using Widths = std::array<int32_t, 3>;
}

// Each accessor builds its mode in a function-local static on the first call, which C++ makes
// thread-safe, and returns that same object afterwards. As copying is deleted, one mode has one
// address. The zero widths here are a present value, so getCharacterCountBits returns 0 for this
// mode instead of throwing.
const TMode& TMode::TERMINATOR() {
    static const TMode mode(Widths{0, 0, 0}, 0x00, u"TERMINATOR");
    return mode;
}

const TMode& TMode::NUMERIC() {
    static const TMode mode(Widths{10, 12, 14}, 0x01, u"NUMERIC");
    return mode;
}

const TMode& TMode::ALPHANUMERIC() {
    static const TMode mode(Widths{9, 11, 13}, 0x02, u"ALPHANUMERIC");
    return mode;
}

const TMode& TMode::STRUCTURED_APPEND() {
    static const TMode mode(Widths{0, 0, 0}, 0x03, u"STRUCTURED_APPEND");
    return mode;
}

const TMode& TMode::BYTE() {
    // Versions 10-26 and 27-40 share the 16-bit width, yet both slots must be filled because the
    // lookup indexes by range.
    static const TMode mode(Widths{8, 16, 16}, 0x04, u"BYTE");
    return mode;
}

const TMode& TMode::FNC1_FIRST_POSITION() {
    // An empty optional, unlike three zeros, is what makes getCharacterCountBits throw for this
    // mode.
    static const TMode mode(std::nullopt, 0x05, u"FNC1_FIRST_POSITION");
    return mode;
}

const TMode& TMode::ECI() {
    static const TMode mode(std::nullopt, 0x07, u"ECI");
    return mode;
}

const TMode& TMode::KANJI() {
    static const TMode mode(Widths{8, 10, 12}, 0x08, u"KANJI");
    return mode;
}

const TMode& TMode::FNC1_SECOND_POSITION() {
    static const TMode mode(std::nullopt, 0x09, u"FNC1_SECOND_POSITION");
    return mode;
}

const TMode& TMode::HANZI() {
    static const TMode mode(Widths{8, 10, 12}, 0x0D, u"HANZI");
    return mode;
}

// The indicators are sparse, so gaps such as 0x6 fall to the default. The pointer refers to a
// static object and must not be deleted.
const TMode* TMode::findForBits(int32_t bits) {
    switch (bits) {
    case 0x0:
        return &TERMINATOR();
    case 0x1:
        return &NUMERIC();
    case 0x2:
        return &ALPHANUMERIC();
    case 0x3:
        return &STRUCTURED_APPEND();
    case 0x4:
        return &BYTE();
    case 0x5:
        return &FNC1_FIRST_POSITION();
    case 0x7:
        return &ECI();
    case 0x8:
        return &KANJI();
    case 0x9:
        return &FNC1_SECOND_POSITION();
    case 0xD:
        return &HANZI();
    default:
        return nullptr;
    }
}

const TMode& TMode::forBits(int32_t bits) {
    const TMode* mode = findForBits(bits);
    if (mode == nullptr) {
        throw std::invalid_argument("Invalid arguments");
    }
    return *mode;
}

int32_t TMode::getCharacterCountBits(const qrcode::TVersion& version) const {
    if (!FCharacterCountBitsForVersions) {
        throw std::invalid_argument("Character count doesn't apply to this mode");
    }
    const int32_t number = version.versionNumber();
    // Starts at the last range, and the tests below lower it: for NUMERIC, version 9 gives 10
    // bits, version 10 gives 12 and version 27 gives 14.
    size_t offset = 2;
    if (number <= 9) {
        offset = 0;
    } else if (number <= 26) {
        offset = 1;
    }
    return (*FCharacterCountBitsForVersions)[offset];
}

} // namespace pavonis
