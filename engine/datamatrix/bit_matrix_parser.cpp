// ECC 200 module placement: data regions joined, then codewords read along
// the diagonal sweep with its four special corner shapes.
#include "engine/datamatrix/bit_matrix_parser.h"

#include <stdexcept>

namespace pavonis::datamatrix {

// A grid that cannot be a symbol is turned away before the two owned matrices are created, so
// rejection costs no storage. For an accepted grid, they start as 1 x 1 placeholders, and
// prepare() brings them to the size of the mapping matrix.
TBitMatrixParser::TBitMatrixParser(const TBitMatrix& BitMatrix) {
    const int32_t dimension = BitMatrix.Height();
    if (dimension < 8 || dimension > 144 || (dimension & 1) != 0) {
        return;
    }
    if (TVersion::getVersionForDimensions(BitMatrix.Height(), BitMatrix.Width()) == nullptr) {
        return;
    }
    FOwnedMapping.emplace(1);
    FOwnedRead.emplace(1);
    prepare(BitMatrix, *FOwnedMapping, *FOwnedRead);
}

// The caller lends the two matrices. After a successful prepare() the parser keeps pointers to
// them, so they must outlive it and stay untouched until the codewords are read.
TBitMatrixParser::TBitMatrixParser(const TBitMatrix& BitMatrix, TBitMatrix& mappingStorage,
                                   TBitMatrix& readStorage) {
    prepare(BitMatrix, mappingStorage, readStorage);
}

// Only the height is range-checked here; the width is judged by the version lookup. On either
// early return the two matrix pointers are not assigned, so readCodewords() must not be called. On
// success, mappingStorage holds the joined data modules and readStorage, of the same size, records
// which of them have been consumed.
void TBitMatrixParser::prepare(const TBitMatrix& BitMatrix, TBitMatrix& mappingStorage,
                               TBitMatrix& readStorage) {
    const int32_t dimension = BitMatrix.Height();
    if (dimension < 8 || dimension > 144 || (dimension & 1) != 0) {
        return;
    }
    // Must come before extractDataRegion(), which takes all its sizes from FVersion.
    FVersion = TVersion::getVersionForDimensions(BitMatrix.Height(), BitMatrix.Width());
    if (FVersion == nullptr) {
        return;
    }
    extractDataRegion(BitMatrix, mappingStorage);
    readStorage.reset(mappingStorage.Width(), mappingStorage.Height());
    mappingBitMatrix = &mappingStorage;
    readMappingMatrix = &readStorage;
}

TBitMatrix TBitMatrixParser::extractDataRegion(const TBitMatrix& BitMatrix) const {
    TBitMatrix result(1);
    extractDataRegion(BitMatrix, result);
    return result;
}

// Requires FVersion to be set. Copies the data modules without their borders into one continuous
// grid, the form the placement sweep works on.
void TBitMatrixParser::extractDataRegion(const TBitMatrix& BitMatrix, TBitMatrix& result) const {
    const int32_t symbolSizeRows = FVersion->symbolSizeRows();
    const int32_t symbolSizeColumns = FVersion->symbolSizeColumns();
    if (BitMatrix.Height() != symbolSizeRows) {
        throw std::invalid_argument("Dimension of bitMarix must match the version size");
    }
    const int32_t dataRegionSizeRows = FVersion->dataRegionSizeRows();
    const int32_t dataRegionSizeColumns = FVersion->dataRegionSizeColumns();
    // The division drops the border modules: a 32 x 32 symbol with 14 x 14 regions gives 32 / 14 =
    // 2 regions each way, and so a 28 x 28 mapping matrix. In that symbol the first data row of
    // the second region is read from row 1 * 16 + 1 = 17 and written to row 14.
    const int32_t numDataRegionsRow = symbolSizeRows / dataRegionSizeRows;
    const int32_t numDataRegionsColumn = symbolSizeColumns / dataRegionSizeColumns;
    result.reset(numDataRegionsColumn * dataRegionSizeColumns, numDataRegionsRow * dataRegionSizeRows);
    for (int32_t dataRegionRow = 0; dataRegionRow < numDataRegionsRow; ++dataRegionRow) {
        const int32_t dataRegionRowOffset = dataRegionRow * dataRegionSizeRows;
        for (int32_t dataRegionColumn = 0; dataRegionColumn < numDataRegionsColumn; ++dataRegionColumn) {
            const int32_t dataRegionColumnOffset = dataRegionColumn * dataRegionSizeColumns;
            for (int32_t i = 0; i < dataRegionSizeRows; ++i) {
                // Each region sits inside a one-module border of finder and timing pattern.
                const int32_t readRowOffset = dataRegionRow * (dataRegionSizeRows + 2) + 1 + i;
                const int32_t writeRowOffset = dataRegionRowOffset + i;
                for (int32_t j = 0; j < dataRegionSizeColumns; ++j) {
                    const int32_t readColumnOffset = dataRegionColumn * (dataRegionSizeColumns + 2) + 1 + j;
                    // Light modules are skipped, so the result depends on reset() having left
                    // every bit clear.
                    if (BitMatrix.getBit(readColumnOffset, readRowOffset)) {
                        result.setBit(dataRegionColumnOffset + j, writeRowOffset, true);
                    }
                }
            }
        }
    }
}

// Reads one module, wrapping positions that fall off the top or left edge
// onto the opposite edge as the placement rules require.
bool TBitMatrixParser::readModule(int32_t row, int32_t column, int32_t numRows, int32_t numColumns) {
    // The row goes first because its column shift can push the column below zero, which the second
    // test then handles. With 10 rows and columns, (-1, 5) becomes row 9 and column 5 + 4 - 6 = 3.
    if (row < 0) {
        row += numRows;
        column += 4 - ((numRows + 4) & 0x07);
    }
    if (column < 0) {
        column += numColumns;
        row += 4 - ((numColumns + 4) & 0x07);
    }
    // Marks the position after wrapping, so the sweep sees the module that was really consumed.
    readMappingMatrix->setBit(column, row, true);
    return mappingBitMatrix->getBit(column, row);
}

// The regular L-shaped character whose bit 0 lies at (row, column):
//   . 7 6      rows row-2 .. row, columns column-2 .. column
//   5 4 3
//   2 1 0
uint8_t TBitMatrixParser::readUtah(int32_t row, int32_t column, int32_t numRows, int32_t numColumns) {
    // Listed from bit 7 down to bit 0, since each later module shifts the earlier ones left.
    static constexpr int32_t offsets[8][2] = {{-2, -2}, {-2, -1}, {-1, -2}, {-1, -1},
                                              {-1, 0},  {0, -2},  {0, -1},  {0, 0}};
    uint32_t currentByte = 0;
    for (const auto& offset : offsets) {
        currentByte <<= 1;
        if (readModule(row + offset[0], column + offset[1], numRows, numColumns)) {
            currentByte |= 1;
        }
    }
    return static_cast<uint8_t>(currentByte);
}

// A corner character: eight (row, column) positions, bit 7 first, where a
// negative coordinate counts from the far edge (-1 is the last row/column).
uint8_t TBitMatrixParser::readCorner(const int32_t (&modules)[8][2], int32_t numRows, int32_t numColumns) {
    uint32_t currentByte = 0;
    for (const auto& module : modules) {
        // Resolved before readModule() is called, because a negative value there would also
        // trigger the sideways wrap shift, which corner shapes do not use.
        const int32_t row = module[0] < 0 ? numRows + module[0] : module[0];
        const int32_t column = module[1] < 0 ? numColumns + module[1] : module[1];
        currentByte <<= 1;
        if (readModule(row, column, numRows, numColumns)) {
            currentByte |= 1;
        }
    }
    return static_cast<uint8_t>(currentByte);
}

std::optional<std::vector<uint8_t>> TBitMatrixParser::readCodewords() {
    std::vector<uint8_t> result;
    if (!readCodewords(result)) {
        return std::nullopt;
    }
    return result;
}

// Walks the grid in placement order and emits one codeword per shape. The read marks are not
// cleared here, so a second call on the same prepared matrices finds modules already taken and
// comes up short. On false, result still has the full length but its contents are not a valid
// codeword sequence.
bool TBitMatrixParser::readCodewords(std::vector<uint8_t>& result) {
    static constexpr int32_t corner1[8][2] = {{-1, 0}, {-1, 1}, {-1, 2}, {0, -2},
                                              {0, -1}, {1, -1}, {2, -1}, {3, -1}};
    static constexpr int32_t corner2[8][2] = {{-3, 0}, {-2, 0}, {-1, 0}, {0, -4},
                                              {0, -3}, {0, -2}, {0, -1}, {1, -1}};
    static constexpr int32_t corner3[8][2] = {{-1, 0}, {-1, -1}, {0, -3}, {0, -2},
                                              {0, -1}, {1, -3},  {1, -2}, {1, -1}};
    static constexpr int32_t corner4[8][2] = {{-3, 0}, {-2, 0}, {-1, 0}, {0, -2},
                                              {0, -1}, {1, -1}, {2, -1}, {3, -1}};

    const int32_t totalCodewords = FVersion->TotalCodewords();
    result.assign(static_cast<size_t>(totalCodewords), 0);
    int32_t resultOffset = 0;
    const auto emit = [&](uint8_t codeword) {
        // More characters than the version holds would overrun the buffer;
        // count them and let the final check reject the grid.
        if (resultOffset < totalCodewords) {
            result[static_cast<size_t>(resultOffset)] = codeword;
        }
        ++resultOffset;
    };

    // On an 8 x 8 mapping matrix the first upward sweep reads (4, 0), (2, 2) and (0, 4), then
    // leaves at (-2, 6). The turn moves to (-1, 9), and the downward sweep reads (1, 7), (3, 5),
    // (5, 3) and (7, 1).
    int32_t row = 4;
    int32_t column = 0;
    const int32_t numRows = mappingBitMatrix->Height();
    const int32_t numColumns = mappingBitMatrix->Width();
    bool corner1Read = false;
    bool corner2Read = false;
    bool corner3Read = false;
    bool corner4Read = false;

    // Runs until both coordinates are past the grid, as a sweep may start outside on one side and
    // still cross it.
    while (row < numRows || column < numColumns) {
        // Each corner shape is tied to one sweep position and read at most once. Corners 2 and 4
        // share a position but exclude each other: a column count that leaves 4 modulo 8 is
        // divisible by 4. The step after a corner continues the upward diagonal.
        if (row == numRows && column == 0 && !corner1Read) {
            emit(readCorner(corner1, numRows, numColumns));
            row -= 2;
            column += 2;
            corner1Read = true;
        } else if (row == numRows - 2 && column == 0 && (numColumns & 0x03) != 0 && !corner2Read) {
            emit(readCorner(corner2, numRows, numColumns));
            row -= 2;
            column += 2;
            corner2Read = true;
        } else if (row == numRows + 4 && column == 2 && (numColumns & 0x07) == 0 && !corner3Read) {
            emit(readCorner(corner3, numRows, numColumns));
            row -= 2;
            column += 2;
            corner3Read = true;
        } else if (row == numRows - 2 && column == 0 && (numColumns & 0x07) == 4 && !corner4Read) {
            emit(readCorner(corner4, numRows, numColumns));
            row -= 2;
            column += 2;
            corner4Read = true;
        } else {
            // Sweep diagonally up and to the right.
            while (row >= 0 && column < numColumns) {
                // The bounds tests precede getBit(), since the sweep also passes through positions
                // outside the grid. A module already taken by a corner or wrapped shape starts no
                // new character.
                if (row < numRows && column >= 0 && !readMappingMatrix->getBit(column, row)) {
                    emit(readUtah(row, column, numRows, numColumns));
                }
                row -= 2;
                column += 2;
            }
            row += 1;
            column += 3;
            // Then diagonally down and to the left.
            while (row < numRows && column >= 0) {
                if (row >= 0 && column < numColumns && !readMappingMatrix->getBit(column, row)) {
                    emit(readUtah(row, column, numRows, numColumns));
                }
                row += 2;
                column -= 2;
            }
            row += 3;
            column += 1;
        }
    }
    // Too few characters fail as well as too many. Leftover modules do not matter: a 10 x 10
    // mapping matrix has 100 modules, but its 12 codewords use 96.
    return resultOffset == totalCodewords;
}

} // namespace pavonis::datamatrix
