// The word-packed bit row. Every scan works a 32-bit word at a time: a run of
// equal pixels costs one comparison per 32 pixels.
#include "engine/common/bit_array.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace pavonis {
namespace {

// Words are kept as signed integers (the stored type of the row) and handled
// as unsigned ones for shifting and masking.
uint32_t asWord(int32_t value) {
    return static_cast<uint32_t>(value);
}
int32_t asStored(uint32_t value) {
    return static_cast<int32_t>(value);
}

// Bits first .. last (both 0..31, first <= last) of a word.
uint32_t bitsBetween(int32_t first, int32_t last) {
    return (0xFFFFFFFFu >> (31 - last)) & (0xFFFFFFFFu << first);
}

// Reverses the 32 bits of a word: swap neighbours, pairs, nibbles, bytes, halves.
uint32_t reverseWord(uint32_t v) {
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

} // namespace

TBitArray::TBitArray() : FBits(1, 0), FSize(0) {}

TBitArray::TBitArray(int32_t size) {
    reset(size);
}

void TBitArray::reset(int32_t size) {
    if (size < 1) {
        throw std::invalid_argument("size must be at least 1.");
    }
    FSize = size;
    FBits.assign(static_cast<size_t>((size + 31) / 32), 0);
}

void TBitArray::setBit(int32_t i, bool value) {
    const uint32_t mask = 1u << (i & 31);
    int32_t& word = FBits[wordIndex(i)];
    word = asStored(value ? (asWord(word) | mask) : (asWord(word) & ~mask));
}

void TBitArray::setRange(int32_t start, int32_t ending) {
    if (ending < start) {
        throw std::invalid_argument("Start is greater than end");
    }
    if (ending == start) {
        return;
    }
    const int32_t last = ending - 1;
    const int32_t firstWord = start / 32;
    const int32_t lastWord = last / 32;
    for (int32_t i = firstWord; i <= lastWord; ++i) {
        const int32_t firstBit = i > firstWord ? 0 : start & 31;
        const int32_t lastBit = i < lastWord ? 31 : last & 31;
        int32_t& word = FBits[static_cast<size_t>(i)];
        word = asStored(asWord(word) | bitsBetween(firstBit, lastBit));
    }
}

bool TBitArray::isRange(int32_t start, int32_t ending, bool value) const {
    if (ending <= start) {
        return true;
    }
    const int32_t last = ending - 1;
    const int32_t firstWord = start / 32;
    const int32_t lastWord = last / 32;
    for (int32_t i = firstWord; i <= lastWord; ++i) {
        const int32_t firstBit = i > firstWord ? 0 : start & 31;
        const int32_t lastBit = i < lastWord ? 31 : last & 31;
        const uint32_t mask = bitsBetween(firstBit, lastBit);
        if ((asWord(FBits[static_cast<size_t>(i)]) & mask) != (value ? mask : 0u)) {
            return false;
        }
    }
    return true;
}

void TBitArray::appendBit(bool bit) {
    if (static_cast<int64_t>(FSize) + 1 > 32 * static_cast<int64_t>(FBits.size())) {
        FBits.resize(static_cast<size_t>((FSize + 1 + 31) / 32), 0);
    }
    if (bit) {
        setBit(FSize, true);
    }
    ++FSize;
}

void TBitArray::Reverse() {
    if (FSize == 0) {
        // No bits to move; the one spare word ends up clear, as the general
        // shift would leave it.
        std::fill(FBits.begin(), FBits.end(), 0);
        return;
    }
    const int32_t count = (FSize - 1) / 32; // index of the last word in use
    // Reverse the word order and the bits of each word, in place.
    for (int32_t i = 0, j = count; i <= j; ++i, --j) {
        const uint32_t low = reverseWord(asWord(FBits[static_cast<size_t>(i)]));
        const uint32_t high = reverseWord(asWord(FBits[static_cast<size_t>(j)]));
        FBits[static_cast<size_t>(i)] = asStored(high);
        FBits[static_cast<size_t>(j)] = asStored(low);
    }
    std::fill(FBits.begin() + count + 1, FBits.end(), 0);
    // The reversed bits now end at the top of word `count`; when the size is
    // not a multiple of 32 they start `shift` bits too high, so slide the whole
    // row down by `shift` bits.
    const int32_t shift = (count + 1) * 32 - FSize;
    if (shift != 0) {
        const uint32_t mask = (1u << (32 - shift)) - 1u;
        uint32_t current = (asWord(FBits[0]) >> shift) & mask;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t next = asWord(FBits[static_cast<size_t>(i + 1)]);
            FBits[static_cast<size_t>(i)] = asStored(current | (next << (32 - shift)));
            current = (next >> shift) & mask;
        }
        FBits[static_cast<size_t>(count)] = asStored(current);
    }
}

void TBitArray::clear() {
    std::fill(FBits.begin(), FBits.end(), 0);
}

std::shared_ptr<TBitArray> TBitArrayHelpers::CreateBitArray() {
    return std::make_shared<TBitArray>();
}

std::shared_ptr<TBitArray> TBitArrayHelpers::CreateBitArray(int32_t Size) {
    return std::make_shared<TBitArray>(Size);
}

} // namespace pavonis
