// TDecoderResult: what a two-dimensional bit-stream decoder hands its reader.
//
// Plain public fields. Construction with neither raw bytes nor text throws
// std::invalid_argument "Text or rawbytes cannot be nil or empty". `Other`
// carries decoder-specific extra data (for instance the QR decoder's mirror
// record), owned by the result; read it back with std::any_cast.
#pragma once

#include "engine/common/byte_segments.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pavonis {

class TDecoderResult {
public:
    // Both structured-append values -1.
    TDecoderResult(std::vector<uint8_t> rawBytes, std::u16string text,
                   std::shared_ptr<IByteSegments> byteSegments, std::u16string ecLevel);
    TDecoderResult(std::vector<uint8_t> rawBytes, std::u16string text,
                   std::shared_ptr<IByteSegments> byteSegments, std::u16string ecLevel, int32_t saSequence,
                   int32_t saParity);

    // True when both the parity and the sequence number are 0 or greater.
    bool StructuredAppend() const {
        return StructuredAppendParity >= 0 && StructuredAppendSequenceNumber >= 0;
    }

    std::shared_ptr<IByteSegments> ByteSegments;
    std::u16string ECLevel;
    int32_t Erasures = 0;
    // Codewords the Reed-Solomon correction changed, and the most it could
    // have changed (half the error-correction codewords of every block).
    int32_t ErrorsCorrected = 0;
    int32_t ErrorCapacity = 0;

    // True when the correction changed at most three quarters of what it could
    // have repaired. A grid sampled from something that is no symbol decodes,
    // when at all, almost always only by using the whole capacity: for the
    // smallest symbols (two correctable codewords) one changed codeword instead
    // of two shrinks the set of words that decode by a factor near a thousand.
    bool withinCorrectionMargin() const { return 4 * ErrorsCorrected <= 3 * ErrorCapacity; }
    std::any Other;
    std::vector<uint8_t> RawBytes;
    int32_t StructuredAppendParity = -1;
    int32_t StructuredAppendSequenceNumber = -1;
    std::u16string Text;
};

} // namespace pavonis
