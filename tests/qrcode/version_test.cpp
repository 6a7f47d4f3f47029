// Version table, version information decoding and the function-pattern map.
#include "engine/qrcode/version.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace pavonis::qrcode {
namespace {

// In a function pattern a set bit marks a module reserved for finders, timing and the like, so the
// clear ones are the room left for codewords.
int32_t clearModules(const TBitMatrix& bits) {
    int32_t clear = 0;
    for (int32_t y = 0; y < bits.Height(); ++y) {
        for (int32_t x = 0; x < bits.Width(); ++x) {
            clear += bits.getBit(x, y) ? 0 : 1;
        }
    }
    return clear;
}

const TErrorCorrectionLevel* const LEVELS[] = {&TErrorCorrectionLevel::L(), &TErrorCorrectionLevel::M(),
                                               &TErrorCorrectionLevel::Q(), &TErrorCorrectionLevel::H()};

// The data region holds every codeword (plus 0-7 remainder bits), and every
// level divides exactly that many codewords into its blocks.
TEST(Version, EveryLevelFillsTheDataRegionOfEveryVersion) {
    for (int32_t number = 1; number <= 40; ++number) {
        const TVersion& version = TVersion::getVersionForNumber(number);
        EXPECT_EQ(version.versionNumber(), number);
        EXPECT_EQ(version.ToString(), std::to_string(number));
        const TBitMatrix pattern = version.buildFunctionPattern();
        ASSERT_EQ(pattern.Width(), 4 * number + 17);
        ASSERT_EQ(pattern.Height(), 4 * number + 17);
        // The division drops the remainder bits: version 2 has 359 free modules, which hold 44
        // codewords and leave 7 over. Version 1 divides evenly, 208 / 8 = 26.
        EXPECT_EQ(version.TotalCodewords(), clearModules(pattern) / 8) << number;
        for (const TErrorCorrectionLevel* level : LEVELS) {
            const TVersion::TECBlocks& blocks = version.getECBlocksForLevel(*level);
            int32_t total = 0;
            for (const TVersion::TECB& group : blocks.getECBlocks()) {
                // Blocks of one level share the check codeword count and differ only in data.
                // Version 5 at Q gives 2 * (15 + 18) + 2 * (16 + 18) = 134.
                total += group.count * (group.dataCodewords + blocks.ecCodewordsPerBlock());
            }
            EXPECT_EQ(total, version.TotalCodewords()) << number << " " << level->ordinal();
            EXPECT_EQ(blocks.TotalECCodewords(), blocks.ecCodewordsPerBlock() * blocks.NumBlocks());
        }
    }
}

TEST(Version, BlockStructuresOfTellingVersions) {
    struct Case {
        int32_t number;
        const TErrorCorrectionLevel* level;
        int32_t ecPerBlock;
        // Pairs of block count and data codewords per block, in table order; the shorter blocks
        // come first.
        std::vector<std::pair<int32_t, int32_t>> groups;
    };
    const Case cases[] = {
        {1, &TErrorCorrectionLevel::L(), 7, {{1, 19}}},
        {1, &TErrorCorrectionLevel::H(), 17, {{1, 9}}},
        {2, &TErrorCorrectionLevel::Q(), 22, {{1, 22}}},
        {5, &TErrorCorrectionLevel::Q(), 18, {{2, 15}, {2, 16}}},
        {7, &TErrorCorrectionLevel::L(), 20, {{2, 78}}},
        {7, &TErrorCorrectionLevel::Q(), 18, {{2, 14}, {4, 15}}},
        {7, &TErrorCorrectionLevel::H(), 26, {{4, 13}, {1, 14}}},
        {40, &TErrorCorrectionLevel::L(), 30, {{19, 118}, {6, 119}}},
        {40, &TErrorCorrectionLevel::M(), 28, {{18, 47}, {31, 48}}},
        {40, &TErrorCorrectionLevel::H(), 30, {{20, 15}, {61, 16}}},
    };
    for (const Case& c : cases) {
        const TVersion::TECBlocks& blocks =
            TVersion::getVersionForNumber(c.number).getECBlocksForLevel(*c.level);
        EXPECT_EQ(blocks.ecCodewordsPerBlock(), c.ecPerBlock) << c.number;
        ASSERT_EQ(blocks.getECBlocks().size(), c.groups.size()) << c.number;
        for (size_t g = 0; g < c.groups.size(); ++g) {
            EXPECT_EQ(blocks.getECBlocks()[g].count, c.groups[g].first) << c.number;
            EXPECT_EQ(blocks.getECBlocks()[g].dataCodewords, c.groups[g].second) << c.number;
        }
    }
    EXPECT_EQ(TVersion::getVersionForNumber(1).TotalCodewords(), 26);
    EXPECT_EQ(TVersion::getVersionForNumber(40).TotalCodewords(), 3706);
    EXPECT_TRUE(TVersion::getVersionForNumber(1).alignmentPatternCenters().empty());
    EXPECT_EQ(TVersion::getVersionForNumber(7).alignmentPatternCenters(), (std::vector<int32_t>{6, 22, 38}));
    EXPECT_EQ(TVersion::getVersionForNumber(40).alignmentPatternCenters(),
              (std::vector<int32_t>{6, 30, 58, 86, 114, 142, 170}));
}

TEST(Version, ProvisionalVersionForDimension) {
    // Zero stands for a null result. Sizes must have the form 4 * n + 17: 20 and 23 do not, while
    // 17 and 181 do but would be versions 0 and 41, so only a range check can turn them away.
    const std::pair<int32_t, int32_t> cases[] = {{21, 1}, {25, 2}, {45, 7},  {177, 40}, {17, 0},
                                                 {23, 0}, {20, 0}, {181, 0}, {0, 0}};
    for (const auto& [dimension, expected] : cases) {
        const TVersion* version = TVersion::getProvisionalVersionForDimension(dimension);
        if (expected == 0) {
            EXPECT_EQ(version, nullptr) << dimension;
        } else {
            ASSERT_NE(version, nullptr) << dimension;
            EXPECT_EQ(version->versionNumber(), expected) << dimension;
            EXPECT_EQ(version->DimensionForVersion(), dimension);
        }
    }
}

TEST(Version, NumberOutsideTheTableIsAnArgumentError) {
    for (int32_t bad : {0, 41, -7}) {
        try {
            // Unlike the dimension lookup, which returns null, a bad number throws, so reaching
            // the next line is already a failure.
            TVersion::getVersionForNumber(bad);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "version number needs to be between 1 and 40");
        }
    }
}

TEST(Version, VersionInformationWithBitErrors) {
    struct Case {
        int32_t bits;
        int32_t expected; // 0: none
    };
    // The upper six of the 18 bits hold the version, as in 0x07C94 >> 12 = 7 and 0x28C69 >> 12 =
    // 40. Codewords differ in at least 8 bits, so up to 3 errors leave one nearest codeword, while
    // 4 errors stay at least 4 away from the others and yield null. The all-zero word differs from
    // version 7's in eight bits.
    const Case cases[] = {
        {0x07C94, 7},           {0x07C94 ^ 0x00001, 7}, {0x07C94 ^ 0x20101, 7}, // 3 bits wrong
        {0x07C94 ^ 0x00007, 7}, {0x085BC, 8},           {0x28C69, 40},          {0x28C69 ^ 0x10810, 40},
        {0x07C94 ^ 0x0000F, 0}, // 4 bits wrong, no codeword within 3
        {0x00000, 0},           {0x3FFFF, 0},
    };
    for (const Case& c : cases) {
        const TVersion* version = TVersion::decodeVersionInformation(c.bits);
        if (c.expected == 0) {
            EXPECT_EQ(version, nullptr) << std::hex << c.bits;
        } else {
            ASSERT_NE(version, nullptr) << std::hex << c.bits;
            EXPECT_EQ(version->versionNumber(), c.expected) << std::hex << c.bits;
        }
    }
}

TEST(Version, FunctionPatternOfVersionsOneAndSeven) {
    const TBitMatrix v1 = TVersion::getVersionForNumber(1).buildFunctionPattern();
    // Of 21 * 21 = 441 modules 233 are reserved, which leaves 208 for the 26 codewords of version
    // 1.
    EXPECT_EQ(clearModules(v1), 208);
    EXPECT_TRUE(v1.getBit(8, 8));    // format information corner
    EXPECT_TRUE(v1.getBit(6, 12));   // vertical timing
    EXPECT_FALSE(v1.getBit(9, 9));   // first data module beside the finder
    EXPECT_FALSE(v1.getBit(20, 20)); // bottom-right corner is data

    const TBitMatrix v7 = TVersion::getVersionForNumber(7).buildFunctionPattern();
    // Version blocks: 3 wide, 6 tall at the top right; 6 wide, 3 tall at the bottom left.
    for (int32_t y = 0; y < 6; ++y) {
        // The columns run from 45 - 11 to 45 - 9, just left of the top-right finder's separator at
        // 37. Swapping x and y in the second check covers the bottom-left block, its mirror image.
        for (int32_t x = 34; x < 37; ++x) {
            EXPECT_TRUE(v7.getBit(x, y));
            EXPECT_TRUE(v7.getBit(y, x));
        }
    }
    EXPECT_FALSE(v7.getBit(33, 0));
    // Alignment pattern at (22, 22) but none over the finders' corners at (6, 38) / (38, 6).
    EXPECT_TRUE(v7.getBit(20, 20));
    EXPECT_TRUE(v7.getBit(24, 24));
    // The pattern is 5 by 5, so around (22, 22) it spans 20 to 24 and column 25 is free.
    EXPECT_FALSE(v7.getBit(25, 22));
    EXPECT_TRUE(v7.getBit(38, 38));
    // A pattern centred at (38, 6) would cover columns 36 to 40 and rows 4 to 8, so this clear
    // module shows that none was placed there; the next check is its mirror.
    EXPECT_FALSE(v7.getBit(36, 7));
    EXPECT_FALSE(v7.getBit(7, 36));
    // The pattern centred at (6, 22) is kept although it lies across the timing column.
    EXPECT_TRUE(v7.getBit(4, 22));
}

} // namespace
} // namespace pavonis::qrcode
