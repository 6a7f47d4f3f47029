// The edge-distances attempt of the cascade: an EAN-13 printed with ink
// spread (every bar 0.6 of a module wider than drawn, spaces that much
// narrower) is missed by the first pass and the other attempts and read
// right by the like-edge reader; the attempt runs only for EAN/UPC formats.
#include "engine/scan/scan_manager.h"
#include "support/row_fixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <zint.h>

namespace pavonis {
namespace {

using F = TBarcodeFormat;

// The modules at `module` pixels each, every bar grown by gain * module
// (half on each side), pixels area-sampled, grey 40 on 215, `quiet` pixels
// each side, bars over the middle half of `height` rows.
TBitmap inkSpreadFrame(const std::vector<bool>& modules, double module, double gain, int32_t quiet,
                       int32_t height) {
    const auto width =
        static_cast<int32_t>(2 * quiet + std::ceil(module * static_cast<double>(modules.size())));
    std::vector<double> cover(static_cast<size_t>(width), 0.0);
    for (size_t m = 0; m < modules.size();) {
        if (!modules[m]) {
            ++m;
            continue;
        }
        const size_t first = m;
        while (m < modules.size() && modules[m]) {
            ++m;
        }
        const double start = quiet + module * static_cast<double>(first) - gain * module / 2;
        const double end = quiet + module * static_cast<double>(m) + gain * module / 2;
        for (auto x = static_cast<int32_t>(start); x < static_cast<int32_t>(std::ceil(end)); ++x) {
            cover[static_cast<size_t>(x)] += std::min<double>(x + 1, end) - std::max<double>(x, start);
        }
    }
    TBitmap frame(width, height);
    for (int32_t y = 0; y < height; ++y) {
        const bool inside = y >= height / 4 && y < 3 * height / 4;
        for (int32_t x = 0; x < width; ++x) {
            const double c = inside ? std::min(1.0, cover[static_cast<size_t>(x)]) : 0.0;
            const auto v = static_cast<uint8_t>(std::lround(215.0 - 175.0 * c));
            frame.ScanLine(y)[3 * x] = frame.ScanLine(y)[3 * x + 1] = frame.ScanLine(y)[3 * x + 2] = v;
        }
    }
    return frame;
}

TEST(EdgeDistanceAttempt, ReadsAnInkSpreadEAN13TheOthersMiss) {
    const TBitmap frame = inkSpreadFrame(test::zintModules(BARCODE_EANX, "400638133393"), 4.0, 0.6, 62, 180);

    TScanManager firstPass(F::CODABAR);
    firstPass.setFirstPassOnly(true);
    EXPECT_EQ(firstPass.Scan(frame), nullptr) << "the fixture no longer needs the cascade";

    TScanManager scanner(F::CODABAR);
    const auto result = scanner.Scan(frame);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->BarcodeFormat(), F::EAN_13);
    EXPECT_EQ(result->text(), u"4006381333931");
    EXPECT_EQ(scanner.lastAttempt(), "edge-distances");
    // Points in frame pixels, on the symbol.
    ASSERT_GE(result->resultPoints().size(), 2u);
    EXPECT_NEAR(result->resultPoints()[0].x(), 62.0f + 6.0f, 4.0f);
    EXPECT_NEAR(result->resultPoints()[1].x(), 62.0f + 4.0f * 95.0f - 6.0f, 4.0f);

    // Without the attempt nothing reads it.
    TScanManager without(F::CODABAR);
    without.setAttempts({"downscale-2", "grey-rows", "grey-rows-2", "downscale-4", "slanted-rows", "invert",
                         "two-dimensional"});
    EXPECT_EQ(without.Scan(frame), nullptr);
}

} // namespace
} // namespace pavonis
