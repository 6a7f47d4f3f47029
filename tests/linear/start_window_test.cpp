// The start searches of Code 39, Code 93 and Code 128 judge each window with
// a shortcut (most windows of a busy row are turned down after one or two
// elements); each must answer exactly what the plain rule answers: the
// character classification for Code 39 and Code 93, the best of three
// patternVariance calls for Code 128. Every window of small widths, and
// random windows of wide elements.
#include "engine/linear/code128_reader.h"
#include "engine/linear/code39_reader.h"
#include "engine/linear/code93_reader.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <span>

namespace pavonis {
namespace {

// Calls check(counters) for every window of N widths from 1 to maxWidth, then
// for `samples` random windows of widths from 1 to 60.
template <size_t N, typename TCheck>
void forWindows(int32_t maxWidth, int32_t samples, TCheck&& check) {
    std::array<int32_t, N> counters{};
    counters.fill(1);
    while (true) {
        check(std::span<const int32_t, N>(counters));
        size_t i = 0;
        while (i < N && counters[i] == maxWidth) {
            counters[i++] = 1;
        }
        if (i == N) {
            break;
        }
        ++counters[i];
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> width(1, 60);
    for (int32_t s = 0; s < samples; ++s) {
        // A common scale with jitter, so that some windows come near a match.
        const int32_t unit = width(random) / 6 + 1;
        for (int32_t& counter : counters) {
            counter = s % 2 == 0 ? width(random) : unit * (1 + width(random) % 4) + width(random) % 3 - 1;
            counter = std::max(counter, 1);
        }
        check(std::span<const int32_t, N>(counters));
    }
}

TEST(StartWindow, Code39ShortcutAgreesWithTheClassification) {
    int32_t starts = 0;
    forWindows<9>(4, 200'000, [&](std::span<const int32_t, 9> counters) {
        const bool plain = TCode39Reader::narrowWideBits(counters) == TCode39Reader::STAR_ENCODING;
        ASSERT_EQ(TCode39Reader::isStartWindow(counters), plain);
        starts += plain ? 1 : 0;
    });
    EXPECT_GT(starts, 100); // the table holds start characters, not only refusals
}

TEST(StartWindow, Code93ShortcutAgreesWithTheModulePattern) {
    int32_t starts = 0;
    forWindows<6>(9, 200'000, [&](std::span<const int32_t, 6> counters) {
        const bool plain = TCode93Reader::modulePattern(counters) == TCode93Reader::CODE93_STAR_ENCODING;
        ASSERT_EQ(TCode93Reader::isStartWindow(counters), plain);
        starts += plain ? 1 : 0;
    });
    EXPECT_GT(starts, 100);
}

TEST(StartWindow, Code128StartCodeIsTheBestOfThreeVariances) {
    std::array<int32_t, 3> found{};
    forWindows<6>(9, 200'000, [&](std::span<const int32_t, 6> counters) {
        int32_t bestVariance = TCode128Reader::CODE128_AVG_LIMIT;
        int32_t bestMatch = -1;
        for (int32_t code = TCode128Reader::CODE_START_A; code <= TCode128Reader::CODE_START_C; ++code) {
            const auto widths = std::span<const int32_t>(TCode128Reader::CODE128_PATTERNS()[static_cast<size_t>(code)]).first(6);
            const int32_t variance =
                TOneDReader::patternVariance(counters, widths, TCode128Reader::CODE128_ELEMENT_LIMIT);
            if (variance < bestVariance) {
                bestVariance = variance;
                bestMatch = code;
            }
        }
        ASSERT_EQ(TCode128Reader::bestStartCode(counters), bestMatch);
        if (bestMatch >= 0) {
            ++found[static_cast<size_t>(bestMatch - TCode128Reader::CODE_START_A)];
        }
    });
    for (const int32_t count : found) {
        EXPECT_GT(count, 10); // each start code is met
    }
}

} // namespace
} // namespace pavonis
