// TBitMatrix: word-packed bit grid. Searches skip whole zero words; rows move
// between matrix and bit row one word at a time.
#include "engine/common/bit_matrix.h"

#include "engine/common/errors.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace pavonis {
namespace {

// Shifting, masking and bit counting need the unsigned form: std::countr_zero and std::countl_zero
// accept only unsigned types, and a right shift of a negative signed word would drag copies of the
// sign bit in.
uint32_t asWord(int32_t value) {
    return static_cast<uint32_t>(value);
}
// Keeps the bit pattern, so a word with bit 31 set is simply stored as a negative number.
int32_t asStored(uint32_t value) {
    return static_cast<int32_t>(value);
}

// Index of the highest set bit of a non-zero word.
int32_t highestBit(uint32_t word) {
    // The word must not be zero: 32 leading zeros would give -1. For 0x14 there are 27 leading
    // zeros, so the result is bit 4.
    return 31 - std::countl_zero(word);
}

} // namespace

TBitMatrix::TBitMatrix(int32_t width, int32_t height) {
    reset(width, height);
}

void TBitMatrix::reset(int32_t width, int32_t height) {
    // Checked before any field changes, so a refused size leaves an existing matrix as it was.
    if (width < 1 || height < 1) {
        throw std::invalid_argument("Both dimensions must be greater than 0");
    }
    FWidth = width;
    FHeight = height;
    // Rounds up to whole words, so each row starts on a word boundary: width 33 takes 2 words and
    // leaves 31 spare bits.
    FRowSize = (width + 31) / 32;
    FBits.assign(static_cast<size_t>(FRowSize) * static_cast<size_t>(height), 0);
}

TBitMatrix::TBitMatrix(int32_t dimension) : TBitMatrix(dimension, dimension) {}

void TBitMatrix::setBit(int32_t x, int32_t y, bool value) {
    int32_t& word = FBits[static_cast<size_t>(y * FRowSize + x / 32)];
    const uint32_t mask = 1u << (x & 31);
    word = asStored(value ? (asWord(word) | mask) : (asWord(word) & ~mask));
}

void TBitMatrix::flip(int32_t x, int32_t y) {
    int32_t& word = FBits[static_cast<size_t>(y * FRowSize + x / 32)];
    word = asStored(asWord(word) ^ (1u << (x & 31)));
}

void TBitMatrix::clear() {
    std::fill(FBits.begin(), FBits.end(), 0);
}

void TBitMatrix::setRegion(int32_t left, int32_t top, int32_t width, int32_t height) {
    if (top < 0 || left < 0) {
        throw std::invalid_argument("Left and top must be non-negative");
    }
    if (height < 1 || width < 1) {
        throw std::invalid_argument("Height and width must be at least 1");
    }
    // 64-bit sums keep a huge width or height from wrapping past the bounds check. Once it has
    // passed, the 32-bit sums below cannot overflow.
    const int64_t right = static_cast<int64_t>(left) + width;
    const int64_t bottom = static_cast<int64_t>(top) + height;
    if (bottom > FHeight || right > FWidth) {
        throw std::invalid_argument("The region must fit inside the matrix");
    }
    const int32_t last = left + width - 1;
    const int32_t firstWord = left / 32;
    const int32_t lastWord = last / 32;
    for (int32_t y = top; y < top + height; ++y) {
        int32_t* row = FBits.data() + static_cast<size_t>(y) * static_cast<size_t>(FRowSize);
        for (int32_t w = firstWord; w <= lastWord; ++w) {
            // Only the outer words are masked partially; those between get all 32 bits. With left
            // 30 and width 5, last is 34: word 0 gets bits 30 to 31 (mask 0xC0000000) and word 1
            // gets bits 0 to 2 (mask 0x7).
            const int32_t firstBit = w > firstWord ? 0 : left & 31;
            const int32_t lastBit = w < lastWord ? 31 : last & 31;
            const uint32_t mask = (0xFFFFFFFFu >> (31 - lastBit)) & (0xFFFFFFFFu << firstBit);
            row[w] = asStored(asWord(row[w]) | mask);
        }
    }
}

std::shared_ptr<TBitArray> TBitMatrix::getRow(int32_t y, std::shared_ptr<TBitArray> row) const {
    // The row passed in may be replaced, so callers must go on with the returned pointer. A reused
    // longer row keeps its own Size(), and clearing it wipes the words beyond this matrix's row,
    // which the copy does not reach.
    if (row && row->Size() >= FWidth) {
        row->clear();
    } else {
        row = TBitArrayHelpers::CreateBitArray(FWidth);
    }
    // Whole words, as setBulk would store them one by one.
    const std::span<const int32_t> words = RowWords(y);
    // Cannot overrun: a row of at least FWidth bits has at least FRowSize words.
    std::copy(words.begin(), words.end(), row->Bits().begin());
    return row;
}

void TBitMatrix::setRow(int32_t y, const TBitArray& row) {
    const std::vector<int32_t>& words = row.Bits();
    // A row shorter than the matrix fills only the words it has.
    const size_t count = std::min(static_cast<size_t>(FRowSize), words.size());
    // Words the row lacks keep their old content in the matrix, and surplus words of a longer row
    // are ignored. For a matrix 70 wide (3 words), a 40-bit row replaces the first 2.
    std::copy_n(words.begin(), count, FBits.begin() + static_cast<ptrdiff_t>(y) * FRowSize);
}

void TBitMatrix::Rotate180() {
    // The buffers must be exactly FWidth bits long, because Reverse mirrors around Size(); a
    // longer row would put the pixels in the wrong columns. Being long enough, both are reused by
    // getRow on each pass.
    std::shared_ptr<TBitArray> topRow = TBitArrayHelpers::CreateBitArray(FWidth);
    std::shared_ptr<TBitArray> bottomRow = TBitArrayHelpers::CreateBitArray(FWidth);
    // Reversing both rows of each mirrored pair and swapping them turns the
    // grid by half a turn; the middle row of an odd height is its own partner.
    for (int32_t i = 0; i < (FHeight + 1) / 2; ++i) {
        // Both rows are copied out before either is written back, otherwise the first setRow would
        // destroy its partner. With height 5, i = 2 pairs with itself and the same reversed row is
        // written twice.
        topRow = getRow(i, topRow);
        bottomRow = getRow(FHeight - 1 - i, bottomRow);
        topRow->Reverse();
        bottomRow->Reverse();
        setRow(i, *bottomRow);
        setRow(FHeight - 1 - i, *topRow);
    }
}

std::vector<int32_t> TBitMatrix::getTopLeftOnBit() const {
    const auto found = std::find_if(FBits.begin(), FBits.end(), [](int32_t w) { return w != 0; });
    if (found == FBits.end()) {
        return {};
    }
    // The word index splits into row and column: with 2 words per row, k = 5 is row 2, second
    // word, so x starts at 32 and the lowest set bit is added.
    const int32_t k = static_cast<int32_t>(found - FBits.begin());
    const int32_t y = k / FRowSize;
    const int32_t x = (k % FRowSize) * 32 + std::countr_zero(asWord(*found));
    return {x, y};
}

std::vector<int32_t> TBitMatrix::getBottomRightOnBit() const {
    const auto found = std::find_if(FBits.rbegin(), FBits.rend(), [](int32_t w) { return w != 0; });
    if (found == FBits.rend()) {
        return {};
    }
    // The distance from a reverse iterator to rend() counts the words up to and including the
    // found one, hence the minus 1: a hit in the last of 6 words gives 6 - 1 = 5.
    const int32_t k = static_cast<int32_t>(FBits.rend() - found) - 1;
    const int32_t y = k / FRowSize;
    const int32_t x = (k % FRowSize) * 32 + highestBit(asWord(*found));
    return {x, y};
}

std::vector<int32_t> TBitMatrix::getEnclosingRectangle() const {
    // Start values lie outside the grid on the opposite sides, so the first set bit replaces them,
    // and with no set bit the differences stay negative and give the empty result.
    int32_t left = FWidth;
    int32_t top = FHeight;
    int32_t right = -1;
    int32_t bottom = -1;
    for (int32_t y = 0; y < FHeight; ++y) {
        for (int32_t j = 0; j < FRowSize; ++j) {
            const uint32_t word = asWord(FBits[static_cast<size_t>(y * FRowSize + j)]);
            if (word == 0) {
                continue;
            }
            bottom = std::max(bottom, y);
            top = std::min(top, y);
            // A word that starts at or right of the current left edge cannot move it, so the bit
            // count is skipped; the check for the right edge mirrors this.
            if (32 * j < left) {
                left = std::min(left, 32 * j + std::countr_zero(word));
            }
            if (32 * j + 31 > right) {
                right = std::max(right, 32 * j + highestBit(word));
            }
        }
    }
    if (right - left < 0 || bottom - top < 0) {
        return {};
    }
    // The last two values are distances between the outer set bits, not pixel counts: bits at (3,
    // 1) and (40, 2) give [3, 1, 37, 1], a span of 38 columns and 2 rows.
    return {left, top, right - left, bottom - top};
}

std::unique_ptr<TBitMatrix> TBitMatrix::Clone() const {
    return std::make_unique<TBitMatrix>(*this);
}

bool TBitMatrix::Equals(const TBitMatrix& other) const {
    return FWidth == other.FWidth && FHeight == other.FHeight && FRowSize == other.FRowSize &&
           FBits == other.FBits;
}

int32_t TBitMatrix::GetHashCode() const {
    // Unsigned arithmetic wraps exactly like the 32-bit signed hash.
    uint32_t h = 31u * (992u * asWord(FWidth) + asWord(FHeight)) + asWord(FRowSize);
    for (const int32_t word : FBits) {
        // The multiplication makes the result depend on word order, so the same words in different
        // rows normally hash differently.
        h = 31u * h + asWord(word);
    }
    return asStored(h);
}

std::u16string TBitMatrix::ToString() const {
    std::u16string text;
    // Each line takes FWidth characters plus two for the line ending, so the text never
    // reallocates while it grows.
    text.reserve(static_cast<size_t>(FHeight) * static_cast<size_t>(FWidth + 2));
    for (int32_t y = 0; y < FHeight; ++y) {
        for (int32_t x = 0; x < FWidth; ++x) {
            text.push_back(getBit(x, y) ? u'*' : u'.');
        }
        text.append(u"\r\n");
    }
    return text;
}

TBitmap TBitMatrix::ToBitmap() const {
    throw NotImplementedError("Converting to bitmap is not implemented yet!");
}

TBitmap TBitMatrix::ToBitmap(int32_t, int32_t) const {
    throw NotImplementedError("Converting to bitmap is not implemented yet!");
}

} // namespace pavonis
