// TByteSegments: a shared list of byte arrays.
#include "engine/common/byte_segments.h"

#include <stdexcept>

namespace pavonis {

void TByteSegments::Clear() {
    FList.clear();
    FList.shrink_to_fit();
}

void TByteSegments::setCapacity(int32_t value) {
    if (value < 0) {
        throw std::invalid_argument("Capacity must not be negative.");
    }
    const auto capacity = static_cast<size_t>(value);
    // A capacity below the current count drops the segments past it: with five segments, a value
    // of 3 keeps the first three.
    if (capacity < FList.size()) {
        FList.resize(capacity);
        FList.shrink_to_fit();
    } else {
        FList.reserve(capacity);
    }
}

const std::vector<uint8_t>& TByteSegments::Segment(int32_t index) const {
    // A negative index converts to a huge size_t, so at() throws std::out_of_range for it too.
    return FList.at(static_cast<size_t>(index));
}

} // namespace pavonis
