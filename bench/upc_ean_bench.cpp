// Row decoding cost of the EAN/UPC readers: a row holding an EAN-13 symbol
// with a 5-digit add-on, and a row of random bars holding no symbol (the
// common case on a camera frame), each 1280 pixels wide.
#include "engine/common/bit_array.h"
#include "engine/linear/ean13_reader.h"
#include "engine/linear/upce_reader.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using pavonis::TUPCEANReader;

// The symbol is 95 modules of EAN-13, 9 of gap and 47 of add-on, 151 in total. At 3 pixels a
// module that is 453 pixels, so from x = 200 it ends at 653, inside the row.
constexpr int32_t ROW_WIDTH = 1280;
constexpr int32_t PIXELS_PER_MODULE = 3;

// Appends elements of the given module widths, alternating colour, starting with `black`.
void appendElements(std::vector<bool>& modules, const int32_t* widths, size_t count, bool black) {
    for (size_t i = 0; i < count; ++i) {
        // black is passed by value, so flipping it does not reach the caller. A following call
        // must therefore state its own starting colour, the opposite of the last element appended.
        modules.insert(modules.end(), static_cast<size_t>(widths[i]), black);
        black = !black;
    }
}

// EAN-13 4006381333931 with add-on 52495 (first digit 4: parity A B A A B B;
// add-on check value 1: parity B A B A A).
std::vector<bool> symbolModules() {
    std::vector<bool> modules;
    const int32_t guard[] = {1, 1, 1};
    const int32_t middle[] = {1, 1, 1, 1, 1};
    const std::string left = "006381";
    const bool leftEven[] = {false, true, false, false, true, true};
    appendElements(modules, guard, 3, true);
    for (size_t i = 0; i < 6; ++i) {
        const auto digit = static_cast<size_t>(left[i] - '0');
        // The table holds the odd-parity patterns at 0 to 9 and the even ones at 10 to 19. The
        // second digit drawn, an even 0, takes entry 10, and the fifth, an even 8, takes entry 18.
        // The leading 4 is not drawn but carried by this choice.
        const auto& pattern = TUPCEANReader::DIGIT_PATTERNS_LG[leftEven[i] ? 10 + digit : digit];
        appendElements(modules, pattern.data(), 4, false);
    }
    // A left digit starts white and ends black after four elements, so the middle guard starts
    // white. Its five elements end white, which is why the right digits start black.
    appendElements(modules, middle, 5, false);
    for (const char c : std::string("333931")) {
        appendElements(modules, TUPCEANReader::DIGIT_PATTERNS_L[static_cast<size_t>(c - '0')].data(), 4,
                       true);
    }
    appendElements(modules, guard, 3, true);
    modules.insert(modules.end(), 9, false);
    const int32_t addOnGuard[] = {1, 1, 2};
    appendElements(modules, addOnGuard, 3, true);
    const std::string addOn = "52495";
    // The parity follows from the check value: 3 * (5 + 4 + 5) + 9 * (2 + 9) = 141, whose last
    // digit is 1.
    const bool addOnEven[] = {true, false, true, false, false};
    for (size_t i = 0; i < 5; ++i) {
        const auto digit = static_cast<size_t>(addOn[i] - '0');
        appendElements(modules, TUPCEANReader::DIGIT_PATTERNS_LG[addOnEven[i] ? 10 + digit : digit].data(), 4,
                       false);
        // Separators stand between add-on digits, so the fifth digit gets none.
        if (i != 4) {
            const int32_t separator[] = {1, 1};
            appendElements(modules, separator, 2, false);
        }
    }
    return modules;
}

std::shared_ptr<pavonis::TBitArray> symbolRow() {
    auto row = pavonis::TBitArrayHelpers::CreateBitArray(ROW_WIDTH);
    int32_t x = 200;
    for (const bool black : symbolModules()) {
        if (black) {
            row->setRange(x, x + PIXELS_PER_MODULE);
        }
        x += PIXELS_PER_MODULE;
    }
    return row;
}

std::shared_ptr<pavonis::TBitArray> noiseRow() {
    auto row = pavonis::TBitArrayHelpers::CreateBitArray(ROW_WIDTH);
    // The fixed seed gives both noise benchmarks the same row and repeats it from run to run with
    // the same standard library.
    std::mt19937 random(42);
    std::uniform_int_distribution<int32_t> width(1, 12);
    bool black = false;
    for (int32_t x = 0; x < ROW_WIDTH;) {
        // A width of at least 1 makes the loop advance, and the clamp keeps the last bar inside
        // the row.
        const int32_t end = std::min(ROW_WIDTH, x + width(random));
        if (black) {
            row->setRange(x, end);
        }
        black = !black;
        x = end;
    }
    return row;
}

void BM_EAN13RowWithAddOn(benchmark::State& state) {
    pavonis::TEAN13Reader reader;
    auto row = symbolRow();
    // Checked once before timing, so that a symbol that fails to decode is reported as an error
    // instead of being timed as a fast failure.
    if (!reader.decodeRow(0, *row, nullptr)) {
        state.SkipWithError("symbol row did not decode");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.decodeRow(0, *row, nullptr));
    }
}
BENCHMARK(BM_EAN13RowWithAddOn);

void BM_EAN13NoiseRow(benchmark::State& state) {
    pavonis::TEAN13Reader reader;
    auto row = noiseRow();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.decodeRow(0, *row, nullptr));
    }
}
BENCHMARK(BM_EAN13NoiseRow);

void BM_UPCENoiseRow(benchmark::State& state) {
    pavonis::TUPCEReader reader;
    auto row = noiseRow();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.decodeRow(0, *row, nullptr));
    }
}
BENCHMARK(BM_UPCENoiseRow);

} // namespace
