// Format information: the codeword table, nearest-codeword decoding with bit
// errors, the unmasked retry, and the level lookup.
#include "engine/qrcode/format_information.h"

#include <climits>
#include <gtest/gtest.h>
#include <stdexcept>

namespace pavonis {
namespace {

// Data value 0 has an all-zero codeword, so its masked form is this constant itself.
constexpr int32_t MASK = 0x5412;

// Masked codewords for data values 0-31 as written in symbols.
int32_t maskedCodeword(int32_t data) {
    // Systematic BCH(15,5) with generator 0x537, computed by long division
    // independently of the engine's table.
    int32_t rem = data << 10;
    // Each pass clears the highest remaining data bit, so after bit 10 rem holds only the ten
    // check bits. For data 1, rem starts at 0x400 and the pass at bit 10 turns it into 0x137;
    // joined with the data that is 0x537, and the mask makes it 0x5125.
    for (int32_t bit = 14; bit >= 10; --bit) {
        if (rem & (1 << bit)) {
            rem ^= 0x537 << (bit - 10);
        }
    }
    return ((data << 10) | rem) ^ MASK;
}

TEST(FormatInformation, KnownCodewordsOfTheTable) {
    EXPECT_EQ(maskedCodeword(0), 0x5412);
    EXPECT_EQ(maskedCodeword(1), 0x5125);
    EXPECT_EQ(maskedCodeword(2), 0x5E7C);
    EXPECT_EQ(maskedCodeword(3), 0x5B4B);
    EXPECT_EQ(maskedCodeword(30), 0x2EDA);
    EXPECT_EQ(maskedCodeword(31), 0x2BED);
}

TEST(FormatInformation, EveryExactCodewordDecodesToItsLevelAndMask) {
    for (int32_t data = 0; data < 32; ++data) {
        const auto format =
            TFormatInformation::decodeFormatInformation(maskedCodeword(data), maskedCodeword(data));
        ASSERT_TRUE(format.has_value()) << data;
        // Comparing addresses checks for the one shared object that forBits returns, not for an
        // equal copy.
        EXPECT_EQ(&format->ErrorCorrectionLevel(), &TErrorCorrectionLevel::forBits(data >> 3)) << data;
        EXPECT_EQ(format->DataMask(), data & 7) << data;
        // The hash is built from the level's ordinal, not its format bits: data 24 has level bits
        // 3, which is Q with ordinal 2, so the hash is 16 and not 24.
        EXPECT_EQ(format->GetHashCode(), (format->ErrorCorrectionLevel().ordinal() << 3) | (data & 7));
    }
}

TEST(FormatInformation, FirstCodewordIsLevelMMaskZero) {
    const auto format = TFormatInformation::decodeFormatInformation(0x5412, 0x5412);
    ASSERT_TRUE(format.has_value());
    EXPECT_EQ(format->ErrorCorrectionLevel().Name(), u"M");
    EXPECT_EQ(format->DataMask(), 0);
}

TEST(FormatInformation, BitErrors) {
    struct Case {
        const char* what;
        int32_t copy1;
        int32_t copy2;
        int32_t expectedData; // -1: no format
    };
    // Codewords of this code differ in at least seven bits, so up to three wrong bits still leave
    // a single nearest one, and one copy within that range is enough. Data 13 is level bits 1 and
    // mask 5.
    const int32_t code = maskedCodeword(13);
    // Both garbage values are themselves raw codewords: 0x0000 for data 0 and 0x7FFF for data 31.
    // An unmasked retry would match them exactly, so 13 comes out only if both copies are tried as
    // masked codewords first.
    const Case cases[] = {
        {"one exact copy, other garbage", code, 0x7FFF, 13},
        {"garbage first, exact second", 0x0000, code, 13},
        {"3 bits wrong in both", code ^ 0x0007, code ^ 0x7000, 13},
        {"3 bits wrong in one, 4 in the other", code ^ 0x4201, code ^ 0x000F, 13},
        {"4 bits wrong in both", code ^ 0x000F, code ^ 0x00F0, -1},
        {"raw codeword written without the mask", code ^ MASK, code ^ MASK, 13},
        {"raw codeword with 2 bits wrong in both", code ^ MASK ^ 0x1001, code ^ MASK ^ 0x4001, 13},
    };
    for (const Case& c : cases) {
        const auto format = TFormatInformation::decodeFormatInformation(c.copy1, c.copy2);
        if (c.expectedData < 0) {
            EXPECT_FALSE(format.has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(format.has_value()) << c.what;
        EXPECT_EQ(*format, TFormatInformation(c.expectedData)) << c.what;
    }
}

TEST(FormatInformation, NumBitsDiffering) {
    EXPECT_EQ(TFormatInformation::numBitsDiffering(0, 0), 0);
    EXPECT_EQ(TFormatInformation::numBitsDiffering(0, -1), 32);
    EXPECT_EQ(TFormatInformation::numBitsDiffering(0x0F0F0F0F, 0x0F0F0F0E), 1);
    // INT32_MIN + 1 is 0x80000001, so the sign bit must be counted like the others.
    EXPECT_EQ(TFormatInformation::numBitsDiffering(INT32_MIN + 1, 0), 2);
}

TEST(ErrorCorrectionLevel, ForBitsMapsTheFormatCodes) {
    EXPECT_EQ(&TErrorCorrectionLevel::forBits(0), &TErrorCorrectionLevel::M());
    EXPECT_EQ(&TErrorCorrectionLevel::forBits(1), &TErrorCorrectionLevel::L());
    EXPECT_EQ(&TErrorCorrectionLevel::forBits(2), &TErrorCorrectionLevel::H());
    EXPECT_EQ(&TErrorCorrectionLevel::forBits(3), &TErrorCorrectionLevel::Q());
    EXPECT_EQ(TErrorCorrectionLevel::Q().ordinal(), 2);
    EXPECT_EQ(TErrorCorrectionLevel::H().Bits(), 2);
    for (int32_t bad : {-1, 4}) {
        try {
            TErrorCorrectionLevel::forBits(bad);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Invalid argument");
        }
    }
}

} // namespace
} // namespace pavonis
