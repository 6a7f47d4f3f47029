// The 30 ECC 200 Data Matrix symbol sizes: 24 square (10x10 ... 144x144) and
// 6 rectangular (8x18 ... 16x48), each with its data-region size and its
// Reed-Solomon block structure.
//
// The table is built once, on first use, and is read-only afterwards; the
// pointers handed out stay valid for the life of the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pavonis::datamatrix {

class TVersion {
public:
    // One group of equal error-correction blocks.
    class TECB {
    public:
        TECB(int32_t count, int32_t dataCodewords) : FCount(count), FDataCodewords(dataCodewords) {}
        int32_t Count() const { return FCount; }
        int32_t dataCodewords() const { return FDataCodewords; }

    private:
        int32_t FCount;
        int32_t FDataCodewords;
    };

    // The block structure: one or two groups, every block with the same
    // number of error-correction codewords.
    class TECBlocks {
    public:
        TECBlocks(int32_t ecCodewords, TECB ecBlocks) : _ecBlocksValue{ecBlocks}, _ecCodewords(ecCodewords) {}
        TECBlocks(int32_t ecCodewords, TECB ecBlocks1, TECB ecBlocks2)
            : _ecBlocksValue{ecBlocks1, ecBlocks2}, _ecCodewords(ecCodewords) {}
        const std::vector<TECB>& ECBBlocksValue() const { return _ecBlocksValue; }
        int32_t ECCodewords() const { return _ecCodewords; }

    private:
        std::vector<TECB> _ecBlocksValue;
        int32_t _ecCodewords;
    };

    TVersion(int32_t versionNumber, int32_t symbolSizeRows, int32_t symbolSizeColumns,
             int32_t dataRegionSizeRows, int32_t dataRegionSizeColumns, TECBlocks ecBlocks);

    int32_t dataRegionSizeColumns() const { return FDataRegionSizeColumns; }
    int32_t dataRegionSizeRows() const { return FDataRegionSizeRows; }
    const TECBlocks& ecBlocks() const { return FEcBlocks; }
    int32_t symbolSizeColumns() const { return FSymbolSizeColumns; }
    int32_t symbolSizeRows() const { return FSymbolSizeRows; }
    int32_t TotalCodewords() const { return FTotalCodewords; }
    int32_t versionNumber() const { return FVersionNumber; }

    // The version with exactly these symbol rows and columns; nullptr when an
    // argument is odd or no size matches.
    static const TVersion* getVersionForDimensions(int32_t numRows, int32_t numColumns);

    // All 30 versions, in version-number order.
    static const std::vector<TVersion>& versions();

    std::string ToString() const { return std::to_string(FVersionNumber); }

private:
    int32_t FDataRegionSizeColumns;
    int32_t FDataRegionSizeRows;
    TECBlocks FEcBlocks;
    int32_t FSymbolSizeColumns;
    int32_t FSymbolSizeRows;
    int32_t FTotalCodewords;
    int32_t FVersionNumber;
};

} // namespace pavonis::datamatrix
