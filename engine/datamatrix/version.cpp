// The ECC 200 symbol attribute table.
#include "engine/datamatrix/version.h"

#include <utility>

namespace pavonis::datamatrix {

// Holds the symbol sizes as one shared constant table and finds the entry for given dimensions.
// Each entry is built by the constructor, which stores the sizes and derives the total codeword
// count from the block groups, so the table lists no totals that could disagree with its blocks. A
// lookup scans that table and hands out a pointer into it.
TVersion::TVersion(int32_t versionNumber, int32_t symbolSizeRows, int32_t symbolSizeColumns,
                   int32_t dataRegionSizeRows, int32_t dataRegionSizeColumns, TECBlocks ecBlocks)
    : FDataRegionSizeColumns(dataRegionSizeColumns), FDataRegionSizeRows(dataRegionSizeRows),
      FEcBlocks(std::move(ecBlocks)), FSymbolSizeColumns(symbolSizeColumns), FSymbolSizeRows(symbolSizeRows),
      FTotalCodewords(0), FVersionNumber(versionNumber) {
    // Read from the member, because the ecBlocks parameter has already been moved from.
    const int32_t ecCodewords = FEcBlocks.ECCodewords();
    for (const TECB& ecBlock : FEcBlocks.ECBBlocksValue()) {
        // Data plus error correction over all blocks of the group: 144x144 gives 8 * (156 + 62) +
        // 2 * (155 + 62) = 2178.
        FTotalCodewords += ecBlock.Count() * (ecBlock.dataCodewords() + ecCodewords);
    }
}

// Symbol sizes include a two-module border per data region: 32 rows with 14-row regions means 32 /
// (14 + 2) = 2 regions down. A new row must keep this division exact.
const std::vector<TVersion>& TVersion::versions() {
    // rows, columns, data region rows, data region columns,
    // error-correction codewords per block, block groups (count x data codewords)
    static const std::vector<TVersion> table{
        {1, 10, 10, 8, 8, TECBlocks(5, TECB(1, 3))},
        {2, 12, 12, 10, 10, TECBlocks(7, TECB(1, 5))},
        {3, 14, 14, 12, 12, TECBlocks(10, TECB(1, 8))},
        {4, 16, 16, 14, 14, TECBlocks(12, TECB(1, 12))},
        {5, 18, 18, 16, 16, TECBlocks(14, TECB(1, 18))},
        {6, 20, 20, 18, 18, TECBlocks(18, TECB(1, 22))},
        {7, 22, 22, 20, 20, TECBlocks(20, TECB(1, 30))},
        {8, 24, 24, 22, 22, TECBlocks(24, TECB(1, 36))},
        {9, 26, 26, 24, 24, TECBlocks(28, TECB(1, 44))},
        {10, 32, 32, 14, 14, TECBlocks(36, TECB(1, 62))},
        {11, 36, 36, 16, 16, TECBlocks(42, TECB(1, 86))},
        {12, 40, 40, 18, 18, TECBlocks(48, TECB(1, 114))},
        {13, 44, 44, 20, 20, TECBlocks(56, TECB(1, 144))},
        {14, 48, 48, 22, 22, TECBlocks(68, TECB(1, 174))},
        {15, 52, 52, 24, 24, TECBlocks(42, TECB(2, 102))},
        {16, 64, 64, 14, 14, TECBlocks(56, TECB(2, 140))},
        {17, 72, 72, 16, 16, TECBlocks(36, TECB(4, 92))},
        {18, 80, 80, 18, 18, TECBlocks(48, TECB(4, 114))},
        {19, 88, 88, 20, 20, TECBlocks(56, TECB(4, 144))},
        {20, 96, 96, 22, 22, TECBlocks(68, TECB(4, 174))},
        {21, 104, 104, 24, 24, TECBlocks(56, TECB(6, 136))},
        {22, 120, 120, 18, 18, TECBlocks(68, TECB(6, 175))},
        {23, 132, 132, 20, 20, TECBlocks(62, TECB(8, 163))},
        {24, 144, 144, 22, 22, TECBlocks(62, TECB(8, 156), TECB(2, 155))},
        {25, 8, 18, 6, 16, TECBlocks(7, TECB(1, 5))},
        {26, 8, 32, 6, 14, TECBlocks(11, TECB(1, 10))},
        {27, 12, 26, 10, 24, TECBlocks(14, TECB(1, 16))},
        {28, 12, 36, 10, 16, TECBlocks(18, TECB(1, 22))},
        {29, 16, 36, 14, 16, TECBlocks(24, TECB(1, 32))},
        {30, 16, 48, 14, 22, TECBlocks(28, TECB(1, 49))},
    };
    return table;
}

const TVersion* TVersion::getVersionForDimensions(int32_t numRows, int32_t numColumns) {
    // Only a shortcut: every size in the table is even, so the scan would reject odd values too.
    if ((numRows & 1) != 0 || (numColumns & 1) != 0) {
        return nullptr;
    }
    for (const TVersion& version : versions()) {
        // Orientation counts: 8 rows by 18 columns matches version 25, 18 by 8 matches nothing.
        if (version.FSymbolSizeRows == numRows && version.FSymbolSizeColumns == numColumns) {
            // The loop variable must stay a reference; the address of a copy would dangle after
            // return.
            return &version;
        }
    }
    return nullptr;
}

} // namespace pavonis::datamatrix
