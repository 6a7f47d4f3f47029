// IBitArray: a packed row of bits, the black-and-white row a linear reader scans.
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

#include <cstdint>
#include <memory>
#include <vector>

namespace pavonis {

class IBitArray {
public:
    virtual ~IBitArray() = default;

    // True when bit i is set.
    virtual bool GetBit(int32_t i) const = 0;
    // Sets bit i when value is true, clears it otherwise.
    virtual void SetBit(int32_t i, bool value) = 0;
    // The word array itself (not a copy); Size() bits, (Size() + 31) / 32 words, one word when empty.
    virtual std::vector<int32_t>& Bits() = 0;
    virtual const std::vector<int32_t>& Bits() const = 0;
    // Number of bits.
    virtual int32_t Size() const = 0;
    // (Size() + 7) / 8.
    virtual int32_t SizeInBytes() const = 0;
    // Index of the first set bit at or after from; Size() when there is none or from >= Size().
    virtual int32_t getNextSet(int32_t from) const = 0;
    // Index of the first clear bit at or after from; Size() when there is none or from >= Size().
    virtual int32_t getNextUnset(int32_t from) const = 0;
    // Replaces the whole word i / 32 with newBits (i is a bit index, normally a multiple of 32).
    virtual void setBulk(int32_t i, int32_t newBits) = 0;
    // Sets bits start .. ending - 1. std::invalid_argument "Start is greater than end" when ending < start.
    virtual void setRange(int32_t start, int32_t ending) = 0;
    // Stores bit at index Size() and grows the row by one.
    virtual void appendBit(bool bit) = 0;
    // Reverses the order of the Size() bits in place: bit 0 becomes bit Size() - 1.
    virtual void Reverse() = 0;
    // Clears every bit.
    virtual void clear() = 0;
    // True when every bit in start .. ending - 1 equals value; true for an empty
    // range and whenever ending < start.
    virtual bool isRange(int32_t start, int32_t ending, bool value) const = 0;
};

// The word-packed implementation of IBitArray.
class TBitArrayImplementation final : public IBitArray {
public:
    // An empty row: size 0, one zero word.
    TBitArrayImplementation();
    // size clear bits; std::invalid_argument "size must be at least 1." when size < 1.
    explicit TBitArrayImplementation(int32_t size);

    bool GetBit(int32_t i) const override;
    void SetBit(int32_t i, bool value) override;
    std::vector<int32_t>& Bits() override { return Fbits; }
    const std::vector<int32_t>& Bits() const override { return Fbits; }
    int32_t Size() const override { return Fsize; }
    int32_t SizeInBytes() const override { return (Fsize + 7) / 8; }
    int32_t getNextSet(int32_t from) const override;
    int32_t getNextUnset(int32_t from) const override;
    void setBulk(int32_t i, int32_t newBits) override;
    void setRange(int32_t start, int32_t ending) override;
    void appendBit(bool bit) override;
    void Reverse() override;
    void clear() override;
    bool isRange(int32_t start, int32_t ending, bool value) const override;

private:
    std::vector<int32_t> Fbits;
    int32_t Fsize = 0;
};

// Factory functions for bit rows.
class TBitArrayHelpers {
public:
    // An empty row (size 0).
    static std::shared_ptr<IBitArray> CreateBitArray();
    // A row of Size clear bits; std::invalid_argument "size must be at least 1." when Size < 1.
    static std::shared_ptr<IBitArray> CreateBitArray(int32_t Size);
};

} // namespace pavonis
