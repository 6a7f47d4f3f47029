// Time of the fallback cascade on a 1280 x 720 frame without a symbol (the
// frame the window scans most often: every attempt runs): the first pass
// alone, the whole cascade, and the first pass plus each attempt on its own.
// The frame is synthesised (soft shading, a few dark shapes, sensor noise),
// the same on every run.
//
//   build/bench/pavonis_cascade_bench --benchmark_filter=Cascade
#include "engine/scan/scan_manager.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <string>

namespace {

using namespace pavonis;

TBitmap sceneWithoutSymbol() {
    constexpr int32_t width = 1280;
    constexpr int32_t height = 720;
    TBitmap frame(width, height);
    std::mt19937 random(2026);
    std::normal_distribution<double> noise(0.0, 4.0);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = frame.ScanLine(y);
        for (int32_t x = 0; x < width; ++x) {
            double v = 150.0 + 50.0 * std::sin(x * 0.004) * std::cos(y * 0.006);
            // A few dark shapes: a mug, a cable, a book edge.
            if (std::hypot(x - 300.0, y - 400.0) < 90.0)
                v -= 90.0;
            if (std::abs(y - 0.3 * x - 120.0) < 6.0)
                v -= 70.0;
            if (x > 900 && x < 1150 && y > 150 && y < 560)
                v = 60.0 + 20.0 * ((y / 40) % 2);
            v += noise(random);
            const auto grey = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = grey;
        }
    }
    return frame;
}

const TBitmap& frame() {
    static const TBitmap scene = sceneWithoutSymbol();
    return scene;
}

void scanLoop(benchmark::State& state, TScanManager& scanner) {
    for (auto _ : state) {
        auto result = scanner.Scan(frame());
        if (result) {
            state.SkipWithError("the scene gave a result");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
}

void BM_FirstPassOnly(benchmark::State& state) {
    TScanManager scanner(TBarcodeFormat::CODABAR);
    scanner.setFirstPassOnly(true);
    scanLoop(state, scanner);
}
BENCHMARK(BM_FirstPassOnly)->Unit(benchmark::kMillisecond);

void BM_Cascade(benchmark::State& state) {
    TScanManager scanner(TBarcodeFormat::CODABAR);
    scanLoop(state, scanner);
}
BENCHMARK(BM_Cascade)->Unit(benchmark::kMillisecond);

// First pass plus one attempt (argument: its index in the cascade).
void BM_FirstPassAndAttempt(benchmark::State& state) {
    const auto& attempt = fallbackAttempts()[static_cast<size_t>(state.range(0))];
    state.SetLabel(std::string(attempt.name));
    TScanManager scanner(TBarcodeFormat::CODABAR);
    scanner.setAttempts({std::string(attempt.name)});
    scanLoop(state, scanner);
}
BENCHMARK(BM_FirstPassAndAttempt)
    ->DenseRange(0, static_cast<int64_t>(fallbackAttempts().size()) - 1)
    ->Unit(benchmark::kMillisecond);

} // namespace
