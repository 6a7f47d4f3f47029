// Time from a 24-bit camera frame to black and white: the grey conversion
// (CreateFromBitmap) plus the block-threshold black matrix, as every scan
// does it, and the per-row black rows the linear readers ask for.
//
// The frame is synthetic but camera-like: uneven lighting, sensor noise, a
// printed label with bars and a two-dimensional module grid, and a textured
// background, so that both the flat-block and the contrast-block paths run.
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/rgb_luminance_source.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

namespace pavonis {
namespace {

TBitmap cameraLikeFrame(int32_t width, int32_t height) {
    TBitmap frame(width, height);
    std::mt19937 random(static_cast<uint32_t>(width * 7919 + height));
    std::normal_distribution<float> noise(0.0f, 6.0f);
    std::uniform_int_distribution<int32_t> module(0, 1);
    // A 33 x 33 grid of random dark and light modules, fixed per frame.
    std::vector<int32_t> grid(33 * 33);
    for (int32_t& cell : grid) {
        cell = module(random);
    }
    const int32_t labelLeft = width / 5, labelTop = height / 4;
    const int32_t labelRight = width - width / 5, labelBottom = height - height / 4;
    const int32_t moduleSize = std::max(2, width / 240);
    const int32_t gridLeft = width / 2 + width / 20, gridTop = labelTop + height / 20;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* pixel = frame.ScanLine(y);
        for (int32_t x = 0; x < width; ++x, pixel += 3) {
            // Light falls off from the top left corner.
            float level = 170.0f - 60.0f * static_cast<float>(x + y) / static_cast<float>(width + height);
            // Desk texture outside the label.
            if (x < labelLeft || x >= labelRight || y < labelTop || y >= labelBottom) {
                level -= static_cast<float>(((x / 13) ^ (y / 17)) & 3) * 12.0f;
            } else {
                level += 50.0f; // white paper
                const int32_t bar = (x - labelLeft) / moduleSize;
                if (x < width / 2 && y < labelBottom - height / 10 && ((bar * 7) % 5 < 2)) {
                    level = 35.0f; // bars
                }
                const int32_t gx = (x - gridLeft) / moduleSize, gy = (y - gridTop) / moduleSize;
                if (gx >= 0 && gy >= 0 && gx < 33 && gy < 33 &&
                    grid[static_cast<size_t>(gy * 33 + gx)] != 0) {
                    level = 30.0f; // modules
                }
            }
            level += noise(random);
            const auto value = static_cast<uint8_t>(std::clamp(level, 0.0f, 255.0f));
            pixel[0] = static_cast<uint8_t>(std::min(255, value + 6)); // slightly blue-tinted camera
            pixel[1] = value;
            pixel[2] = static_cast<uint8_t>(std::max(0, value - 4));
        }
    }
    return frame;
}

void BM_FrameToBlackMatrix(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    const TBitmap frame = cameraLikeFrame(width, height);
    for (auto _ : state) {
        auto source = TRGBLuminanceSource::CreateFromBitmap(frame, width, height);
        THybridBinarizer binarizer(source.get());
        benchmark::DoNotOptimize(binarizer.BlackMatrix());
    }
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(width) * height / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FrameToBlackMatrix)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMicrosecond);

void BM_FrameConversion(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    const TBitmap frame = cameraLikeFrame(width, height);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TRGBLuminanceSource::CreateFromBitmap(frame, width, height));
    }
}
BENCHMARK(BM_FrameConversion)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMicrosecond);

// Every row of the frame as a black row, reusing one bit row, as a linear reader would.
// Every row of a frame, asked for by `readers` linear readers in turn. A new
// binarizer per frame, as each scan makes one: rows it has decided once are
// only copied for the next reader.
void blackRows(benchmark::State& state, int32_t readers) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    const TBitmap frame = cameraLikeFrame(width, height);
    auto source = TRGBLuminanceSource::CreateFromBitmap(frame, width, height);
    std::shared_ptr<TBitArray> row;
    for (auto _ : state) {
        THybridBinarizer binarizer(source.get());
        for (int32_t reader = 0; reader < readers; ++reader) {
            for (int32_t y = 0; y < height; ++y) {
                auto black = binarizer.GetBlackRow(y, row);
                if (black) {
                    row = std::move(black);
                }
            }
        }
        benchmark::DoNotOptimize(row);
    }
}
void BM_BlackRows(benchmark::State& state) {
    blackRows(state, 1);
}
void BM_BlackRowsEightReaders(benchmark::State& state) {
    blackRows(state, 8);
}
BENCHMARK(BM_BlackRows)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlackRowsEightReaders)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pavonis
