// TBitArray: a packed row of bits, the black-and-white row a linear reader scans.
//
// Bit i lives in word i / 32 at bit position i % 32 (least significant bit
// first); a set bit is a black pixel. Rows are shared (std::shared_ptr) and
// often handed back and forth between a matrix, a binarizer and a reader, which
// then reuse them instead of allocating a new row per scan line.
//
//   auto row = pavonis::TBitArrayHelpers::CreateBitArray(640);
//   row->setRange(10, 20);                // bits 10..19 set
//   int32_t start = row->getNextSet(0);   // 10
//   int32_t end = row->getNextUnset(start); // 20
//
// Indices are not checked (except where a message is documented): callers keep
// them inside 0 .. Size() - 1.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pavonis {

class TBitArray {
public:
    // An empty row: size 0, one zero word.
    TBitArray();
    // size clear bits; std::invalid_argument "size must be at least 1." when size < 1.
    explicit TBitArray(int32_t size);
    // Makes this a row of `size` clear bits, keeping the storage it already
    // has (no allocation when it is large enough). Same check as the
    // constructor; a refused size leaves the row as it was.
    void reset(int32_t size);

    // True when bit i is set.
    bool getBit(int32_t i) const {
        return ((static_cast<uint32_t>(FBits[wordIndex(i)]) >> (i & 31)) & 1u) != 0;
    }
    // Sets bit i when value is true, clears it otherwise.
    void setBit(int32_t i, bool value);
    // The word array itself (not a copy); Size() bits, (Size() + 31) / 32 words, one word when empty.
    std::vector<int32_t>& Bits() { return FBits; }
    const std::vector<int32_t>& Bits() const { return FBits; }
    // Number of bits.
    int32_t Size() const { return FSize; }
    // (Size() + 7) / 8.
    int32_t SizeInBytes() const { return (FSize + 7) / 8; }
    // Index of the first set bit at or after from; Size() when there is none or from >= Size().
    int32_t getNextSet(int32_t from) const { return nextWithFlip(from, 0u); }
    // Index of the first clear bit at or after from; Size() when there is none or from >= Size().
    int32_t getNextUnset(int32_t from) const { return nextWithFlip(from, 0xFFFFFFFFu); }
    // Replaces the whole word i / 32 with newBits (i is a bit index, normally a multiple of 32).
    void setBulk(int32_t i, int32_t newBits) { FBits[wordIndex(i)] = newBits; }
    // Sets bits start .. ending - 1. std::invalid_argument "Start is greater than end" when ending < start.
    void setRange(int32_t start, int32_t ending);
    // Stores bit at index Size() and grows the row by one.
    void appendBit(bool bit);
    // Reverses the order of the Size() bits in place: bit 0 becomes bit Size() - 1.
    void Reverse();
    // Clears every bit.
    void clear();
    // True when every bit in start .. ending - 1 equals value; true for an empty
    // range and whenever ending < start.
    bool isRange(int32_t start, int32_t ending, bool value) const;

private:
    static size_t wordIndex(int32_t bit) { return static_cast<size_t>(bit / 32); }

    // The first bit at or after from whose value differs from the bits of
    // flip (0: the next set bit, all ones: the next clear bit), a word at a time.
    int32_t nextWithFlip(int32_t from, uint32_t flip) const {
        if (from >= FSize) {
            return FSize;
        }
        const size_t words = FBits.size();
        size_t index = wordIndex(from);
        // Only the bits at from % 32 and above count in the first word.
        uint32_t current = (static_cast<uint32_t>(FBits[index]) ^ flip) & (0xFFFFFFFFu << (from & 31));
        while (current == 0) {
            if (++index == words) {
                return FSize;
            }
            current = static_cast<uint32_t>(FBits[index]) ^ flip;
        }
        const int32_t result = static_cast<int32_t>(index) * 32 + std::countr_zero(current);
        return std::min(result, FSize);
    }

    std::vector<int32_t> FBits;
    int32_t FSize = 0;
};

// Factory functions for bit rows.
class TBitArrayHelpers {
public:
    // An empty row (size 0).
    static std::shared_ptr<TBitArray> CreateBitArray();
    // A row of Size clear bits; std::invalid_argument "size must be at least 1." when Size < 1.
    static std::shared_ptr<TBitArray> CreateBitArray(int32_t Size);
};

} // namespace pavonis
