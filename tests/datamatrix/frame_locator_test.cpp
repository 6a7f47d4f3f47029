// TFrameLocator on binary images: symbols anywhere, turned and tilted,
// several per image, light on dark through invertInto, corners accurate.
#include "engine/datamatrix/decoder.h"
#include "engine/datamatrix/frame_locator.h"
#include "support/matrix_symbol.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <zint.h>

namespace pavonis::datamatrix {
namespace {

struct TPlaced {
    std::string text;
    int sizeOption;
    std::array<float, 8> corners; // top-left, top-right, bottom-right, bottom-left
};

// Draws every symbol into one light image (later symbols over earlier light pixels).
TBitMatrix drawAll(const std::vector<TPlaced>& symbols, int32_t width, int32_t height) {
    TBitMatrix image(width, height);
    for (const TPlaced& placed : symbols) {
        test::TSymbolOptions options;
        options.option2 = placed.sizeOption;
        options.option3 = placed.sizeOption == 0 ? DM_SQUARE : 0; // zint would pick a rectangle for some texts
        const TBitMatrix one =
            test::warpGrid(test::encodeMatrixSymbol(BARCODE_DATAMATRIX, placed.text, options), width, height, placed.corners);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                if (one.getBit(x, y)) {
                    image.setBit(x, y);
                }
            }
        }
    }
    return image;
}

std::set<std::u16string> readAll(TFrameLocator& locator, const TBitMatrix& image,
                                 std::vector<TFrameCandidate>* candidates = nullptr) {
    const TDataMatrixDecoder decoder;
    std::set<std::u16string> texts;
    locator.locate(image, [&](const TFrameCandidate& candidate) {
        if (auto result = decoder.decode(candidate.Bits)) {
            texts.insert(result->Text);
            if (candidates != nullptr) {
                candidates->push_back(candidate);
            }
        }
        return false; // keep looking
    });
    return texts;
}

TEST(FrameLocator, FindsEverySymbolAnywhereInTheImage) {
    const std::vector<TPlaced> symbols{
        {"TOP LEFT", 0, {20, 20, 110, 24, 106, 114, 16, 110}},                // nearly upright
        {"turned", 0, {330, 40, 400, 110, 330, 180, 260, 110}},                // 45 degrees
        {"AB12", 25, {60, 250, 240, 230, 244, 310, 64, 330}},        // rectangle, turned a little
        {"tilted 16", 0, {300, 220, 420, 235, 420, 330, 300, 345}},            // the left side longer
    };
    const TBitMatrix image = drawAll(symbols, 480, 360);
    TFrameLocator locator;
    std::vector<TFrameCandidate> candidates;
    const std::set<std::u16string> texts = readAll(locator, image, &candidates);
    EXPECT_EQ(texts, (std::set<std::u16string>{u"TOP LEFT", u"turned", u"AB12", u"tilted 16"}));

    // Corners [top-left, bottom-left, bottom-right, top-right] within a
    // quarter of the smallest module (about 1 px here) of the drawn ones.
    for (const TFrameCandidate& candidate : candidates) {
        const auto nearest = [&](const TFramePoint& p) {
            float best = 1e9f;
            for (const TPlaced& placed : symbols) {
                for (size_t i = 0; i < 4; ++i) {
                    best = std::min(best, std::hypot(p.X - placed.corners[2 * i], p.Y - placed.corners[2 * i + 1]));
                }
            }
            return best;
        };
        for (const TFramePoint& corner : candidate.Corners) {
            EXPECT_LT(nearest(corner), 2.0f) << corner.X << "," << corner.Y;
        }
    }
}

TEST(FrameLocator, FindsLightSymbolsOnDarkThroughTheInverse) {
    const TBitMatrix image = drawAll({{"LIGHT ON DARK", 0, {100, 60, 220, 80, 200, 200, 80, 180}}}, 330, 260);
    TBitMatrix inverted(1, 1);
    TFrameLocator::invertInto(image, inverted);
    // Dark everywhere except the light modules: the inverse holds the symbol
    // the usual way round.
    TBitMatrix negative = inverted; // the frame as a camera sees a light-on-dark symbol
    TFrameLocator locator;
    EXPECT_TRUE(readAll(locator, negative).empty());
    TBitMatrix back(1, 1);
    TFrameLocator::invertInto(negative, back);
    EXPECT_EQ(back, image);
    EXPECT_EQ(readAll(locator, back), (std::set<std::u16string>{u"LIGHT ON DARK"}));
    // Bits beyond the width stay clear in an inverted row.
    EXPECT_FALSE(inverted.getBit(330, 0));
}

TEST(FrameLocator, SolidShapesAndBarsAreNoSymbols) {
    TBitMatrix image(300, 200);
    image.setRegion(20, 20, 60, 60);   // a solid square: every side straight and dark
    image.setRegion(120, 20, 8, 120);  // an L of two bars
    image.setRegion(120, 132, 100, 8);
    for (int32_t x = 20; x < 280; x += 6) {
        image.setRegion(x, 170, 3, 20); // a row of bars
    }
    TFrameLocator locator;
    int32_t candidates = 0;
    locator.locate(image, [&](const TFrameCandidate&) {
        ++candidates;
        return false;
    });
    EXPECT_EQ(candidates, 0);
}

} // namespace
} // namespace pavonis::datamatrix
