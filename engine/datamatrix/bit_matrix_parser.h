// Reads the codewords of a sampled Data Matrix grid.
//
// The grid is the whole symbol, one bit per module (set = dark), finder and
// timing patterns included. Construction picks the version from the grid's
// size and joins the data regions into one mapping matrix; readCodewords then
// walks the ECC 200 placement order over it. A grid of no known size leaves
// Version() nullptr and readCodewords must not be called.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/datamatrix/version.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pavonis::datamatrix {

class TBitMatrixParser {
public:
    explicit TBitMatrixParser(const TBitMatrix& BitMatrix);
    // The same with the caller's two matrices as working storage (resized
    // here, their storage kept), borrowed for the parser's lifetime: a decoder
    // that parses grid after grid allocates no matrices for it.
    TBitMatrixParser(const TBitMatrix& BitMatrix, TBitMatrix& mappingStorage, TBitMatrix& readStorage);
    TBitMatrixParser(const TBitMatrixParser&) = delete;
    TBitMatrixParser& operator=(const TBitMatrixParser&) = delete;

    const TVersion* Version() const { return FVersion; }

    // The version's TotalCodewords() codewords in placement order, or nullopt
    // when the placement does not yield exactly that many.
    std::optional<std::vector<uint8_t>> readCodewords();
    // The same into `codewords` (its storage kept); false for nullopt.
    bool readCodewords(std::vector<uint8_t>& codewords);

    // The data regions of the grid joined without their alignment patterns.
    // Throws std::invalid_argument when the grid's height is not the version's.
    TBitMatrix extractDataRegion(const TBitMatrix& BitMatrix) const;
    // The same into `result` (reset to the joined size, its storage kept).
    void extractDataRegion(const TBitMatrix& BitMatrix, TBitMatrix& result) const;

private:
    bool readModule(int32_t row, int32_t column, int32_t numRows, int32_t numColumns);
    uint8_t readUtah(int32_t row, int32_t column, int32_t numRows, int32_t numColumns);
    uint8_t readCorner(const int32_t (&modules)[8][2], int32_t numRows, int32_t numColumns);
    void prepare(const TBitMatrix& BitMatrix, TBitMatrix& mappingStorage, TBitMatrix& readStorage);

    std::optional<TBitMatrix> FOwnedMapping;
    std::optional<TBitMatrix> FOwnedRead;
    TBitMatrix* mappingBitMatrix = nullptr;  // FOwnedMapping's or the caller's
    TBitMatrix* readMappingMatrix = nullptr; // FOwnedRead's or the caller's
    const TVersion* FVersion = nullptr;
};

} // namespace pavonis::datamatrix
