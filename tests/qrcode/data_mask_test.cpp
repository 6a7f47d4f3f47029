// Data masks: the eight patterns on a grid, application and lookup errors.
#include "engine/qrcode/data_mask.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace pavonis {
namespace {

// Each mask written from its definition with i = row, j = column.
const std::function<bool(int32_t, int32_t)> PATTERNS[8] = {
    [](int32_t i, int32_t j) { return (i + j) % 2 == 0; },
    [](int32_t i, int32_t) { return i % 2 == 0; },
    [](int32_t, int32_t j) { return j % 3 == 0; },
    [](int32_t i, int32_t j) { return (i + j) % 3 == 0; },
    [](int32_t i, int32_t j) { return (i / 2 + j / 3) % 2 == 0; },
    [](int32_t i, int32_t j) { return (i * j) % 2 + (i * j) % 3 == 0; },
    [](int32_t i, int32_t j) { return ((i * j) % 2 + (i * j) % 3) % 2 == 0; },
    [](int32_t i, int32_t j) { return ((i + j) % 2 + (i * j) % 3) % 2 == 0; },
};

TEST(DataMask, UnmaskFlipsExactlyThePatternAndIsItsOwnInverse) {
    constexpr int32_t dimension = 25;
    for (int32_t reference = 0; reference < 8; ++reference) {
        const TDataMask& mask = TDataMask::forReference(reference);
        TBitMatrix bits(dimension);
        bits.setBit(3, 5); // one module set beforehand: it must flip to clear where masked
        mask.unmaskBitMatrix(bits, dimension);
        for (int32_t i = 0; i < dimension; ++i) {
            for (int32_t j = 0; j < dimension; ++j) {
                const bool expected = PATTERNS[reference](i, j) != (j == 3 && i == 5);
                ASSERT_EQ(bits.getBit(j, i), expected) << reference << " row " << i << " col " << j;
                ASSERT_EQ(mask.maskedAt(i, j), PATTERNS[reference](i, j));
            }
        }
        mask.unmaskBitMatrix(bits, dimension);
        TBitMatrix original(dimension);
        original.setBit(3, 5);
        EXPECT_EQ(bits, original) << reference;
    }
}

TEST(DataMask, RowAndColumnAreNotSwapped) {
    // Mask 001 masks whole rows: row 0 flips, row 1 does not.
    TBitMatrix bits(21);
    TDataMask::forReference(1).unmaskBitMatrix(bits, 21);
    EXPECT_TRUE(bits.getBit(5, 0));
    EXPECT_FALSE(bits.getBit(0, 1));
    // Mask 010 masks every third column.
    TBitMatrix columns(21);
    TDataMask::forReference(2).unmaskBitMatrix(columns, 21);
    EXPECT_TRUE(columns.getBit(3, 1));
    EXPECT_FALSE(columns.getBit(1, 3));
}

TEST(DataMask, ReferenceOutsideZeroToSevenIsAnArgumentError) {
    for (int32_t bad : {-1, 8}) {
        try {
            TDataMask::forReference(bad);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Invalid arguments");
        }
    }
}

} // namespace
} // namespace pavonis
