// The EAN/UPC start guard search judges only the windows that have their
// quiet zone and then works out whether the plain search would have reached
// them; it must answer exactly what the plain search answers. The plain
// search is kept here as the reference: every row up to 16 pixels, then
// random rows made of runs, many of them near the 1:1:1 guard and long
// stretches of matching windows (a matched window without quiet zone makes
// the plain search skip the next one).
#include "engine/linear/upc_ean_reader.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <vector>

namespace pavonis {
namespace {

using TRange = TUPCEANReader::TRange;

// The plain search: the next matching window; accepted with white over its
// own width before it, else the search goes on from the window's end.
std::optional<TRange> plainStartGuard(const TBitArray& row) {
    int32_t nextStart = 0;
    while (true) {
        const std::optional<TRange> range =
            TUPCEANReader::findGuardPattern(row, nextStart, false, TUPCEANReader::GUARD_START_END);
        if (!range) {
            return std::nullopt;
        }
        const int32_t start = (*range)[0];
        nextStart = (*range)[1];
        const int32_t quietStart = start - (nextStart - start);
        if (quietStart >= 0 && row.isRange(quietStart, start, false)) {
            return range;
        }
    }
}

TBitArray rowOfRuns(const std::vector<int32_t>& runs, bool blackFirst) {
    int32_t size = 0;
    for (const int32_t run : runs) {
        size += run;
    }
    TBitArray row(size);
    int32_t x = 0;
    bool black = blackFirst;
    for (const int32_t run : runs) {
        if (black) {
            row.setRange(x, x + run);
        }
        x += run;
        black = !black;
    }
    return row;
}

void expectSame(const TBitArray& row, int32_t& found) {
    const std::optional<TRange> plain = plainStartGuard(row);
    const std::optional<TRange> fast = TUPCEANReader::findStartGuardPattern(row);
    ASSERT_EQ(fast.has_value(), plain.has_value());
    if (plain) {
        ASSERT_EQ((*fast)[0], (*plain)[0]);
        ASSERT_EQ((*fast)[1], (*plain)[1]);
        ++found;
    }
}

TEST(UPCEANStartGuard, EverySmallRowAgreesWithThePlainSearch) {
    int32_t found = 0;
    for (int32_t size = 1; size <= 16; ++size) {
        for (uint32_t bits = 0; bits < (1u << size); ++bits) {
            TBitArray row(size);
            for (int32_t i = 0; i < size; ++i) {
                row.setBit(i, ((bits >> i) & 1u) != 0);
            }
            expectSame(row, found);
        }
    }
    EXPECT_GT(found, 1000); // rows with a guard, not only refusals
}

TEST(UPCEANStartGuard, RandomRowsAgreeWithThePlainSearch) {
    std::mt19937 random(19);
    std::uniform_int_distribution<int32_t> percent(0, 99);
    int32_t found = 0;
    int32_t skippedMatches = 0;
    for (int32_t sample = 0; sample < 60'000; ++sample) {
        // A module width, and per row how often a run is plain random, a
        // module with one pixel of jitter, or a wide white (a quiet zone).
        const int32_t unit = 1 + percent(random) % 6;
        const int32_t randomShare = percent(random);
        const int32_t quietShare = percent(random) % 12;
        // Every tenth row long, past the windows the search keeps at once.
        const int32_t runCount = 2 + percent(random) % 30 + (sample % 10 == 0 ? 3 * percent(random) : 0);
        std::vector<int32_t> runs;
        for (int32_t i = 0; i < runCount; ++i) {
            const int32_t roll = percent(random);
            int32_t run = 0;
            if (roll < quietShare) {
                run = unit * (2 + percent(random) % 4) + percent(random) % 3 - 1;
            } else if (roll < quietShare + randomShare) {
                run = 1 + percent(random) % (3 * unit + 2);
            } else {
                run = unit + percent(random) % 3 - 1;
            }
            runs.push_back(std::max(run, 1));
        }
        const TBitArray row = rowOfRuns(runs, sample % 2 == 0);
        expectSame(row, found);
        if (HasFatalFailure()) {
            return;
        }
        // Rows where the plain search passes over a matched window without
        // quiet zone before its answer: the skip rule is exercised.
        const std::optional<TRange> first =
            TUPCEANReader::findGuardPattern(row, 0, false, TUPCEANReader::GUARD_START_END);
        const std::optional<TRange> plain = plainStartGuard(row);
        if (first && plain && (*first)[0] != (*plain)[0]) {
            ++skippedMatches;
        }
    }
    EXPECT_GT(found, 5000);
    EXPECT_GT(skippedMatches, 1000);
}

// Long rows of nothing but 1:1:1 windows (every window matches) ending in a
// quiet zone and a guard: the answer depends on the parity of the run of
// matches, across more windows than the search keeps at once.
TEST(UPCEANStartGuard, LongRunsOfMatchingWindowsKeepTheirParity) {
    int32_t found = 0;
    for (int32_t unit = 1; unit <= 3; ++unit) {
        for (int32_t bars = 1; bars <= 140; ++bars) {
            for (int32_t quiet = 2; quiet <= 4; ++quiet) {
                std::vector<int32_t> runs{unit * 5};
                for (int32_t i = 0; i < bars; ++i) {
                    runs.push_back(unit);
                    runs.push_back(unit);
                }
                runs.back() = unit * quiet; // a white of quiet modules
                for (int32_t i = 0; i < 3; ++i) {
                    runs.push_back(unit);
                    runs.push_back(unit);
                }
                expectSame(rowOfRuns(runs, false), found);
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }
    EXPECT_GT(found, 100);
}

} // namespace
} // namespace pavonis
