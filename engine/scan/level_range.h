// The range of grey levels a frame's pixels span, its darkest and lightest
// percent left out (specks, glare and JPEG ringing do not widen it).
#pragma once

#include <array>
#include <cstdint>

namespace pavonis {

struct TLevelRange {
    int32_t low = 0;
    int32_t high = 255;

    int32_t Span() const { return high - low; }
};

// histogram[v]: how many of the total pixels have level v.
TLevelRange percentLevelRange(const std::array<int64_t, 256>& histogram, int64_t total);

} // namespace pavonis
