// Bit matrices: sizes and errors, bounds of getBit, regions, rows, the
// searches for set bits, rotation, equality, hash and text form.
#include "engine/common/bit_matrix.h"
#include "engine/common/errors.h"

#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace pavonis {
namespace {

// Tests the bit matrix, whose rows are padded to whole 32-bit words in one shared array, so many
// sizes sit on or beside a word edge. matrixWithBits builds a matrix from x, y pairs, both as
// input and as the expected result. invalidArgumentOf turns a refused call into its message, which
// the tests compare as text. Results are checked against such hand-built matrices, fixed tables or
// a rule worked out for each pixel.
TBitMatrix matrixWithBits(int32_t width, int32_t height,
                          const std::vector<std::pair<int32_t, int32_t>>& bits) {
    TBitMatrix matrix(width, height);
    for (const auto& [x, y] : bits) {
        matrix.setBit(x, y, true);
    }
    return matrix;
}

// Returns a text that matches none of the expected messages when nothing is thrown, so a missing
// error shows up as a failed comparison. An exception of another type passes through and fails the
// test.
template <typename F>
std::string invalidArgumentOf(F&& f) {
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(BitMatrix, DimensionsAndErrors) {
    const TBitMatrix m(33, 2);
    EXPECT_EQ(m.Width(), 33);
    EXPECT_EQ(m.Height(), 2);
    EXPECT_EQ(m.rowSize(), 2);
    // 33 columns need two words, so two rows take four. The 31 bits left over in each row are
    // spare.
    EXPECT_EQ(m.Bits().size(), 4u);
    const TBitMatrix square(5);
    EXPECT_EQ(square.Width(), 5);
    EXPECT_EQ(square.Height(), 5);

    const std::string message = "Both dimensions must be greater than 0";
    EXPECT_EQ(invalidArgumentOf([] { TBitMatrix(0, 1); }), message);
    EXPECT_EQ(invalidArgumentOf([] { TBitMatrix(1, 0); }), message);
    EXPECT_EQ(invalidArgumentOf([] { TBitMatrix(-3, 4); }), message);
    EXPECT_EQ(invalidArgumentOf([] { TBitMatrix(0); }), message);
}

TEST(BitMatrix, ResetGivesAClearMatrixOfTheNewSizeInTheStorageItHas) {
    TBitMatrix m(100, 40);
    // 100 x 40 takes 4 * 40 = 160 words, which is the space the later sizes are measured against.
    const int32_t* storage = m.Bits().data();
    // Each size in turn, every bit set before the reset: none may survive.
    const struct {
        int32_t width, height, rowSize;
    } sizes[] = {{33, 2, 2}, {5, 5, 1}, {64, 3, 2}, {1, 1, 1}, {100, 40, 4}, {96, 41, 3}};
    for (const auto& size : sizes) {
        // Fills the matrix at its current size, so that bits left over from one shape would show
        // up at other places in the next.
        m.setRegion(0, 0, m.Width(), m.Height());
        m.reset(size.width, size.height);
        EXPECT_EQ(m.Width(), size.width);
        EXPECT_EQ(m.Height(), size.height);
        EXPECT_EQ(m.rowSize(), size.rowSize);
        EXPECT_EQ(m.Bits().size(), static_cast<size_t>(size.rowSize * size.height));
        EXPECT_EQ(m, TBitMatrix(size.width, size.height)) << size.width << "x" << size.height;
        // The pointer must stay the same only while the new size fits into the first 160 words. 96
        // x 41 has more rows but needs just 3 * 41 = 123 words, so it counts as fitting.
        if (size.rowSize * size.height <= 4 * 40) {
            EXPECT_EQ(m.Bits().data(), storage) << size.width << "x" << size.height;
        }
    }
    // A bad size is refused and leaves the matrix as it was.
    m.setBit(7, 7);
    EXPECT_EQ(invalidArgumentOf([&] { m.reset(0, 3); }), "Both dimensions must be greater than 0");
    // 96 x 41 is the last size of the table. The bit at 7,7 was set after that reset, so finding
    // it shows that the content was kept as well.
    EXPECT_EQ(m.Width(), 96);
    EXPECT_EQ(m.Height(), 41);
    EXPECT_TRUE(m.getBit(7, 7));
}

TEST(BitMatrix, GetBitOutsideStorageIsFalseAndSpareBitsAreReadable) {
    TBitMatrix m(33, 2);
    // This bit is the first of word 2, because each row takes two words. The read at x = 64 in row
    // 0 finds this same bit.
    m.setBit(0, 1, true);
    m.setBit(40, 0, true); // a spare bit at the end of row 0
    EXPECT_TRUE(m.getBit(40, 0));
    EXPECT_TRUE(m.getBit(64, 0)); // past row 0's words: reads row 1, bit 0
    // Row 2 would start at word 4, just past the four words there are.
    EXPECT_FALSE(m.getBit(0, 2));
    EXPECT_FALSE(m.getBit(100000, 100000));
    // 64 columns to the left is word -2, so a negative index must be caught as well as one that is
    // too large.
    EXPECT_FALSE(m.getBit(-64, 0));
    EXPECT_FALSE(m.getBit(0, -1));
    // The word index would be 2000000000 * 2 = 4000000000, more than a signed 32-bit number can
    // hold.
    EXPECT_FALSE(m.getBit(0, 2000000000)); // must not wrap back into the storage
}

TEST(BitMatrix, SetBitFlipClear) {
    TBitMatrix m(40, 3);
    m.setBit(35, 2, true);
    // Flipping is tried both ways: this bit goes from set to clear, the next from clear to set.
    m.flip(35, 2);
    m.flip(0, 0);
    EXPECT_FALSE(m.getBit(35, 2));
    EXPECT_TRUE(m.getBit(0, 0));
    m.setBit(0, 0, false);
    EXPECT_FALSE(m.getBit(0, 0));
    m.setRegion(0, 0, 40, 3);
    m.clear();
    // The corner search gives an empty vector when no bit is set, which serves here as the test
    // for a clear matrix.
    EXPECT_TRUE(m.getTopLeftOnBit().empty());
}

TEST(BitMatrix, SetRegionErrorsInOrder) {
    TBitMatrix m(33, 10);
    struct TCase {
        int32_t left, top, width, height;
        const char* message;
    };
    // The first case breaks two rules, and the negative position must be reported before the size.
    // 34 columns are refused although the words have room for them. In the last case the columns
    // fit (30 + 3 = 33) but the rows do not (5 + 6 = 11 of 10).
    for (const TCase c : {
             TCase{-1, 0, 0, 0, "Left and top must be non-negative"},
             TCase{0, -1, 1, 1, "Left and top must be non-negative"},
             TCase{0, 0, 0, 1, "Height and width must be at least 1"},
             TCase{0, 0, 1, 0, "Height and width must be at least 1"},
             TCase{0, 0, 34, 1, "The region must fit inside the matrix"},
             TCase{30, 5, 3, 6, "The region must fit inside the matrix"},
         }) {
        EXPECT_EQ(invalidArgumentOf([&] { m.setRegion(c.left, c.top, c.width, c.height); }), c.message)
            << c.left << "," << c.top << " " << c.width << "x" << c.height;
    }
}

TEST(BitMatrix, SetRegionSetsExactlyTheRectangle) {
    TBitMatrix m(70, 6);
    m.setRegion(30, 1, 37, 4); // columns 30-66 cross two word boundaries
    for (int32_t y = 0; y < 6; ++y) {
        // Reads up to column 95, the end of the third word, so that bits set by mistake in the
        // spare columns 70 to 95 are found too.
        for (int32_t x = 0; x < 96; ++x) {
            EXPECT_EQ(m.getBit(x, y), x >= 30 && x < 67 && y >= 1 && y < 5) << x << "," << y;
        }
    }
}

TEST(BitMatrix, GetRowReusesWideRowsAndSetRowWritesBack) {
    const TBitMatrix m = matrixWithBits(40, 3, {{0, 1}, {33, 1}, {39, 1}, {5, 0}});
    auto wide = TBitArrayHelpers::CreateBitArray(64);
    wide->setRange(0, 64); // stale content must be cleared
    const auto same = m.getRow(1, wide);
    EXPECT_EQ(same.get(), wide.get());
    EXPECT_EQ(same->getNextSet(0), 0);
    EXPECT_EQ(same->getNextSet(1), 33);
    EXPECT_EQ(same->getNextSet(34), 39);
    // The reused row keeps its own size of 64, and everything after the matrix's 40 columns must
    // be clear.
    EXPECT_EQ(same->getNextSet(40), 64);

    // One bit too short for the matrix, so a new row of exactly the matrix's width has to come
    // back.
    const auto narrow = TBitArrayHelpers::CreateBitArray(39);
    const auto fresh = m.getRow(1, narrow);
    EXPECT_NE(fresh.get(), narrow.get());
    EXPECT_EQ(fresh->Size(), 40);
    EXPECT_EQ(m.getRow(0, nullptr)->getNextSet(0), 5);

    // Row 2 of the source is empty, so copying rows 1 and 0 is enough to make the two matrices
    // equal.
    TBitMatrix copy(40, 3);
    copy.setRow(1, *fresh);
    copy.setRow(0, *m.getRow(0, nullptr));
    EXPECT_TRUE(copy.Equals(m));
}

TEST(BitMatrix, Rotate180MatchesModel) {
    std::mt19937 random(3);
    std::bernoulli_distribution coin(0.4);
    // The odd heights have a middle row that stays in its place and is only reversed. The widths
    // 32 and 64 have no spare bits, while the others must be shifted past theirs.
    for (const auto& [width, height] :
         std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {5, 4}, {33, 3}, {32, 5}, {64, 2}, {71, 7}}) {
        TBitMatrix m(width, height);
        std::vector<std::pair<int32_t, int32_t>> set;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                if (coin(random)) {
                    m.setBit(x, y, true);
                    // Half a turn takes x, y to width - 1 - x, height - 1 - y: in 5 x 4, the
                    // corner 0,0 goes to 4,3.
                    set.emplace_back(width - 1 - x, height - 1 - y);
                }
            }
        }
        m.Rotate180();
        EXPECT_TRUE(m.Equals(matrixWithBits(width, height, set))) << width << "x" << height;
    }
}

TEST(BitMatrix, CornerBitsAndEnclosingRectangle) {
    struct TCase {
        int32_t width, height;
        std::vector<std::pair<int32_t, int32_t>> bits;
        std::vector<int32_t> topLeft, bottomRight, rectangle;
    };
    // The rectangle is left, top, width, height, with width and height as the difference between
    // the outermost bits: 2,3 and 5,7 give 3 and 4, and a single bit gives 0 and 0. In the third
    // case the columns run from 3 to 69 and the rows from 1 to 4, hence 66 and 3. Without set bits
    // all three answers are empty.
    const std::vector<TCase> cases = {
        {33, 2, {{32, 1}}, {32, 1}, {32, 1}, {32, 1, 0, 0}},
        {10, 10, {{2, 3}, {5, 7}}, {2, 3}, {5, 7}, {2, 3, 3, 4}},
        // The top-left bit need not be the leftmost one, nor bottom-right the rightmost.
        {70, 5, {{40, 1}, {3, 2}, {69, 3}, {10, 4}}, {40, 1}, {10, 4}, {3, 1, 66, 3}},
        {8, 8, {}, {}, {}, {}},
    };
    for (const TCase& c : cases) {
        const TBitMatrix m = matrixWithBits(c.width, c.height, c.bits);
        EXPECT_EQ(m.getTopLeftOnBit(), c.topLeft);
        EXPECT_EQ(m.getBottomRightOnBit(), c.bottomRight);
        EXPECT_EQ(m.getEnclosingRectangle(), c.rectangle);
    }
}

TEST(BitMatrix, CloneEqualsAndHash) {
    const TBitMatrix m = matrixWithBits(2, 1, {{1, 0}});
    // 31 * (992 * 2 + 1) + 1 = 61536, then 31 * 61536 + 2 for the one word.
    EXPECT_EQ(m.GetHashCode(), 1907618);

    const TBitMatrix big = matrixWithBits(100, 80, {{99, 79}, {0, 0}, {50, 40}});
    const auto clone = big.Clone();
    EXPECT_TRUE(clone->Equals(big));
    EXPECT_EQ(clone->GetHashCode(), big.GetHashCode());
    // Changing the clone must leave the original alone. If both used the same words, they would
    // still be equal after this flip.
    clone->flip(1, 1);
    EXPECT_FALSE(clone->Equals(big));
    EXPECT_NE(clone->GetHashCode(), big.GetHashCode());
    // Same words, different shape.
    EXPECT_FALSE(TBitMatrix(3, 2).Equals(TBitMatrix(2, 3)));
    // Both hold one clear word and have one row, so only the width can tell them apart.
    EXPECT_FALSE(TBitMatrix(30, 1).Equals(TBitMatrix(31, 1)));
}

TEST(BitMatrix, TextForm) {
    // Every row ends with a line break, the last one included.
    EXPECT_EQ(matrixWithBits(2, 1, {{1, 0}}).ToString(), u".*\r\n");
    EXPECT_EQ(matrixWithBits(3, 2, {{0, 0}, {2, 1}}).ToString(), u"*..\r\n..*\r\n");
}

TEST(BitMatrix, ToBitmapIsNotProvided) {
    const TBitMatrix m(4, 4);
    for (const bool sized : {false, true}) {
        try {
            // Both overloads have to throw, so the loop calls each of them once.
            sized ? m.ToBitmap(4, 4) : m.ToBitmap();
            FAIL() << "no error";
        } catch (const NotImplementedError& e) {
            EXPECT_STREQ(e.what(), "Converting to bitmap is not implemented yet!");
        }
    }
}

} // namespace
} // namespace pavonis
