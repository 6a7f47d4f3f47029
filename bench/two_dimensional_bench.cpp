// Time per 1280 x 720 frame without a symbol for the 2-D readers and their
// fallback attempts: a scan manager for Data Matrix alone, for QR Code and
// Data Matrix, and for the application's default set. Frames: the corpus's
// symbol-free 1280 x 720 frames (PAVONIS_CORPUS moves the corpus) and one
// synthetic cluttered frame and one of dot fields that need no corpus.
#include "engine/scan/scan_manager.h"
#include "tests/corpus/corpus_manifest.h"
#include "tools/scan/image_loader.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pavonis;

// The variable is read at run time and wins over the compiled-in PAVONIS_CORPUS_DIR. Only a null
// result falls back, so a variable set to an empty string still counts as set.
std::string corpusDirectory() {
    const char* overridden = std::getenv("PAVONIS_CORPUS");
    return overridden != nullptr ? overridden : PAVONIS_CORPUS_DIR;
}

// Blocks, bars and specks of several sizes on a mid-grey ground: many dark
// regions for the whole-frame locator to look at, none of them a symbol.
TBitmap clutterFrame() {
    const int32_t width = 1280;
    const int32_t height = 720;
    TBitmap frame(width, height);
    // The fixed seed gives the same frame in every run, which keeps timings comparable. Adding or
    // reordering calls to next() changes everything drawn after that point.
    uint32_t random = 2024;
    const auto next = [&] {
        // Unsigned arithmetic wraps modulo 2^32 by definition; in a signed type the overflow would
        // be undefined.
        random = random * 1103515245u + 12345u;
        // Takes the upper bits because the lowest bits of such a generator repeat after short
        // periods. The mask leaves 0 to 32767, so the remainders taken below are never negative.
        return static_cast<int32_t>((random >> 16) & 0x7FFF);
    };
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* line = frame.ScanLine(y);
        // Each byte is drawn separately, so the three channels of a pixel differ slightly within
        // 170 to 189.
        for (int32_t i = 0; i < frame.Stride(); ++i) {
            line[i] = static_cast<uint8_t>(170 + (next() % 20));
        }
    }
    for (int32_t shape = 0; shape < 400; ++shape) {
        const int32_t w = 2 + next() % 60;
        const int32_t h = 2 + next() % 60;
        // The ranges keep each block inside the frame without clipping: with w = 61, left is at
        // most 1218 and the last column painted is 1278.
        const int32_t left = next() % (width - w);
        const int32_t top = next() % (height - h);
        const auto grey = static_cast<uint8_t>(20 + next() % 60);
        for (int32_t y = top; y < top + h; ++y) {
            for (int32_t x = left; x < left + w; ++x) {
                uint8_t* pixel = frame.ScanLine(y) + 3 * x;
                pixel[0] = pixel[1] = pixel[2] = grey;
            }
        }
    }
    return frame;
}

// Fields of round dots that are no symbol (lattices at several pitches and
// angles, dark on light and light on dark): the worst case of the dot-printed
// Data Matrix attempt, which examines every group of like dots up to its
// limits.
TBitmap dotFieldFrame() {
    const int32_t width = 1280;
    const int32_t height = 720;
    TBitmap frame(width, height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* line = frame.ScanLine(y);
        for (int32_t i = 0; i < frame.Stride(); ++i) {
            line[i] = 200;
        }
    }
    // A square area filled with one lattice: left, top, side, pitch and diameter are in pixels,
    // and angle is in radians. light selects light dots on a dark ground.
    struct TField {
        int32_t left, top, side;
        float pitch, angle, diameter;
        bool light;
    };
    // The loops below don't clip, so each square must fit the frame: the rightmost ends at 1000 +
    // 260 = 1260 of 1280, the lowest at 380 + 320 = 700 of 720. The squares don't overlap either,
    // so their order doesn't matter.
    const TField fields[] = {{20, 20, 300, 10, 0, 7, false},     {350, 20, 300, 12, 0.4f, 8, false},
                             {680, 20, 300, 8, -0.3f, 5, false}, {1000, 20, 260, 14, 0.7f, 10, true},
                             {20, 380, 320, 9, 0.2f, 6, true},   {400, 380, 320, 11, -0.6f, 8, false}};
    for (const TField& field : fields) {
        for (int32_t y = field.top; y < field.top + field.side; ++y) {
            uint8_t* line = frame.ScanLine(y);
            for (int32_t x = field.left; x < field.left + field.side; ++x) {
                // Rotates the pixel into the lattice's axes and divides by the pitch, so that dot
                // centres fall where u and v are both whole numbers.
                const float u = (std::cos(field.angle) * static_cast<float>(x) +
                                 std::sin(field.angle) * static_cast<float>(y)) /
                                field.pitch;
                const float v = (-std::sin(field.angle) * static_cast<float>(x) +
                                 std::cos(field.angle) * static_cast<float>(y)) /
                                field.pitch;
                // The offset to the nearest dot centre, back in pixels: at pitch 10 and angle 0, x
                // = 23 gives u = 2.3 and du = 3.
                const float du = (u - std::round(u)) * field.pitch;
                const float dv = (v - std::round(v)) * field.pitch;
                // Compares twice the distance with the diameter, both squared to avoid a square
                // root. For diameter 7 and dv = 0, du = 3 is inside the dot (36 < 49) and du = 4
                // is outside (64).
                const bool dot = 4 * (du * du + dv * dv) < field.diameter * field.diameter;
                const uint8_t grey = field.light ? (dot ? 220 : 40) : (dot ? 40 : 200);
                line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = grey;
            }
        }
    }
    return frame;
}

// Loaded on the first call and then shared by the corpus benchmarks. The frames are an argument of
// scanFrames, so loading is over before the timed loop starts. Images that fail to load are left
// out, and the list may end up empty.
const std::vector<TBitmap>& corpusFrames() {
    static const std::vector<TBitmap> frames = [] {
        std::vector<TBitmap> loaded;
        const std::string directory = corpusDirectory();
        for (const auto& entry : corpus::readManifest(directory + "/manifest.jsonl")) {
            // Manifest fields are compared as text, so a size must be written exactly as "1280"
            // and "720" to match.
            if (entry.field("format") == "NONE" && entry.field("width") == "1280" && entry.field("height") == "720") {
                auto image = scan::loadImage(directory + "/" + entry.field("file"));
                if (auto* frame = std::get_if<TBitmap>(&image)) {
                    loaded.push_back(std::move(*frame));
                }
            }
        }
        return loaded;
    }();
    return frames;
}

std::unique_ptr<TScanManager> scannerFor(const TBarcodeFormatList& formats) {
    if (formats.empty()) {
        return std::make_unique<TScanManager>(TBarcodeFormat::CODABAR); // the application's default set
    }
    auto hints = std::make_unique<TDecodeHints>();
    // Here the choice of readers travels in the hints, so the format argument is NONE.
    hints->put(TDecodeHintType::POSSIBLE_FORMATS, formats);
    return std::make_unique<TScanManager>(TBarcodeFormat::NONE, std::move(hints));
}

// One scanner serves all iterations of a run, which take the frames in turn. No warm-up scan
// precedes the loop, so the scanner's first scans are timed too.
void scanFrames(benchmark::State& state, const std::vector<TBitmap>& frames, const TBarcodeFormatList& formats) {
    if (frames.empty()) {
        state.SkipWithError("no frames (corpus missing?)");
        // After SkipWithError this loop runs zero iterations.
        for (auto _ : state) {
        }
        return;
    }
    const std::unique_ptr<TScanManager> scanner = scannerFor(formats);
    size_t next = 0;
    int64_t found = 0;
    for (auto _ : state) {
        auto result = scanner->Scan(frames[next]);
        // Should stay at zero for frames without a symbol; any other value means some scans ended
        // with a read, and their time is not that of a fruitless search.
        found += result ? 1 : 0;
        benchmark::DoNotOptimize(result);
        next = (next + 1) % frames.size();
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    // kAvgIterations divides by the iteration count: 2 reads in 8 iterations are reported as 0.25.
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

// Wraps the single synthetic frame in a vector so that it runs through the same scanFrames as the
// corpus frames. It is drawn once, on first use.
const std::vector<TBitmap>& clutterFrames() {
    static const std::vector<TBitmap> frames{clutterFrame()};
    return frames;
}

const std::vector<TBitmap>& dotFieldFrames() {
    static const std::vector<TBitmap> frames{dotFieldFrame()};
    return frames;
}

void BM_DataMatrixNoSymbolDotFields(benchmark::State& state) {
    scanFrames(state, dotFieldFrames(), {TBarcodeFormat::DATA_MATRIX});
}
void BM_DataMatrixNoSymbolCorpus(benchmark::State& state) {
    scanFrames(state, corpusFrames(), {TBarcodeFormat::DATA_MATRIX});
}
void BM_DataMatrixNoSymbolClutter(benchmark::State& state) {
    scanFrames(state, clutterFrames(), {TBarcodeFormat::DATA_MATRIX});
}
void BM_TwoDimensionalNoSymbolCorpus(benchmark::State& state) {
    scanFrames(state, corpusFrames(), {TBarcodeFormat::QR_CODE, TBarcodeFormat::DATA_MATRIX});
}
void BM_DefaultSetNoSymbolCorpus(benchmark::State& state) {
    // The empty list makes scannerFor choose the default set.
    scanFrames(state, corpusFrames(), {});
}
void BM_DefaultSetNoSymbolClutter(benchmark::State& state) {
    scanFrames(state, clutterFrames(), {});
}

BENCHMARK(BM_DataMatrixNoSymbolCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataMatrixNoSymbolClutter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataMatrixNoSymbolDotFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoDimensionalNoSymbolCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultSetNoSymbolCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultSetNoSymbolClutter)->Unit(benchmark::kMillisecond);

} // namespace
