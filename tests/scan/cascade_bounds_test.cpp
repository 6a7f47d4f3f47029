// The work bounds of the fallback cascade: on a full-HD frame busy everywhere
// (a grid of finder-like squares, 3-pixel block noise) each row attempt stops
// at its row work limit instead of reading every row, with and without
// TRY_HARDER; an ordinary frame never reaches a limit; attempts that cannot
// read any of the scanner's formats do not run.
#include "engine/scan/scan_manager.h"
#include "support/hostile_frames.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace pavonis {
namespace {

using F = TBarcodeFormat;

using test::blockNoise;
using test::finderGrid;
using test::setGrey;

// A light frame with a few dark shapes: text-like bars and a box.
TBitmap ordinaryFrame(int32_t width, int32_t height) {
    TBitmap frame(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool glyph = y % 40 < 12 && x % 23 < 7 && x > 60 && x < width - 60 && y > 60 && y < 200;
            const bool box = x > 200 && x < 420 && y > 260 && y < 400 && (x < 206 || x > 414 || y < 266 || y > 394);
            setGrey(frame, x, y, glyph || box ? 40 : 210);
        }
    }
    return frame;
}

std::unique_ptr<TDecodeHints> hintsWith(bool tryHarder) {
    auto hints = std::make_unique<TDecodeHints>();
    if (tryHarder) {
        hints->put(TDecodeHintType::TRY_HARDER);
    }
    return hints;
}

std::vector<std::string> attemptsRun(const TScanTrace& trace) {
    std::vector<std::string> names;
    for (const auto& work : trace.work) {
        names.push_back(work.attempt);
    }
    return names;
}

struct TBusyFrameCase {
    const char* name;
    TBitmap (*make)();
    bool tryHarder;
};

TBitmap fullHdGrid() { return finderGrid(1920, 1080); }
TBitmap fullHdNoise() { return blockNoise(1920, 1080, 3, 19); }

class BusyFrame : public ::testing::TestWithParam<TBusyFrameCase> {};

TEST_P(BusyFrame, EveryRowAttemptStopsNearItsLimit) {
    const TBusyFrameCase& c = GetParam();
    TScanManager scanner(F::CODABAR, hintsWith(c.tryHarder));
    TScanTrace trace;
    scanner.setTrace(&trace);
    const TBitmap frame = c.make();
    EXPECT_EQ(scanner.Scan(frame), nullptr);

    // Every attempt ran, in cascade order.
    std::vector<std::string> expected;
    for (const TScanAttempt& attempt : fallbackAttempts()) {
        expected.emplace_back(attempt.name);
    }
    ASSERT_EQ(attemptsRun(trace), expected);

    // The step that crosses a limit is still taken: at most one row, whose
    // edges are at most its width in bits (grey rows: four bits a pixel), for
    // each of the eight row readers.
    const int64_t oneRow = 8 * 4 * static_cast<int64_t>(frame.Width());
    int bounded = 0;
    for (const auto& work : trace.work) {
        SCOPED_TRACE(work.attempt);
        if (work.rowWorkLimit == TWorkBudget::UNLIMITED) {
            EXPECT_FALSE(work.bounded);
            continue;
        }
        EXPECT_LE(work.rowWork, work.rowWorkLimit + oneRow);
        if (work.bounded) {
            ++bounded;
            EXPECT_GE(work.rowWork, work.rowWorkLimit);
        }
    }
    // Unbounded, these frames cost two to eight times the limits: most row
    // attempts must have stopped early.
    EXPECT_GE(bounded, 4);
}

INSTANTIATE_TEST_SUITE_P(FullHd, BusyFrame,
                         ::testing::Values(TBusyFrameCase{"grid", &fullHdGrid, false},
                                           TBusyFrameCase{"grid_try_harder", &fullHdGrid, true},
                                           TBusyFrameCase{"noise", &fullHdNoise, false},
                                           TBusyFrameCase{"noise_try_harder", &fullHdNoise, true}),
                         [](const ::testing::TestParamInfo<TBusyFrameCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(CascadeBounds, AnOrdinaryFrameReachesNoLimit) {
    for (const bool tryHarder : {false, true}) {
        SCOPED_TRACE(tryHarder);
        TScanManager scanner(F::CODABAR, hintsWith(tryHarder));
        TScanTrace trace;
        scanner.setTrace(&trace);
        EXPECT_EQ(scanner.Scan(ordinaryFrame(640, 480)), nullptr);
        ASSERT_EQ(trace.work.size(), fallbackAttempts().size());
        for (const auto& work : trace.work) {
            SCOPED_TRACE(work.attempt);
            EXPECT_FALSE(work.bounded);
            EXPECT_LT(work.rowWork, work.rowWorkLimit);
        }
    }
}

TEST(CascadeBounds, AttemptsRunOnlyForTheFormatsAsked) {
    struct TCase {
        std::vector<F> formats;
        std::vector<std::string> attempts;
    };
    const std::vector<TCase> cases{
        {{F::DATA_MATRIX}, {"downscale-2", "downscale-4", "two-dimensional", "colour-channel"}},
        {{F::QR_CODE, F::DATA_MATRIX}, {"downscale-2", "downscale-4", "two-dimensional", "colour-channel"}},
        {{F::EAN_13, F::CODE_128},
         {"downscale-2", "grey-rows", "grey-rows-2", "downscale-4", "slanted-rows", "invert",
          "edge-distances", "colour-channel"}},
        {{F::CODE_39, F::QR_CODE},
         {"downscale-2", "grey-rows", "grey-rows-2", "downscale-4", "slanted-rows", "invert",
          "two-dimensional", "colour-channel"}},
    };
    const TBitmap frame = ordinaryFrame(320, 240);
    for (const TCase& c : cases) {
        auto hints = std::make_unique<TDecodeHints>();
        hints->put(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList(c.formats.begin(), c.formats.end()));
        TScanManager scanner(F::NONE, std::move(hints));
        TScanTrace trace;
        scanner.setTrace(&trace);
        EXPECT_EQ(scanner.Scan(frame), nullptr);
        EXPECT_EQ(attemptsRun(trace), c.attempts);
    }
}

} // namespace
} // namespace pavonis
