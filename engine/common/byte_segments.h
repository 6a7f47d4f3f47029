// TByteSegments: the raw bytes of each byte-mode segment of a two-dimensional
// symbol, one array per segment in the order the segments occur.
//
// A plain value: a decoder result holds one, and the BYTE_SEGMENTS metadata
// of the reader's result holds a copy, so it outlives the decoder result.
//
//   TByteSegments segments{{0x41, 0x42}, {0xFF}};
//   segments.size();   // 2
//   segments[1];       // {0xFF}
#pragma once

#include <cstdint>
#include <vector>

namespace pavonis {

using TByteSegments = std::vector<std::vector<uint8_t>>;

} // namespace pavonis
