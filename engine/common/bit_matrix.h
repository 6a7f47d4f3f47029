// TBitMatrix: a two-dimensional grid of bits, the binarized frame and the
// module grid of a two-dimensional symbol.
//
// Bit (x, y) (x the column from the left, y the row from the top) lives in word
// y * rowSize() + x / 32 at bit position x % 32; rowSize() = (width + 31) / 32
// and the word array always holds exactly height * rowSize() words. A set bit
// is a black pixel or a dark module.
//
//   pavonis::TBitMatrix grid(21, 21);
//   grid.setRegion(0, 0, 7, 7);             // a 7 x 7 black square
//   bool dark = grid.getBit(3, 3);          // true
//   auto row = grid.getRow(3, nullptr);     // row 3 as a bit row
//
// Only getBit checks its indices; every other operation expects x, y inside the
// matrix. Argument errors are std::invalid_argument with the messages below.
#pragma once

#include "engine/common/bit_array.h"
#include "engine/common/bitmap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pavonis {

class TBitMatrix {
public:
    // A width x height matrix of clear bits. std::invalid_argument
    // "Both dimensions must be greater than 0" unless both are at least 1.
    TBitMatrix(int32_t width, int32_t height);
    // A square dimension x dimension matrix, same check.
    explicit TBitMatrix(int32_t dimension);

    // Makes this a width x height matrix of clear bits, keeping the storage
    // it already has (no allocation when it is large enough). Same check as
    // the constructor.
    void reset(int32_t width, int32_t height);

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    // Words per row: (width + 31) / 32.
    int32_t rowSize() const { return FRowSize; }
    // The words, row after row (not a copy).
    const std::vector<int32_t>& Bits() const { return FBits; }
    // The rowSize() words of row y (0 <= y < Height()), for word-wise readers and writers.
    std::span<int32_t> RowWords(int32_t y) {
        return {FBits.data() + static_cast<size_t>(y) * static_cast<size_t>(FRowSize),
                static_cast<size_t>(FRowSize)};
    }
    std::span<const int32_t> RowWords(int32_t y) const {
        return {FBits.data() + static_cast<size_t>(y) * static_cast<size_t>(FRowSize),
                static_cast<size_t>(FRowSize)};
    }

    // True when bit (x, y) is set. A position whose word index falls outside
    // the storage reads as false. An x between width and rowSize * 32 - 1 reads
    // the spare bits at the end of the row; a larger x reads into the next row.
    // Inline: detectors call it for every pixel they walk.
    bool getBit(int32_t x, int32_t y) const {
        // 64-bit so that far-away coordinates cannot wrap back into the storage.
        const int64_t offset = static_cast<int64_t>(y) * FRowSize + x / 32;
        if (offset < 0 || offset >= static_cast<int64_t>(FBits.size())) {
            return false;
        }
        return ((static_cast<uint32_t>(FBits[static_cast<size_t>(offset)]) >> (x & 31)) & 1u) != 0;
    }
    // Sets (value true) or clears bit (x, y).
    void setBit(int32_t x, int32_t y, bool value = true);
    // Inverts bit (x, y).
    void flip(int32_t x, int32_t y);
    // Clears every bit.
    void clear();
    // Sets every bit of the rectangle. Errors, in this order:
    // "Left and top must be non-negative", "Height and width must be at least 1",
    // "The region must fit inside the matrix".
    void setRegion(int32_t left, int32_t top, int32_t width, int32_t height);
    // Row y as a bit row: `row` itself (cleared first) when it is given and at
    // least Width() bits long, otherwise a new row of exactly Width() bits.
    std::shared_ptr<TBitArray> getRow(int32_t y, std::shared_ptr<TBitArray> row) const;
    // Copies rowSize() words of row's word array into row y.
    void setRow(int32_t y, const TBitArray& row);
    // Rotates the matrix by half a turn in place.
    void Rotate180();

    // [x, y] of the first set bit in storage order (topmost row, leftmost bit); empty when none.
    std::vector<int32_t> getTopLeftOnBit() const;
    // [x, y] of the last set bit in storage order (bottom row, rightmost bit); empty when none.
    std::vector<int32_t> getBottomRightOnBit() const;
    // [left, top, right - left, bottom - top] spanned by the set bits
    // (a single set bit gives [x, y, 0, 0]); empty when no bit is set.
    std::vector<int32_t> getEnclosingRectangle() const;

    // A new matrix with the same size and a copy of the words.
    std::unique_ptr<TBitMatrix> Clone() const;
    // Same width, height, row size and words.
    bool Equals(const TBitMatrix& other) const;
    bool operator==(const TBitMatrix& other) const { return Equals(other); }
    // h = 31 * (992 * width + height) + rowSize, then h = 31 * h + word for
    // every word (32-bit wrapping arithmetic).
    int32_t GetHashCode() const;
    // One line per row: "*" for a set bit, "." for a clear one, each line ending in "\r\n".
    std::u16string ToString() const;
    // Not provided: throw NotImplementedError "Converting to bitmap is not implemented yet!".
    TBitmap ToBitmap() const;
    TBitmap ToBitmap(int32_t width, int32_t height) const;

private:
    std::vector<int32_t> FBits;
    int32_t FHeight = 0;
    int32_t FRowSize = 0;
    int32_t FWidth = 0;
};

} // namespace pavonis
