/*
 * Checks that a bit source hands out the bits of a byte sequence highest first, across byte
 * boundaries, and refuses counts it cannot serve. Each successful read moves the position on, so
 * the expected values depend on the order of the calls.
 */
#include "engine/common/bit_source.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace pavonis {
namespace {

TEST(BitSource, ReadsFieldsAcrossByteBoundaries) {
    const std::vector<uint8_t> bytes{0x01, 0x02, 0x03, 0x04, 0x05};
    TBitSource source(bytes);
    EXPECT_EQ(source.available(), 40);
    EXPECT_EQ(source.readBits(1), 0u);
    EXPECT_EQ(source.readBits(6), 0u);
    EXPECT_EQ(source.readBits(2), 2u); // last bit of 0x01, first of 0x02
    EXPECT_EQ(source.ByteOffset(), 1);
    EXPECT_EQ(source.BitOffset(), 1);
    // Takes the last 7 bits of 0x02, all of 0x03 and the first 5 of 0x04.
    EXPECT_EQ(source.readBits(20), 0x4060u);
    EXPECT_EQ(source.available(), 11);
    EXPECT_EQ(source.readBits(11), 0x405u);
    EXPECT_EQ(source.available(), 0);
}

TEST(BitSource, ReadsAllThirtyTwoBits) {
    const std::vector<uint8_t> bytes{0xDE, 0xAD, 0xBE, 0xEF};
    TBitSource source(bytes);
    EXPECT_EQ(source.readBits(32), 0xDEADBEEFu);
}

TEST(BitSource, RejectsBadCountsWithTheCountInTheMessage) {
    const std::vector<uint8_t> bytes{0xFF};
    TBitSource source(bytes);
    // Counts must be 1 to 32 and at most what is left, here 8. A refused read consumes nothing, so
    // the whole byte remains for the final read.
    for (int32_t n : {0, 33, 9}) {
        try {
            source.readBits(n);
            FAIL() << n;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), std::to_string(n) + "numBits");
        }
    }
    EXPECT_EQ(source.readBits(8), 0xFFu);
}

} // namespace
} // namespace pavonis
