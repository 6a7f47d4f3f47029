#include "engine/qrcode/edge_finder_search.h"
#include "engine/qrcode/finder_pattern_finder.h"
#include "engine/qrcode/finder_triples.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace pavonis::qrcode {
namespace {

TEST(EdgeFinderSearch, MeasuresThePatternOnSameKindEdges) {
    struct Case {
        std::array<int32_t, 5> runs;
        float module; // 0: not a finder pattern
    };
    const Case cases[] = {
        {{3, 3, 9, 3, 3}, 3.0f},     // as printed
        {{5, 1, 11, 1, 5}, 3.0f},    // every dark edge one pixel out: a one-pixel light ring
        {{3, 1, 7, 1, 3}, 2.0f},     // two-pixel modules, blurred dark
        {{1, 3, 7, 3, 1}, 28.0f / 12}, // two-pixel modules, light grown
        {{2, 2, 6, 2, 2}, 2.0f},
        {{1, 1, 3, 1, 1}, 1.0f},
        {{3, 0, 9, 3, 3}, 0.0f},     // no light ring
        {{3, 3, 3, 3, 3}, 0.0f},     // evenly striped
        {{9, 1, 9, 1, 3}, 0.0f},     // centre not the widest
        {{3, 3, 9, 3, 8}, 0.0f},     // one outer ring far too wide
        {{1, 5, 9, 1, 1}, 0.0f},     // one light ring far too wide
    };
    for (const Case& c : cases) {
        const std::optional<float> module = TEdgeFinderSearch::edgeRatioModuleSize(c.runs);
        SCOPED_TRACE(testing::PrintToString(c.runs));
        if (c.module == 0.0f) {
            EXPECT_FALSE(module.has_value());
        } else {
            ASSERT_TRUE(module.has_value());
            EXPECT_NEAR(*module, c.module, 0.01f);
        }
    }
}

// Three finder patterns at 3 px modules, every dark pixel grown by one on
// each side: the light rings are one pixel thin.
TBitMatrix spreadFinders() {
    TBitMatrix image(160, 160);
    const std::array<std::array<int32_t, 2>, 3> origins{{{20, 20}, {110, 20}, {20, 110}}};
    for (const auto& origin : origins) {
        for (int32_t y = -1; y < 22; ++y) {
            for (int32_t x = -1; x < 22; ++x) {
                // Dark where a dark module lies within one pixel.
                bool dark = false;
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t mx = x + dx;
                        const int32_t my = y + dy;
                        if (mx < 0 || my < 0 || mx >= 21 || my >= 21) {
                            continue;
                        }
                        const int32_t ring = std::min({mx / 3, my / 3, 6 - mx / 3, 6 - my / 3});
                        dark = dark || ring != 1;
                    }
                }
                if (dark) {
                    image.setBit(origin[0] + x, origin[1] + y);
                }
            }
        }
    }
    return image;
}

TEST(EdgeFinderSearch, FindsPatternsWithOnePixelLightRings) {
    const TBitMatrix image = spreadFinders();
    TFinderPatternFinder runWidths(image);
    EXPECT_FALSE(runWidths.find(nullptr).has_value()) << "the run-width search accepts them already";

    TEdgeFinderSearch search;
    const TFinderPatterns& centres = search.find(image);
    ASSERT_EQ(centres.size(), 3u);
    const std::vector<TFinderPatternInfo> triples = rankFinderTriples(centres, 4);
    ASSERT_EQ(triples.size(), 1u);
    const TFinderPatternInfo& triple = triples[0];
    EXPECT_NEAR(triple.topLeft().x(), 30.5f, 0.6f);
    EXPECT_NEAR(triple.topLeft().y(), 30.5f, 0.6f);
    EXPECT_NEAR(triple.topRight().x(), 120.5f, 0.6f);
    EXPECT_NEAR(triple.bottomLeft().y(), 120.5f, 0.6f);
    EXPECT_NEAR(triple.topLeft().estimatedModuleSize(), 3.0f, 0.1f);
}

} // namespace
} // namespace pavonis::qrcode
