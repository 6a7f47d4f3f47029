// TDecoderResult construction.
#include "engine/common/decoder_result.h"

#include <stdexcept>

namespace pavonis {

// Passes -1 for both structured-append values, so StructuredAppend() reports false.
TDecoderResult::TDecoderResult(std::vector<uint8_t> rawBytes, std::u16string text, TByteSegments byteSegments,
                               std::u16string ecLevel)
    : TDecoderResult(std::move(rawBytes), std::move(text), std::move(byteSegments), std::move(ecLevel), -1,
                     -1) {}

TDecoderResult::TDecoderResult(std::vector<uint8_t> rawBytes, std::u16string text, TByteSegments byteSegments,
                               std::u16string ecLevel, int32_t saSequence, int32_t saParity)
    : ByteSegments(std::move(byteSegments)), ECLevel(std::move(ecLevel)), RawBytes(std::move(rawBytes)),
      StructuredAppendParity(saParity), StructuredAppendSequenceNumber(saSequence), Text(std::move(text)) {
    // The test reads the members because the initializer list has already moved from the
    // parameters. Either one is enough: text without raw bytes is accepted, and only both being
    // empty throws.
    if (RawBytes.empty() && Text.empty()) {
        throw std::invalid_argument("Text or rawbytes cannot be nil or empty");
    }
}

} // namespace pavonis
