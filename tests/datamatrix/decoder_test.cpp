#include "engine/datamatrix/bit_matrix_parser.h"
#include "engine/datamatrix/data_block.h"
#include "engine/datamatrix/decoder.h"
#include "engine/datamatrix/version.h"
#include "zint_symbol_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace pavonis::datamatrix {
namespace {

using testing::encodeDataMatrix;
using testing::toBitMatrix;

std::u16string latin1(const std::string& bytes) {
    std::u16string text;
    for (const char c : bytes) {
        // The step through uint8_t prevents sign extension where char is signed. Byte 0xE9 would
        // otherwise become 0xFFE9 instead of 0x00E9.
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    }
    return text;
}

TEST(DataMatrixVersion, TableMatchesTheSymbolAttributes) {
    struct TRow {
        int32_t version, rows, columns, regionRows, regionColumns, ecPerBlock, blocks, total;
    };
    const TRow rows[] = {
        {1, 10, 10, 8, 8, 5, 1, 8},           {10, 32, 32, 14, 14, 36, 1, 98},
        {15, 52, 52, 24, 24, 42, 2, 288},     {22, 120, 120, 18, 18, 68, 6, 1458},
        {24, 144, 144, 22, 22, 62, 10, 2178}, {25, 8, 18, 6, 16, 7, 1, 12},
        {26, 8, 32, 6, 14, 11, 1, 21},        {30, 16, 48, 14, 22, 28, 1, 77},
    };
    for (const TRow& row : rows) {
        const TVersion* version = TVersion::getVersionForDimensions(row.rows, row.columns);
        ASSERT_NE(version, nullptr) << row.version;
        EXPECT_EQ(version->versionNumber(), row.version);
        EXPECT_EQ(version->dataRegionSizeRows(), row.regionRows);
        EXPECT_EQ(version->dataRegionSizeColumns(), row.regionColumns);
        EXPECT_EQ(version->ecBlocks().ECCodewords(), row.ecPerBlock);
        int32_t blocks = 0;
        // Blocks of one symbol can differ in length and are listed in groups, so the counts must
        // be summed. The 144x144 symbol has 8 + 2 = 10.
        for (const TVersion::TECB& group : version->ecBlocks().ECBBlocksValue()) {
            blocks += group.Count();
        }
        EXPECT_EQ(blocks, row.blocks) << row.version;
        EXPECT_EQ(version->TotalCodewords(), row.total) << row.version;
    }
    // The lookup takes rows first and does not try the transposed shape: 12 by 26 exists, 26 by 12
    // does not. An even square such as 30 by 30 is refused too when the table has no entry for it.
    EXPECT_EQ(TVersion::getVersionForDimensions(12, 26)->versionNumber(), 27);
    EXPECT_EQ(TVersion::getVersionForDimensions(26, 12), nullptr);
    EXPECT_EQ(TVersion::getVersionForDimensions(11, 11), nullptr);
    EXPECT_EQ(TVersion::getVersionForDimensions(30, 30), nullptr);
}

// zint's size option n is our version n; every size must place, de-interleave,
// correct and decode its own symbol. Covers all four corner shapes.
TEST(DataMatrixDecoder, DecodesEverySymbolSize) {
    TDataMatrixDecoder decoder;
    for (int32_t size = 1; size <= 30; ++size) {
        const std::string text = "Pv" + std::to_string(size); // fits the 3 data codewords of 10x10
        const TBitMatrix bits = toBitMatrix(encodeDataMatrix(text, size));
        // Versions count from 1 and the table from 0.
        const TVersion& version = TVersion::versions()[static_cast<size_t>(size - 1)];
        ASSERT_EQ(bits.Height(), version.symbolSizeRows()) << size;
        ASSERT_EQ(bits.Width(), version.symbolSizeColumns()) << size;

        TBitMatrixParser parser(bits);
        // Compares addresses, so the parser must hand out the table's own entry and not an equal
        // copy.
        ASSERT_EQ(parser.Version(), &version);
        const auto codewords = parser.readCodewords();
        ASSERT_TRUE(codewords.has_value()) << size;
        EXPECT_EQ(static_cast<int32_t>(codewords->size()), version.TotalCodewords());

        const std::unique_ptr<TDecoderResult> result = decoder.decode(bits);
        ASSERT_NE(result, nullptr) << size;
        EXPECT_EQ(result->Text, latin1(text)) << size;
    }
}

// The 10x10 symbol holds 3 data codewords; its first character sits at
// mapping (row 4, column 0) and wraps around the left edge.
TEST(DataMatrixDecoder, ReadsTheSmallestSymbolInPlacementOrder) {
    const TBitMatrix bits = toBitMatrix(encodeDataMatrix("12AB", 1)); // digit pair, A, B
    TBitMatrixParser parser(bits);
    const auto codewords = parser.readCodewords();
    ASSERT_TRUE(codewords.has_value());
    // Three data codewords plus five for error correction. The check stops the test before the
    // indexing below can run past the end.
    ASSERT_EQ(codewords->size(), 8u);
    EXPECT_EQ((*codewords)[0], 130 + 12);
    EXPECT_EQ((*codewords)[1], 'A' + 1);
    EXPECT_EQ((*codewords)[2], 'B' + 1);
}

TEST(DataMatrixDecoder, DeinterleavesTheLargestSymbol) {
    const TVersion& version = *TVersion::getVersionForDimensions(144, 144);
    std::vector<uint8_t> raw(static_cast<size_t>(version.TotalCodewords()));
    for (size_t k = 0; k < raw.size(); ++k) {
        // Each value is its own index modulo 256, so a byte found in a block tells which raw
        // position it came from.
        raw[k] = static_cast<uint8_t>(k);
    }
    const std::vector<TDataBlock> blocks = TDataBlock::getDataBlocks(raw, version);
    ASSERT_EQ(blocks.size(), 10u);
    for (size_t j = 0; j < blocks.size(); ++j) {
        // The data adds up to 8 * 156 + 2 * 155 = 1558 codewords. Each block then carries 62 for
        // error correction, which makes 218 or 217 in all.
        EXPECT_EQ(blocks[j].numDataCodewords(), j < 8 ? 156 : 155);
        EXPECT_EQ(blocks[j].codewords().size(), j < 8 ? 218u : 217u);
        EXPECT_EQ(blocks[j].codewords()[0], static_cast<uint8_t>(j)); // first pass is round robin
    }
    // Byte 155 exists only in the eight longer blocks: raw 1550 ... 1557.
    EXPECT_EQ(blocks[7].codewords()[155], static_cast<uint8_t>(1557));
    // Error correction starts at raw 1558 with block 8, at its byte 155.
    EXPECT_EQ(blocks[8].codewords()[155], static_cast<uint8_t>(1558));
    EXPECT_EQ(blocks[9].codewords()[155], static_cast<uint8_t>(1559));
    // After block 9 the turn returns to block 0, whose error correction begins one byte later
    // because it has 156 data bytes. Raw 1560 is stored as 1560 - 1536 = 24.
    EXPECT_EQ(blocks[0].codewords()[156], static_cast<uint8_t>(1560));
    // Ten codewords do not match the 2178 of this version, and that mismatch is reported by an
    // exception, not by an empty list.
    EXPECT_THROW(TDataBlock::getDataBlocks(std::vector<uint8_t>(10), version), std::invalid_argument);
}

TEST(DataMatrixDecoder, DeinterleavesIntoAKeptBlockListAsIntoANewOne) {
    // One list through versions with 10, 1, 2 and again 10 blocks: the
    // entries in use match a new split, the ones past them are left alone.
    std::vector<TDataBlock> kept;
    for (const int32_t dimension : {144, 10, 52, 144, 12}) {
        const TVersion& version = *TVersion::getVersionForDimensions(dimension, dimension);
        std::vector<uint8_t> raw(static_cast<size_t>(version.TotalCodewords()));
        for (size_t k = 0; k < raw.size(); ++k) {
            raw[k] = static_cast<uint8_t>(k * 7 + static_cast<size_t>(dimension));
        }
        const std::vector<TDataBlock> fresh = TDataBlock::getDataBlocks(raw, version);
        const size_t count = TDataBlock::getDataBlocks(raw, version, kept);
        ASSERT_EQ(count, fresh.size()) << dimension;
        EXPECT_EQ(kept.size(), 10u) << dimension;
        for (size_t j = 0; j < count; ++j) {
            EXPECT_EQ(kept[j].numDataCodewords(), fresh[j].numDataCodewords()) << dimension << " block " << j;
            EXPECT_EQ(kept[j].codewords(), fresh[j].codewords()) << dimension << " block " << j;
        }
    }
}

TEST(DataMatrixDecoder, CorrectsDamagedModulesAndRejectsTooMany) {
    // 24x24: 36 data and 24 error-correction codewords, up to 12 errors.
    const std::string text = "Correction in one block of a 24 by 24 symbol";
    // The text has 44 characters for 36 data codewords, so plain ASCII encodation cannot hold it
    // and the packed schemes are decoded here as well.
    TBitMatrix bits = toBitMatrix(encodeDataMatrix(text, 8));
    TDataMatrixDecoder decoder;
    // Ten modules on one diagonal of the data region hit at most ten codewords.
    for (int32_t i = 2; i < 22; i += 2) {
        bits.flip(i, i);
    }
    std::unique_ptr<TDecoderResult> result = decoder.decode(bits);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text, latin1(text));
    // Wreck every other row of the data region: far beyond correction.
    for (int32_t y = 1; y < 23; y += 2) {
        for (int32_t x = 1; x < 23; ++x) {
            // Only odd rows are touched, while the earlier flips lie on even ones, so none of that
            // damage is undone. The finder and timing border stays intact, which leaves the data
            // itself as the reason for failure.
            bits.flip(x, y);
        }
    }
    EXPECT_EQ(decoder.decode(bits), nullptr);
}

TEST(DataMatrixDecoder, RejectsGridsOfNoSymbolSize) {
    TDataMatrixDecoder decoder;
    // Pairs are width then height, the reverse of the version lookup. The sizes include one below
    // the smallest symbol, 10, and one above the largest, 144.
    for (const auto& [width, height] : {std::pair{11, 11}, {26, 12}, {6, 6}, {146, 146}, {30, 30}}) {
        EXPECT_EQ(decoder.decode(TBitMatrix(width, height)), nullptr) << width << "x" << height;
    }
}

TEST(DataMatrixDecoder, DecodesBooleanGrids) {
    const testing::TModuleGrid grid = encodeDataMatrix("Bool grid");
    TDataMatrixDecoder decoder;
    // Uses the overload that takes rows of booleans directly. With no size option given, zint
    // chooses the symbol size.
    const std::unique_ptr<TDecoderResult> result = decoder.decode(grid);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text, u"Bool grid");
}

} // namespace
} // namespace pavonis::datamatrix
