// Histograms of grey levels, counted for speed.
//
//   std::array<int32_t, 32> buckets;
//   pavonis::countLevels<3>(row, width, buckets);   // level >> 3 into 32 buckets
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pavonis {

// Counts each of `count` values into bucket value >> Shift, replacing what
// `buckets` held. Four partial counts over every fourth value are added at
// the end, so that a run of one grey level does not wait on one counter.
template <int Shift, typename TCount, size_t Buckets>
void countLevels(const uint8_t* values, size_t count, std::array<TCount, Buckets>& buckets) {
    static_assert(Buckets == (size_t{256} >> Shift), "one bucket per level >> Shift");
    std::array<std::array<TCount, Buckets>, 4> partial{};
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        ++partial[0][values[i] >> Shift];
        ++partial[1][values[i + 1] >> Shift];
        ++partial[2][values[i + 2] >> Shift];
        ++partial[3][values[i + 3] >> Shift];
    }
    for (; i < count; ++i) {
        ++partial[0][values[i] >> Shift];
    }
    for (size_t b = 0; b < Buckets; ++b) {
        buckets[b] = partial[0][b] + partial[1][b] + partial[2][b] + partial[3][b];
    }
}

} // namespace pavonis
