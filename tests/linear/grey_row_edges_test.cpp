// Edges read from the grey profile: sub-pixel positions on a blurred
// profile, lines without contrast, and the bit row the readers get.
#include "engine/linear/grey_row_edges.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace pavonis {
namespace {

// A row of `width` pixels, white (220) with dark (40) bars between the given
// edges (pixel-boundary coordinates), each pixel the area average, then blurred
// with a [1 2 1] / 4 kernel `blurs` times.
std::vector<int32_t> blurredBars(int32_t width, const std::vector<std::pair<double, double>>& bars,
                                 int32_t blurs) {
    std::vector<double> row(static_cast<size_t>(width), 220.0);
    for (int32_t x = 0; x < width; ++x) {
        for (const auto& [start, end] : bars) {
            const double covered = std::max(0.0, std::min<double>(x + 1, end) - std::max<double>(x, start));
            row[static_cast<size_t>(x)] -= 180.0 * covered;
        }
    }
    for (int32_t b = 0; b < blurs; ++b) {
        std::vector<double> next = row;
        for (int32_t x = 1; x + 1 < width; ++x) {
            next[static_cast<size_t>(x)] =
                (row[static_cast<size_t>(x - 1)] + 2 * row[static_cast<size_t>(x)] +
                 row[static_cast<size_t>(x + 1)]) /
                4.0;
        }
        row = next;
    }
    std::vector<int32_t> profile;
    for (const double v : row) {
        profile.push_back(static_cast<int32_t>(std::lround(v * 16.0))); // 16 units a grey level
    }
    return profile;
}

TEST(GreyRowEdges, SubPixelEdgesOfBlurredNarrowBars) {
    // Bars of 1.6, 1.3 and 4.2 pixels with 1.5 and 2.3 pixel spaces between.
    const std::vector<std::pair<double, double>> bars{{20.3, 21.9}, {23.4, 24.7}, {27.0, 31.2}};
    const std::vector<int32_t> profile = blurredBars(60, bars, 1);
    TGreyRowEdges edges;
    auto bits = TBitArrayHelpers::CreateBitArray(60 * TGreyRowEdges::SUBPIXELS);
    ASSERT_TRUE(edges.readProfile(profile, 16, *bits));
    ASSERT_EQ(edges.Edges().size(), 6u);
    EXPECT_TRUE(edges.FirstEdgeStartsDark());
    for (size_t i = 0; i < bars.size(); ++i) {
        // Edge positions are pixel centres: boundary b lies at b - 0.5. A
        // narrow bar blurred short of the black level gets its edges from its
        // own shallower extreme, up to half a pixel wide of the true ones.
        EXPECT_NEAR(edges.Edges()[2 * i], bars[i].first - 0.5, 0.5) << "bar " << i << " start";
        EXPECT_NEAR(edges.Edges()[2 * i + 1], bars[i].second - 0.5, 0.5) << "bar " << i << " end";
    }
    // The bit row: dark between each bar's edges, at four bits a pixel.
    EXPECT_FALSE(bits->getBit(19 * 4));
    EXPECT_TRUE(bits->getBit(21 * 4));
    EXPECT_FALSE(bits->getBit(22 * 4 + 2));
    EXPECT_TRUE(bits->getBit(29 * 4));
    EXPECT_FALSE(bits->getBit(40 * 4));
}

TEST(GreyRowEdges, LinesWithoutContrastGiveNothing) {
    TGreyRowEdges edges;
    auto bits = TBitArrayHelpers::CreateBitArray(40 * TGreyRowEdges::SUBPIXELS);
    // Flat, and a ripple of 10 grey levels on a flat ground.
    std::vector<int32_t> flat(40, 128);
    EXPECT_FALSE(edges.readProfile(flat, 1, *bits));
    std::vector<int32_t> ripple(40);
    for (size_t x = 0; x < ripple.size(); ++x) {
        ripple[x] = 120 + (x % 3 == 0 ? 10 : 0);
    }
    EXPECT_FALSE(edges.readProfile(ripple, 1, *bits));
    EXPECT_EQ(bits->getNextSet(0), bits->Size());
    // The wrong bit-row width is an argument error.
    auto narrow = TBitArrayHelpers::CreateBitArray(40);
    EXPECT_THROW(edges.readProfile(flat, 1, *narrow), std::invalid_argument);
}

TEST(GreyRowEdges, NoiseBelowTheStepMakesNoEdges) {
    // One bar of full contrast, the white ground noisy by +-8 grey levels.
    std::vector<int32_t> row(80);
    for (size_t x = 0; x < row.size(); ++x) {
        row[x] = (x >= 30 && x < 36) ? 30 : 220 + ((x * 7) % 5 == 0 ? 8 : (x % 2 ? -8 : 0));
    }
    TGreyRowEdges edges;
    auto bits = TBitArrayHelpers::CreateBitArray(80 * TGreyRowEdges::SUBPIXELS);
    ASSERT_TRUE(edges.readProfile(row, 1, *bits));
    ASSERT_EQ(edges.Edges().size(), 2u);
    EXPECT_NEAR(edges.Edges()[0], 29.5, 0.1);
    EXPECT_NEAR(edges.Edges()[1], 35.5, 0.1);
}

} // namespace
} // namespace pavonis
