/*
 * Checks how finder patterns are located in an image and put in order. Symbols from zint are drawn
 * or warped at known places, and the centres found are compared with positions computed through
 * the same perspective mapping. Synthetic squares with the finder ratio then test how candidates
 * are merged, dropped and limited in number. The candidate list is read after find has run, since
 * that is the call that fills it, and it stays readable when find returns nothing.
 */
#include "engine/common/perspective_transform.h"
#include "engine/qrcode/finder_pattern_finder.h"
#include "tests/support/matrix_symbol.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zint.h>

namespace pavonis::qrcode {
namespace {

using test::TModuleGrid;

// The default text is 19 alphanumeric characters and version 1 at level M holds 20, so a longer
// default would break the version 1 tests.
TModuleGrid qrGrid(int version, std::string_view text = "FINDER PATTERN TEST") {
    test::TSymbolOptions options;
    options.option1 = 2;
    options.option2 = version;
    return test::encodeMatrixSymbol(BARCODE_QRCODE, text, options);
}

struct Expected {
    float x, y;
};

// Finder centres in image pixels for a symbol warped onto `corners`.
std::array<Expected, 3> expectedCentres(const TModuleGrid& grid, const std::array<float, 8>& c) {
    const auto d = static_cast<float>(grid.width);
    const auto t = TPerspectiveTransform::quadrilateralToQuadrilateral(0, 0, d, 0, d, d, 0, d, c[0], c[1],
                                                                       c[2], c[3], c[4], c[5], c[6], c[7]);
    // Each centre lies 3.5 modules from two sides of the symbol. The values are x, y pairs, and
    // their order must match the one in expectCentres, which pairs them by index.
    std::vector<float> points{3.5f, d - 3.5f, 3.5f, 3.5f, d - 3.5f, 3.5f}; // bottom-left, top-left, top-right
    t.transformPoints(points);
    return {Expected{points[0], points[1]}, Expected{points[2], points[3]}, Expected{points[4], points[5]}};
}

void expectCentres(const TFinderPatternInfo& info, const std::array<Expected, 3>& expected, float tolerance,
                   const std::string& what) {
    // The patterns are matched by role, not by nearest position, so a finder that locates the
    // right three centres but mixes up their names still fails.
    const TFinderPattern* found[] = {&info.bottomLeft(), &info.topLeft(), &info.topRight()};
    const char* names[] = {"bottom-left", "top-left", "top-right"};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(found[k]->x(), expected[k].x, tolerance) << what << " " << names[k];
        EXPECT_NEAR(found[k]->y(), expected[k].y, tolerance) << what << " " << names[k];
    }
}

TEST(FinderPatternFinder, FindsTheThreeCentresOfStraightSymbols) {
    struct Case {
        int version;
        int32_t moduleSize;
        bool tryHarder;
    };
    // Module sizes run from 2 to 9 pixels, which covers patterns crossed by few rows as well as by
    // many. One case sets TRY_HARDER, and the rest pass an empty hint set.
    const Case cases[] = {{1, 3, false}, {1, 4, true},   {2, 5, false},
                          {7, 2, false}, {10, 3, false}, {1, 9, false}};
    for (const Case& c : cases) {
        const TModuleGrid grid = qrGrid(c.version);
        const TBitMatrix image = test::drawGrid(grid, c.moduleSize, 4);
        TDecodeHints hints;
        if (c.tryHarder) {
            hints.put(TDecodeHintType::TRY_HARDER);
        }
        TFinderPatternFinder finder(image);
        const auto info = finder.find(&hints);
        const std::string what =
            "version " + std::to_string(c.version) + " at " + std::to_string(c.moduleSize);
        ASSERT_TRUE(info.has_value()) << what;
        // The margin of four modules in pixels, and below it the side of the symbol. At version 1
        // and 3 pixels these are 12 and 63, so the symbol spans 12 to 75.
        const float q = 4.0f * static_cast<float>(c.moduleSize);
        const float s = static_cast<float>(grid.width * c.moduleSize);
        const std::array<float, 8> corners{q, q, q + s, q, q + s, q + s, q, q + s};
        expectCentres(*info, expectedCentres(grid, corners), 1.0f, what);
        // Centres are seen on several rows and merged: the running average of
        // the module size stays at the drawn size.
        for (const auto& pattern : {info->bottomLeft(), info->topLeft(), info->topRight()}) {
            // A count of 1 would mean that a centre was accepted from a single sighting, with
            // nothing merged into it.
            EXPECT_GE(pattern.Count(), 2) << what;
            EXPECT_NEAR(pattern.estimatedModuleSize(), static_cast<float>(c.moduleSize), 0.5f) << what;
        }
    }
}

TEST(FinderPatternFinder, OrdersBottomLeftTopLeftTopRightWhateverTheOrientation) {
    const TModuleGrid grid = qrGrid(2);
    // Symbol corners (top-left, top-right, bottom-right, bottom-left) in a 300 x 300 image.
    const std::array<std::array<float, 8>, 5> orientations{{
        {50, 50, 250, 50, 250, 250, 50, 250},   // upright
        {250, 50, 250, 250, 50, 250, 50, 50},   // quarter turn clockwise
        {250, 250, 50, 250, 50, 50, 250, 50},   // half turn
        {50, 250, 50, 50, 250, 50, 250, 250},   // quarter turn anticlockwise
        {150, 20, 280, 150, 150, 280, 20, 150}, // 45 degrees
    }};
    for (size_t k = 0; k < orientations.size(); ++k) {
        const TBitMatrix image = test::warpGrid(grid, 300, 300, orientations[k]);
        TFinderPatternFinder finder(image);
        const auto info = finder.find(nullptr);
        ASSERT_TRUE(info.has_value()) << "orientation " << k;
        // The expected centres are mapped through the same corners, so the names follow the
        // symbol. After a half turn its top-left pattern is the one at the lower right of the
        // image.
        expectCentres(*info, expectedCentres(grid, orientations[k]), 1.5f,
                      "orientation " + std::to_string(k));
    }
}

TEST(FinderPatternFinder, ReportsEachNewCentreThroughTheCallback) {
    const TBitMatrix image = test::drawGrid(qrGrid(1), 4, 4);
    std::vector<std::pair<float, float>> reported;
    // The callback is given to the constructor here, and find gets no hints.
    TFinderPatternFinder finder(
        image, [&](const TResultPoint& point) { reported.emplace_back(point.x(), point.y()); });
    ASSERT_TRUE(finder.find(nullptr).has_value());
    // Once per distinct centre, not per sighting.
    EXPECT_EQ(reported.size(), finder.PossibleCenters().size());
    // Three is the exact number for this symbol: no data area passed for a finder pattern, and no
    // centre was reported twice.
    EXPECT_EQ(reported.size(), 3u);
}

TEST(FinderPatternFinder, FewerThanThreePatternsGiveNothing) {
    // Clearing 8 x 8 modules removes the pattern together with its light separator and leaves the
    // other two untouched.
    TModuleGrid grid = qrGrid(1);
    // Wipe the top-right finder pattern (columns 13-20 of rows 0-7).
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 13; x < 21; ++x) {
            grid.set(x, y, false);
        }
    }
    const TBitMatrix image = test::drawGrid(grid, 4, 4);
    TFinderPatternFinder finder(image);
    EXPECT_FALSE(finder.find(nullptr).has_value());
    // The two remaining centres were found and kept. It is the lack of a third that makes find
    // return nothing.
    EXPECT_EQ(finder.PossibleCenters().size(), 2u);

    const TBitMatrix blank(120, 90);
    TFinderPatternFinder blankFinder(blank);
    EXPECT_FALSE(blankFinder.find(nullptr).has_value());
}

TEST(FinderPatternFinder, PatternsCutByTheBorderAreRejected) {
    const TModuleGrid grid = qrGrid(1);
    // The symbol's top two module rows lie above the image: the top finder
    // patterns lose their outer ring there and must not be taken.
    const TBitMatrix full = test::drawGrid(grid, 4, 4);
    // 24 pixels are the margin of four modules plus two symbol rows, at 4 pixels each.
    TBitMatrix cut(full.Width(), full.Height() - 24);
    for (int32_t y = 0; y < cut.Height(); ++y) {
        for (int32_t x = 0; x < cut.Width(); ++x) {
            if (full.getBit(x, y + 24)) {
                cut.setBit(x, y, true);
            }
        }
    }
    TFinderPatternFinder finder(cut);
    EXPECT_FALSE(finder.find(nullptr).has_value());
    for (const auto& centre : finder.PossibleCenters()) {
        // In the cut image the top patterns would be centred at y = 7.5 * 4 - 24 = 6 and the
        // bottom one at 21.5 * 4 - 24 = 62, so 40 separates them clearly.
        EXPECT_GT(centre.y(), 40.0f) << "a top pattern was accepted";
    }
}

TEST(FinderPatternFinder, MoreThanThreeCandidatesKeepTheThreeThatAgree) {
    // A version-1 symbol at 4 px/module beside a lone finder-like square at
    // 9 px/module: the outlier in module size is dropped.
    const TModuleGrid grid = qrGrid(1);
    const TBitMatrix symbol = test::drawGrid(grid, 4, 4);
    // The symbol with its margin is 116 pixels square. The added 120 columns and 40 rows leave
    // room for the 63-pixel square and light space around it.
    TBitMatrix image(symbol.Width() + 120, symbol.Height() + 40);
    for (int32_t y = 0; y < symbol.Height(); ++y) {
        for (int32_t x = 0; x < symbol.Width(); ++x) {
            if (symbol.getBit(x, y)) {
                image.setBit(x, y, true);
            }
        }
    }
    // 7 x 7 modules of 9 px: dark ring, light ring, dark 3 x 3 centre.
    const int32_t ox = symbol.Width() + 30;
    const int32_t oy = 30;
    image.setRegion(ox, oy, 63, 63);
    // Clears the inner 5 x 5 modules, 45 pixels a side, which leaves a dark ring 9 pixels wide.
    // The 3 x 3 centre is painted back afterwards, so this order matters.
    for (int32_t y = oy + 9; y < oy + 54; ++y) {
        for (int32_t x = ox + 9; x < ox + 54; ++x) {
            image.setBit(x, y, false);
        }
    }
    image.setRegion(ox + 18, oy + 18, 27, 27);

    TFinderPatternFinder finder(image);
    const auto info = finder.find(nullptr);
    ASSERT_TRUE(info.has_value());
    // The finder's own list must end without the outlier too, not just the returned triple.
    EXPECT_EQ(finder.PossibleCenters().size(), 3u);
    for (const auto& pattern : {info->bottomLeft(), info->topLeft(), info->topRight()}) {
        EXPECT_NEAR(pattern.estimatedModuleSize(), 4.0f, 0.5f);
    }
}

// A grid of finder-like squares (7 modules each, two light modules between
// them) at one pixel per module, like a chequered textile.
TBitMatrix finderGrid(int32_t width, int32_t height, int32_t columns, int32_t rows) {
    TBitMatrix image(width, height);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            // The pitch is 9 pixels, so squares start at 4, 13, 22 and so on. The caller must
            // choose counts that fit: 212 columns end at 4 + 9 * 211 + 7 = 1910, inside a width of
            // 1920.
            const int32_t x = 4 + 9 * c;
            const int32_t y = 4 + 9 * r;
            image.setRegion(x, y, 7, 7);
            for (int32_t k = 1; k < 6; ++k) { // the light ring
                image.flip(x + k, y + 1);
                image.flip(x + k, y + 5);
            }
            // Covers the sides of the ring without its corners. The loop above has already flipped
            // those, and a second flip would turn them dark again.
            for (int32_t k = 2; k < 5; ++k) {
                image.flip(x + 1, y + k);
                image.flip(x + 5, y + k);
            }
        }
    }
    return image;
}

TEST(FinderPatternFinder, KeepsAtMostTheBoundedNumberOfCentres) {
    struct Case {
        int32_t width, height, columns, rows;
        size_t centres; // distinct centres kept
    };
    const size_t bound = TFinderPatternFinder::MAX_POSSIBLE_CENTERS;
    // The centre counts are far apart: 4 x 3 is 12 squares, 42 x 31 is 1302 and 212 x 119 is
    // 25228. The small case shows that the bound does not cut a list that stays below it, and the
    // others must stop exactly at it.
    const Case cases[] = {
        {120, 60, 4, 3, 12},           // a few squares: every one is kept
        {1920, 1080, 212, 119, bound}, // tens of thousands: the search stops at the bound
        {400, 300, 42, 31, bound},
    };
    for (const Case& c : cases) {
        const TBitMatrix image = finderGrid(c.width, c.height, c.columns, c.rows);
        // The bound must hold in both search modes.
        for (const bool tryHarder : {false, true}) {
            TDecodeHints hints;
            if (tryHarder) {
                hints.put(TDecodeHintType::TRY_HARDER);
            }
            TFinderPatternFinder finder(image);
            (void)finder.find(&hints);
            // What find returns does not matter here, as these squares belong to no symbol. The
            // call is made to fill the list.
            EXPECT_EQ(finder.PossibleCenters().size(), c.centres)
                << c.columns << " x " << c.rows << (tryHarder ? " trying harder" : "");
        }
    }
}

TEST(FinderPattern, MergingAveragesPositionsAndModuleSizesByCount) {
    const TFinderPattern pattern(10.0f, 20.0f, 4.0f, 3);
    // The arguments are row, column and size, while the constructor takes x before y. The old
    // values weigh 3 and the new one 1: x = (3 * 10 + 14) / 4 = 11, y = (3 * 20 + 24) / 4 = 21 and
    // size = (3 * 4 + 8) / 4 = 5.
    const TFinderPattern merged = pattern.mergedWith(24.0f, 14.0f, 8.0f); // row 24, column 14
    EXPECT_EQ(merged.Count(), 4);
    EXPECT_FLOAT_EQ(merged.x(), 11.0f);
    EXPECT_FLOAT_EQ(merged.y(), 21.0f);
    EXPECT_FLOAT_EQ(merged.estimatedModuleSize(), 5.0f);
    EXPECT_EQ(pattern.Count(), 3); // the original is unchanged
    EXPECT_FLOAT_EQ(pattern.x(), 10.0f);

    struct Case {
        float moduleSize, i, j;
        bool close;
    };
    // The pattern is at row 20, column 10 with size 4. Position may differ by up to the
    // candidate's module size, limit included: row 27 is 7 away and passes with size 8, while 24.5
    // is 4.5 away and fails with size 4. Sizes may differ by up to the pattern's own 4, so 8
    // passes and 8.5 does not.
    const Case cases[] = {
        {4.0f, 20.0f, 10.0f, true}, {4.0f, 24.0f, 14.0f, true}, {4.0f, 24.5f, 10.0f, false},
        {4.0f, 20.0f, 5.9f, false}, {8.0f, 27.0f, 10.0f, true}, {8.5f, 20.0f, 10.0f, false},
        {4.9f, 20.0f, 10.0f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pattern.closeTo(c.moduleSize, c.i, c.j), c.close)
            << c.moduleSize << " at row " << c.i << ", column " << c.j;
    }
}

} // namespace
} // namespace pavonis::qrcode
