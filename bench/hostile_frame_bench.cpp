// Time per scan of frames built to stress the detectors, at 1920 x 1080, with
// every reader of the default set: a grid of finder-like squares (7-pixel
// patterns, two light pixels apart: the worst case of the QR finder search)
// 3-pixel blocks of black and white noise, and the costliest frame the
// whole-scan fuzz target found (the grid's tile damaged: a tenth row, a few
// grey pixels; dearer than the grid under TRY_HARDER). Each with and without
// TRY_HARDER. The target is at most 100 ms per scan.
#include "engine/common/bitmap.h"
#include "engine/common/decode_hints.h"
#include "engine/scan/scan_manager.h"
#include "support/hostile_frames.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>

namespace {

using namespace pavonis;

constexpr int32_t WIDTH = 1920;
constexpr int32_t HEIGHT = 1080;

TBitmap finderGridFrame() { return test::finderGrid(WIDTH, HEIGHT); }
TBitmap noiseFrame() { return test::blockNoise(WIDTH, HEIGHT, 3, 19); }
TBitmap damagedGridFrame() { return test::damagedFinderGrid(WIDTH, HEIGHT); }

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

void BM_DamagedGrid(benchmark::State& state) {
    static const TBitmap frame = damagedGridFrame();
    scanFrame(state, frame);
}

} // namespace

BENCHMARK(BM_FinderGrid)->ArgName("try_harder")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Noise)->ArgName("try_harder")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DamagedGrid)->ArgName("try_harder")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
