// Time per scan of frames built to stress the detectors, at 1920 x 1080, with
// every reader of the default set: a grid of finder-like squares (7-pixel
// patterns, two light pixels apart: the worst case of the QR finder search)
// and 3-pixel blocks of black and white noise. Each with and without
// TRY_HARDER. The target is at most 100 ms per scan.
#include "engine/common/bitmap.h"
#include "engine/common/decode_hints.h"
#include "engine/scan/scan_manager.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <random>

namespace {

using namespace pavonis;

constexpr int32_t WIDTH = 1920;
constexpr int32_t HEIGHT = 1080;

void setGrey(TBitmap& frame, int32_t x, int32_t y, uint8_t grey) {
    uint8_t* pixel = frame.ScanLine(y) + 3 * x;
    pixel[0] = pixel[1] = pixel[2] = grey;
}

TBitmap finderGridFrame() {
    // One finder-like square per 9 x 9 tile: dark ring, light ring, dark 3 x 3 centre.
    const char* tile[] = {"111111100", "100000100", "101110100", "101110100", "101110100",
                          "100000100", "111111100", "000000000", "000000000"};
    TBitmap frame(WIDTH, HEIGHT);
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x) {
            setGrey(frame, x, y, tile[y % 9][x % 9] == '1' ? 0 : 255);
        }
    }
    return frame;
}

TBitmap noiseFrame() {
    std::mt19937 random(19);
    TBitmap frame(WIDTH, HEIGHT);
    for (int32_t by = 0; by < HEIGHT; by += 3) {
        for (int32_t bx = 0; bx < WIDTH; bx += 3) {
            const uint8_t grey = (random() & 1) != 0 ? 255 : 0;
            for (int32_t y = by; y < by + 3 && y < HEIGHT; ++y) {
                for (int32_t x = bx; x < bx + 3 && x < WIDTH; ++x) {
                    setGrey(frame, x, y, grey);
                }
            }
        }
    }
    return frame;
}

void scanFrame(benchmark::State& state, const TBitmap& frame) {
    auto hints = std::make_unique<TDecodeHints>();
    if (state.range(0) != 0) {
        hints->put(TDecodeHintType::TRY_HARDER);
    }
    TScanManager scanner(TBarcodeFormat::CODABAR, std::move(hints));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanner.Scan(frame));
    }
}

void BM_FinderGrid(benchmark::State& state) {
    static const TBitmap frame = finderGridFrame();
    scanFrame(state, frame);
}

void BM_Noise(benchmark::State& state) {
    static const TBitmap frame = noiseFrame();
    scanFrame(state, frame);
}

} // namespace

BENCHMARK(BM_FinderGrid)->ArgName("try_harder")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Noise)->ArgName("try_harder")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
