// Binarizers and the binary bitmap: the per-row histogram threshold, the
// block-threshold black matrix (checked against a plain per-pixel model of the
// rules), caching, rotation, argument errors and instance independence.
#include "engine/common/binary_bitmap.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/rgb_luminance_source.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pavonis {
namespace {

using TGrey = std::vector<uint8_t>;

std::unique_ptr<TRGBLuminanceSource> greySource(const TGrey& grey, int32_t width, int32_t height) {
    return std::make_unique<TRGBLuminanceSource>(grey, width, height, TBitmapFormat::Gray8);
}

// The black matrix rules written out pixel by pixel, the slow obvious way.
std::optional<TBitMatrix> modelBlackMatrix(const TGrey& grey, int32_t width, int32_t height) {
    if (width < 40 || height < 40) {
        return std::nullopt;
    }
    const int32_t subWidth = (width + 7) / 8;
    const int32_t subHeight = (height + 7) / 8;
    std::vector<int32_t> points(static_cast<size_t>(subWidth * subHeight));
    const auto point = [&](int32_t bx, int32_t by) -> int32_t& {
        return points[static_cast<size_t>(by * subWidth + bx)];
    };
    const auto at = [&](int32_t x, int32_t y) {
        return static_cast<int32_t>(grey[static_cast<size_t>(y * width + x)]);
    };
    for (int32_t by = 0; by < subHeight; ++by) {
        for (int32_t bx = 0; bx < subWidth; ++bx) {
            const int32_t left = std::min(8 * bx, width - 8);
            const int32_t top = std::min(8 * by, height - 8);
            int32_t sum = 0, low = 255, high = 0;
            for (int32_t y = top; y < top + 8; ++y) {
                for (int32_t x = left; x < left + 8; ++x) {
                    sum += at(x, y);
                    low = std::min(low, at(x, y));
                    high = std::max(high, at(x, y));
                }
            }
            int32_t blackPoint = sum / 64;
            if (high - low <= 24) {
                blackPoint = low / 2;
                if (bx > 0 && by > 0) {
                    const int32_t neighbour =
                        (point(bx, by - 1) + 2 * point(bx - 1, by) + point(bx - 1, by - 1)) / 4;
                    if (low < neighbour) {
                        blackPoint = neighbour;
                    }
                }
            }
            point(bx, by) = blackPoint;
        }
    }
    TBitMatrix matrix(width, height);
    for (int32_t by = 0; by < subHeight; ++by) {
        for (int32_t bx = 0; bx < subWidth; ++bx) {
            const int32_t cx = std::clamp(bx, 2, subWidth - 3);
            const int32_t cy = std::clamp(by, 2, subHeight - 3);
            int32_t sum = 0;
            for (int32_t j = -2; j <= 2; ++j) {
                for (int32_t i = -2; i <= 2; ++i) {
                    sum += point(cx + i, cy + j);
                }
            }
            const int32_t threshold = sum / 25;
            const int32_t left = std::min(8 * bx, width - 8);
            const int32_t top = std::min(8 * by, height - 8);
            for (int32_t y = top; y < top + 8; ++y) {
                for (int32_t x = left; x < left + 8; ++x) {
                    matrix.setBit(x, y, at(x, y) <= threshold);
                }
            }
        }
    }
    return matrix;
}

// A camera-like page: a lighting gradient, dark bars and squares, flat areas and a noisy patch.
TGrey syntheticPage(int32_t width, int32_t height, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> noise(-40, 40);
    TGrey grey(static_cast<size_t>(width * height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            int32_t value = 150 + (60 * x) / width - (50 * y) / height;
            if ((x / 3) % 4 == 0 && y > height / 4 && y < height / 2) {
                value = 30 + (x % 7); // bars
            }
            if (x > width / 2 && y > height / 2 && x < width / 2 + 14 && y < height / 2 + 14) {
                value = 15; // a flat dark square
            }
            if (x < width / 5 && y > (3 * height) / 4) {
                value += noise(random);
            }
            grey[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(std::clamp(value, 0, 255));
        }
    }
    return grey;
}

TEST(HybridBinarizer, BlackMatrixFollowsTheBlockRules) {
    // Sizes cover exact block multiples, overlapping last blocks in either
    // direction, and rows of one, two and several words.
    for (const auto& [width, height] : std::vector<std::pair<int32_t, int32_t>>{
             {40, 40}, {45, 41}, {47, 95}, {64, 64}, {97, 48}, {103, 57}, {150, 44}}) {
        const TGrey grey = syntheticPage(width, height, static_cast<uint32_t>(width * 1000 + height));
        auto source = greySource(grey, width, height);
        THybridBinarizer binarizer(source.get());
        const auto matrix = binarizer.BlackMatrix();
        ASSERT_NE(matrix, nullptr);
        const std::optional<TBitMatrix> expected = modelBlackMatrix(grey, width, height);
        EXPECT_TRUE(matrix->Equals(*expected)) << width << "x" << height;
        // Nothing may spill into the spare bits at the end of a row.
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = width; x < matrix->rowSize() * 32; ++x) {
                ASSERT_FALSE(matrix->getBit(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(HybridBinarizer, LargeDarkSquareStaysSolid) {
    // Inside a square far larger than the 5 x 5 block window every block is
    // flat and dark; the neighbour rule must keep it black, not hollow.
    const int32_t size = 160;
    TGrey grey(static_cast<size_t>(size * size), 200);
    const auto inSquare = [](int32_t x, int32_t y) { return x >= 21 && x < 141 && y >= 21 && y < 141; };
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            if (inSquare(x, y)) {
                grey[static_cast<size_t>(y * size + x)] = 20;
            }
        }
    }
    auto source = greySource(grey, size, size);
    THybridBinarizer binarizer(source.get());
    const auto matrix = binarizer.BlackMatrix();
    ASSERT_NE(matrix, nullptr);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            ASSERT_EQ(matrix->getBit(x, y), inSquare(x, y)) << x << "," << y;
        }
    }
}

TEST(HybridBinarizer, SmallSourcesGiveNoMatrixAndMatrixIsKept) {
    for (const auto& [width, height] :
         std::vector<std::pair<int32_t, int32_t>>{{39, 300}, {300, 39}, {0, 0}}) {
        auto source = greySource(TGrey(static_cast<size_t>(width * height), 128), width, height);
        THybridBinarizer binarizer(source.get());
        EXPECT_EQ(binarizer.BlackMatrix(), nullptr) << width << "x" << height;
    }
    auto source = greySource(syntheticPage(40, 40, 1), 40, 40);
    THybridBinarizer binarizer(source.get());
    const auto first = binarizer.BlackMatrix();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 40);
    EXPECT_EQ(first->Height(), 40);
    EXPECT_EQ(binarizer.BlackMatrix().get(), first.get());
}

TEST(GlobalHistogramBinarizer, BlackPointEstimate) {
    struct TCase {
        std::vector<std::pair<int32_t, int32_t>> counts; // bucket, count
        std::optional<int32_t> blackPoint;
    };
    const std::vector<TCase> cases = {
        {{{12, 50}, {13, 50}}, std::nullopt}, // half 100, half 110
        {{{10, 5}, {12, 5}}, std::nullopt},   // two buckets apart is still too close
        {{}, std::nullopt},
        {{{2, 10}, {28, 20}}, 19 * 8},
        {{{10, 5}, {13, 5}}, 12 * 8},
        {{{5, 10}, {20, 10}}, 15 * 8},                 // equal peaks: the first is the first peak
        {{{0, 30}, {8, 2}, {31, 4}, {16, 1}}, 21 * 8}, // a far small peak beats a near bigger one
    };
    for (const TCase& c : cases) {
        std::array<int32_t, 32> buckets{};
        for (const auto& [bucket, count] : c.counts) {
            buckets[static_cast<size_t>(bucket)] = count;
        }
        EXPECT_EQ(TGlobalHistogramBinarizer::estimateBlackPoint(buckets), c.blackPoint) << c.counts.size();
    }
}

TEST(GlobalHistogramBinarizer, BlackRowMarksDarkBarsExceptTheEnds) {
    // Bars of 30 on 220, sharp edges: every dark pixel but the two end pixels is black.
    const int32_t width = 100;
    TGrey grey(width);
    for (int32_t x = 0; x < width; ++x) {
        const int32_t module = x / 3;
        grey[static_cast<size_t>(x)] = (module % 2 == 0 || module % 5 == 0) ? 30 : 220;
    }
    auto source = greySource(grey, width, 1);
    THybridBinarizer binarizer(source.get());

    auto stale = TBitArrayHelpers::CreateBitArray(130);
    stale->setRange(0, 130);
    const auto row = binarizer.GetBlackRow(0, stale);
    ASSERT_EQ(row.get(), stale.get()); // a wide enough row is reused
    for (int32_t x = 0; x < 130; ++x) {
        const bool dark = x < width && grey[static_cast<size_t>(x)] == 30;
        EXPECT_EQ(row->getBit(x), dark && x != 0 && x != width - 1) << x;
    }
    const auto shortRow = TBitArrayHelpers::CreateBitArray(99);
    const auto fresh = binarizer.GetBlackRow(0, shortRow);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh.get(), shortRow.get());
    EXPECT_EQ(fresh->Size(), width);
}

TEST(GlobalHistogramBinarizer, SharpeningSeparatesBlurredEdges) {
    // A soft step 40 -> 200 over four pixels: the kernel (4c - l - r) / 2
    // decides the ramp pixels, not their raw grey value.
    const TGrey grey{40,  40,  40, 40, 80, 120, 160, 200, 200, 200,
                     200, 200, 40, 40, 40, 40,  40,  200, 200, 200};
    auto source = greySource(grey, 20, 1);
    THybridBinarizer binarizer(source.get());
    const auto row = binarizer.GetBlackRow(0, nullptr);
    ASSERT_NE(row, nullptr);
    std::vector<int32_t> black;
    for (int32_t x = 0; x < 20; ++x) {
        if (row->getBit(x)) {
            black.push_back(x);
        }
    }
    // Peaks at buckets 5 (40) and 25 (200), valley at 18: black point 144.
    // Pixel 5 (120): (480 - 80 - 160) / 2 = 120, black; pixel 6 (160): (640 - 120 - 200) / 2 = 160, white;
    // pixel 11 (200 before a drop): 380, white; pixel 16 (40 before a rise): (160 - 40 - 200) / 2 = -40,
    // black.
    EXPECT_EQ(black, (std::vector<int32_t>{1, 2, 3, 4, 5, 12, 13, 14, 15, 16}));
}

TEST(GlobalHistogramBinarizer, BlackRowFollowsThePixelRuleAtEveryWidth) {
    // Random dark and light pixels (with noise) at widths around word edges:
    // every bit is the sharpened pixel against the row's black point, worked
    // out here pixel by pixel; the end pixels stay clear.
    std::mt19937 random(13);
    std::uniform_int_distribution<int32_t> noise(0, 60);
    std::bernoulli_distribution dark(0.4);
    for (const int32_t width : {3, 4, 31, 32, 33, 34, 63, 64, 65, 66, 97, 100, 640, 1281}) {
        TGrey grey(static_cast<size_t>(width));
        std::array<int32_t, TGlobalHistogramBinarizer::LUMINANCE_BUCKETS> buckets{};
        for (size_t i = 0; i < grey.size(); ++i) {
            // The first two pixels make sure both grey levels occur.
            const bool isDark = i < 2 ? i == 0 : dark(random);
            grey[i] = static_cast<uint8_t>(isDark ? 10 + noise(random) : 180 + noise(random));
            ++buckets[static_cast<size_t>(grey[i] >> TGlobalHistogramBinarizer::LUMINANCE_SHIFT)];
        }
        const std::optional<int32_t> blackPoint = TGlobalHistogramBinarizer::estimateBlackPoint(buckets);
        ASSERT_TRUE(blackPoint) << width;
        auto source = greySource(grey, width, 1);
        THybridBinarizer binarizer(source.get());
        const auto row = binarizer.GetBlackRow(0, nullptr);
        ASSERT_NE(row, nullptr) << width;
        for (int32_t x = 0; x < width; ++x) {
            bool expected = false;
            if (x > 0 && x < width - 1) {
                const auto at = [&](int32_t i) { return static_cast<int32_t>(grey[static_cast<size_t>(i)]); };
                expected = (4 * at(x) - at(x - 1) - at(x + 1)) / 2 < *blackPoint;
            }
            ASSERT_EQ(row->getBit(x), expected) << "width " << width << ", pixel " << x;
        }
    }
}

TEST(GlobalHistogramBinarizer, RowWithoutContrastGivesNone) {
    TGrey grey(200);
    for (size_t x = 0; x < grey.size(); ++x) {
        grey[x] = x < 100 ? 100 : 110;
    }
    auto source = greySource(grey, 200, 1);
    THybridBinarizer binarizer(source.get());
    EXPECT_EQ(binarizer.GetBlackRow(0, nullptr), nullptr);
    auto empty = greySource({}, 0, 3);
    THybridBinarizer emptyBinarizer(empty.get());
    EXPECT_EQ(emptyBinarizer.GetBlackRow(1, nullptr), nullptr);
}

TEST(GlobalHistogramBinarizer, RowAskedAgainGivesTheSameBits) {
    // Readers ask one binarizer for the same rows in turn and reverse the
    // rows they are handed; every later answer must still be the first one.
    // Row 0 has two grey levels too close to tell apart, so it must stay
    // nullptr too.
    const int32_t width = 100, height = 12;
    TGrey grey = syntheticPage(width, height, 7);
    for (int32_t x = 0; x < width; ++x) {
        grey[static_cast<size_t>(x)] = x < width / 2 ? 100 : 110;
    }
    auto source = greySource(grey, width, height);
    THybridBinarizer binarizer(source.get());

    std::vector<std::vector<int32_t>> first;
    for (int32_t y = 0; y < height; ++y) {
        const auto row = binarizer.GetBlackRow(y, nullptr);
        first.push_back(row ? row->Bits() : std::vector<int32_t>{-1});
        if (row) {
            row->Reverse();
        }
    }
    ASSERT_EQ(first[0], std::vector<int32_t>{-1});
    for (int32_t y = 0; y < height; ++y) {
        auto stale = TBitArrayHelpers::CreateBitArray(width + 64);
        stale->setRange(0, width + 64);
        const auto again = binarizer.GetBlackRow(y, stale);
        if (first[static_cast<size_t>(y)] == std::vector<int32_t>{-1}) {
            EXPECT_EQ(again, nullptr) << y;
            continue;
        }
        ASSERT_NE(again, nullptr) << y;
        std::vector<int32_t> expected = first[static_cast<size_t>(y)];
        expected.resize(again->Bits().size(), 0); // the wider row's spare words end up clear
        EXPECT_EQ(again->Bits(), expected) << y;
    }
}

TEST(GlobalHistogramBinarizer, InstancesDoNotShareBuffers) {
    // Two binarizers on two threads, each over its own image, must give
    // exactly the rows they give alone.
    const int32_t width = 320, height = 60;
    const TGrey pageA = syntheticPage(width, height, 5);
    TGrey pageB = syntheticPage(width, height, 6);
    std::reverse(pageB.begin(), pageB.end());
    auto sourceA = greySource(pageA, width, height);
    auto sourceB = greySource(pageB, width, height);

    const auto rowsOf = [&](TLuminanceSource* source) {
        THybridBinarizer binarizer(source);
        std::vector<std::vector<int32_t>> rows;
        std::shared_ptr<TBitArray> row;
        for (int repeat = 0; repeat < 20; ++repeat) {
            for (int32_t y = 0; y < height; ++y) {
                row = binarizer.GetBlackRow(y, row);
                rows.push_back(row ? row->Bits() : std::vector<int32_t>{-1});
            }
        }
        return rows;
    };
    const auto aloneA = rowsOf(sourceA.get());
    const auto aloneB = rowsOf(sourceB.get());
    std::vector<std::vector<int32_t>> threadA, threadB;
    std::thread first([&] { threadA = rowsOf(sourceA.get()); });
    std::thread second([&] { threadB = rowsOf(sourceB.get()); });
    first.join();
    second.join();
    EXPECT_EQ(threadA, aloneA);
    EXPECT_EQ(threadB, aloneB);
}

TEST(Binarizer, ArgumentErrors) {
    try {
        THybridBinarizer binarizer(nullptr);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Source must be non-null.");
    }
    try {
        TBinaryBitmap bitmap(nullptr);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Binarizer must be non-null.");
    }
}

// A binarizer that has no matrix until told otherwise, counting the requests.
class TCountingBinarizer final : public TBinarizer {
public:
    explicit TCountingBinarizer(TLuminanceSource* source) : TBinarizer(source) {}
    std::shared_ptr<TBitArray> GetBlackRow(int32_t, std::shared_ptr<TBitArray>) override { return nullptr; }
    std::shared_ptr<const TBitMatrix> BlackMatrix() override {
        ++requests;
        return available ? std::make_shared<TBitMatrix>(Width(), Height()) : nullptr;
    }
    std::unique_ptr<TBinarizer> createBinarizer(TLuminanceSource* source) const override {
        return std::make_unique<TCountingBinarizer>(source);
    }
    int32_t requests = 0;
    bool available = false;
};

TEST(BinaryBitmap, CachesTheMatrixOnceThereIsOne) {
    auto source = greySource(TGrey(50 * 50, 0), 50, 50);
    TCountingBinarizer binarizer(source.get());
    TBinaryBitmap bitmap(&binarizer);
    EXPECT_EQ(bitmap.Width(), 50);
    EXPECT_EQ(bitmap.BlackMatrix(), nullptr);
    EXPECT_EQ(bitmap.BlackMatrix(), nullptr);
    EXPECT_EQ(binarizer.requests, 2);
    binarizer.available = true;
    const TBitMatrix* matrix = bitmap.BlackMatrix();
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(bitmap.BlackMatrix(), matrix);
    EXPECT_EQ(binarizer.requests, 3);
}

TEST(BinaryBitmap, RowsAndRotation) {
    const int32_t width = 64, height = 48;
    const TGrey grey = syntheticPage(width, height, 9);
    auto source = greySource(grey, width, height);
    THybridBinarizer binarizer(source.get());
    TBinaryBitmap bitmap(&binarizer);
    EXPECT_TRUE(bitmap.RotateSupported());
    const auto row = bitmap.GetBlackRow(20, nullptr);
    const auto direct = binarizer.GetBlackRow(20, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Bits(), direct->Bits());

    const std::unique_ptr<TBinaryBitmap> rotated = bitmap.rotateCounterClockwise();
    EXPECT_EQ(rotated->Width(), height);
    EXPECT_EQ(rotated->Height(), width);
    const TBitMatrix* turned = rotated->BlackMatrix();
    ASSERT_NE(turned, nullptr);
    // The rotated bitmap binarizes the rotated grey image.
    TGrey rotatedGrey(grey.size());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            rotatedGrey[static_cast<size_t>((width - 1 - x) * height + y)] =
                grey[static_cast<size_t>(y * width + x)];
        }
    }
    EXPECT_TRUE(turned->Equals(*modelBlackMatrix(rotatedGrey, height, width)));
}

} // namespace
} // namespace pavonis
