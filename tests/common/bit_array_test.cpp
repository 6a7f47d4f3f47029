// Bit rows: construction, searches, ranges, growth and reversal, checked on
// the documented examples and against a plain std::vector<bool> model.
#include "engine/common/bit_array.h"

#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace pavonis {
namespace {

// Tests bit rows in two ways: tables of worked cases with known answers, and random rows compared
// with a plain bool vector. rowWithBits builds the small fixed rows. randomRow fills a row and its
// model from the same coin throws, and bitsOf reads a row back through getBit so the two can be
// compared whole. The random tests start from fixed seeds, so a failing pattern comes back on the
// next run. Throughout, a search that finds nothing must answer with the row's size.
std::shared_ptr<TBitArray> rowWithBits(int32_t size, const std::vector<int32_t>& setBits) {
    auto row = TBitArrayHelpers::CreateBitArray(size);
    for (const int32_t i : setBits) {
        row->setBit(i, true);
    }
    return row;
}

std::vector<bool> bitsOf(const TBitArray& row) {
    std::vector<bool> bits;
    for (int32_t i = 0; i < row.Size(); ++i) {
        bits.push_back(row.getBit(i));
    }
    return bits;
}

// A row and its model filled with a random pattern of the given density.
struct TModelRow {
    std::shared_ptr<TBitArray> row;
    std::vector<bool> model;
};

// Each throw goes to both the row and the model, and setBit is called for clear bits too, so the
// two agree bit for bit before the tested call.
TModelRow randomRow(int32_t size, std::mt19937& random, double density) {
    std::bernoulli_distribution coin(density);
    TModelRow result{TBitArrayHelpers::CreateBitArray(size), {}};
    for (int32_t i = 0; i < size; ++i) {
        const bool bit = coin(random);
        result.model.push_back(bit);
        result.row->setBit(i, bit);
    }
    return result;
}

TEST(BitArray, CreationSizesAndWords) {
    const auto empty = TBitArrayHelpers::CreateBitArray();
    EXPECT_EQ(empty->Size(), 0);
    // A row without bits still owns one clear word, so the word count is not simply the size
    // rounded up here.
    EXPECT_EQ(empty->Bits(), std::vector<int32_t>{0});
    EXPECT_EQ(empty->getNextSet(0), 0);

    struct TCase {
        int32_t size, words, bytes;
    };
    // Words round up to 32 bits and bytes to 8: size 33 needs (33 + 31) / 32 = 2 words but only
    // (33 + 7) / 8 = 5 bytes.
    for (const TCase c :
         {TCase{1, 1, 1}, TCase{32, 1, 4}, TCase{33, 2, 5}, TCase{40, 2, 5}, TCase{65, 3, 9}}) {
        const auto row = TBitArrayHelpers::CreateBitArray(c.size);
        EXPECT_EQ(row->Size(), c.size);
        EXPECT_EQ(row->Bits(), std::vector<int32_t>(static_cast<size_t>(c.words), 0)) << c.size;
        EXPECT_EQ(row->SizeInBytes(), c.bytes) << c.size;
    }
    // An explicit size of 0 is refused, although the call without an argument gives a row of size
    // 0.
    for (const int32_t bad : {0, -1}) {
        try {
            TBitArrayHelpers::CreateBitArray(bad);
            FAIL() << "no error for size " << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "size must be at least 1.");
        }
    }
}

TEST(BitArray, ResetGivesAClearRowOfTheNewSizeInTheStorageItHas) {
    // 1280 bits are 40 words and no later size is larger, so every reset fits the first allocation
    // and the data pointer must not move.
    TBitArray row(1280);
    const int32_t* storage = row.Bits().data();
    // Widths of a frame, its turned and scaled forms: every bit set before
    // the reset, none may survive it, and the searches end at the new size.
    for (const int32_t size : {720, 640, 1280, 33, 1, 1279}) {
        // Growing again from 640 to 1280 takes words 20 to 39 back into use. They held set bits
        // earlier, so this shows that a reset clears them too.
        row.setRange(0, row.Size());
        row.reset(size);
        EXPECT_EQ(row.Size(), size);
        EXPECT_EQ(row.Bits().size(), static_cast<size_t>((size + 31) / 32));
        EXPECT_EQ(row.getNextSet(0), size) << size;
        EXPECT_EQ(row.getNextUnset(0), 0) << size;
        EXPECT_EQ(row.Bits().data(), storage) << size;
    }
    EXPECT_THROW(row.reset(0), std::invalid_argument);
    // The refused reset leaves the row at 1279, the last size of the loop.
    EXPECT_EQ(row.Size(), 1279);
}

TEST(BitArray, NextSetAndUnsetInFortyBitRow) {
    const auto row = rowWithBits(40, {3, 35});
    struct TCase {
        int32_t from, nextSet, nextUnset;
    };
    // Bits 3 and 35 lie in different words, so the search from 4 has to cross bit 32 to find 35.
    // After 35 nothing is set and the answer is 40, also for a start far beyond the end such as
    // 100.
    for (const TCase c :
         {TCase{0, 3, 0}, TCase{3, 3, 4}, TCase{4, 35, 4}, TCase{32, 35, 32}, TCase{35, 35, 36},
          TCase{36, 40, 36}, TCase{39, 40, 39}, TCase{40, 40, 40}, TCase{100, 40, 40}}) {
        EXPECT_EQ(row->getNextSet(c.from), c.nextSet) << c.from;
        EXPECT_EQ(row->getNextUnset(c.from), c.nextUnset) << c.from;
    }
}

TEST(BitArray, NextUnsetOfFullRowIsSizeDespiteSpareBits) {
    // The clear spare bits after bit 39 must not count as unset pixels.
    auto row = TBitArrayHelpers::CreateBitArray(40);
    row->setRange(0, 40);
    EXPECT_EQ(row->getNextUnset(0), 40);
    // Starting at 33 begins the search inside the last word, the one that holds the spare bits.
    EXPECT_EQ(row->getNextUnset(33), 40);
}

TEST(BitArray, SearchesAgreeWithModel) {
    std::mt19937 random(7);
    for (const int32_t size : {1, 31, 32, 33, 64, 95, 200}) {
        // Sparse rows give long searches for a set bit, dense rows long searches for a clear one,
        // and 0.5 gives short runs.
        for (const double density : {0.02, 0.5, 0.98}) {
            const TModelRow r = randomRow(size, random, density);
            // The start runs up to and including size, where both model loops stop at once and
            // expect size itself.
            for (int32_t from = 0; from <= size; ++from) {
                int32_t set = from;
                while (set < size && !r.model[static_cast<size_t>(set)]) {
                    ++set;
                }
                int32_t unset = from;
                while (unset < size && r.model[static_cast<size_t>(unset)]) {
                    ++unset;
                }
                ASSERT_EQ(r.row->getNextSet(from), set) << size << " from " << from;
                ASSERT_EQ(r.row->getNextUnset(from), unset) << size << " from " << from;
            }
        }
    }
}

TEST(BitArray, SetRangeAcrossWordsAndErrors) {
    struct TCase {
        int32_t size, start, ending;
    };
    // The end is exclusive. 5..5 sets nothing, 30..34 crosses one word boundary, and 31..97 takes
    // the last bit of word 0, all of words 1 and 2, and the first bit of word 3.
    for (const TCase c :
         {TCase{40, 5, 5}, TCase{40, 30, 34}, TCase{64, 0, 64}, TCase{100, 31, 97}, TCase{33, 32, 33}}) {
        auto row = TBitArrayHelpers::CreateBitArray(c.size);
        row->setRange(c.start, c.ending);
        for (int32_t i = 0; i < c.size; ++i) {
            EXPECT_EQ(row->getBit(i), i >= c.start && i < c.ending)
                << c.start << ".." << c.ending << " bit " << i;
        }
    }
    auto row = TBitArrayHelpers::CreateBitArray(40);
    try {
        row->setRange(6, 5);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Start is greater than end");
    }
}

TEST(BitArray, IsRange) {
    const auto row = rowWithBits(70, {30, 31, 32, 33, 64});
    struct TCase {
        int32_t start, ending;
        bool value, expected;
    };
    // An empty range counts as a match, and so does one whose end is below its start (10..5),
    // which setRange refuses. 30..35 fails because bit 34 is clear, and 34..65 fails because bit
    // 64 is set.
    for (const TCase c : {TCase{0, 0, true, true}, TCase{10, 5, true, true}, TCase{30, 34, true, true},
                          TCase{29, 34, true, false}, TCase{30, 35, true, false}, TCase{0, 30, false, true},
                          TCase{34, 64, false, true}, TCase{34, 65, false, false}, TCase{64, 65, true, true},
                          TCase{0, 70, false, false}}) {
        EXPECT_EQ(row->isRange(c.start, c.ending, c.value), c.expected)
            << c.start << ".." << c.ending << " " << c.value;
    }
}

TEST(BitArray, ReverseMatchesModel) {
    const auto single = rowWithBits(40, {0});
    single->Reverse();
    // Bit i moves to size - 1 - i, so bit 0 lands on 39 and not on 63, the last bit of the two
    // words.
    EXPECT_EQ(single->getNextSet(0), 39);
    EXPECT_EQ(single->getNextSet(40 - 1 + 1), 40);

    std::mt19937 random(11);
    for (const int32_t size : {1, 2, 31, 32, 33, 63, 64, 65, 100, 640}) {
        TModelRow r = randomRow(size, random, 0.5);
        r.row->Reverse();
        const std::vector<bool> expected(r.model.rbegin(), r.model.rend());
        EXPECT_EQ(bitsOf(*r.row), expected) << size;
        // Nothing may leak into the spare bits after the last one.
        EXPECT_EQ(r.row->getNextSet(size - 1 + 1), size);
        // With a multiple of 32 there are no spare bits, and a shift by 0 would return the whole
        // word. For size 33 the shift by 1 leaves just the spare bits. The unsigned cast keeps a
        // set top bit from being copied down by the shift.
        if (size % 32 != 0) {
            const uint32_t last = static_cast<uint32_t>(r.row->Bits().back());
            EXPECT_EQ(last >> (size % 32), 0u) << size;
        }
    }
}

TEST(BitArray, AppendBitGrowsWordByWord) {
    auto row = TBitArrayHelpers::CreateBitArray();
    std::vector<bool> model;
    for (int32_t i = 0; i < 70; ++i) {
        const bool bit = (i % 3 == 0) || i == 69;
        row->appendBit(bit);
        model.push_back(bit);
        ASSERT_EQ(row->Size(), i + 1);
        // The word count may grow only when the last word is full: 32 bits still take one word,
        // and the 33rd adds the second.
        ASSERT_EQ(static_cast<int32_t>(row->Bits().size()), (i + 1 + 31) / 32) << i;
    }
    EXPECT_EQ(bitsOf(*row), model);

    // A row created with a size ends exactly at a word boundary here, so the append needs a new
    // word and must keep bit 31.
    auto sized = rowWithBits(32, {31});
    sized->appendBit(true);
    EXPECT_EQ(sized->Size(), 33);
    EXPECT_TRUE(sized->getBit(31));
    EXPECT_TRUE(sized->getBit(32));
}

TEST(BitArray, WordsAreSharedAndWrittenWhole) {
    auto row = TBitArrayHelpers::CreateBitArray(64);
    // The first argument is a bit position, so 32 addresses word 1. The value has its lowest and
    // highest bits set, which are bits 32 and 63 of the row.
    row->setBulk(32, static_cast<int32_t>(0x80000001u));
    EXPECT_TRUE(row->getBit(32));
    EXPECT_TRUE(row->getBit(63));
    EXPECT_EQ(row->getNextSet(33), 63);
    row->Bits()[0] = 4; // the word array is the row's own storage
    EXPECT_TRUE(row->getBit(2));
    row->setBit(2, false);
    EXPECT_FALSE(row->getBit(2));
    // Clearing keeps the size, so the search afterwards runs to 64.
    row->clear();
    EXPECT_EQ(row->getNextSet(0), 64);
}

} // namespace
} // namespace pavonis
