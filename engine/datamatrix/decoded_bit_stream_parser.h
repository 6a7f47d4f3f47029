// Data Matrix bit-stream decoding: corrected data codewords -> text.
//
// The codewords start in ASCII encodation; latch codewords switch to C40, Text,
// ANSI X12, EDIFACT or Base 256 for one run, after which decoding returns to
// ASCII. Bytes stand for ISO-8859-1 characters (byte v -> U+00vv).
//
// decode() answers nullptr for every malformed stream (no codewords at all, a
// bad codeword, a value outside a character table, a Base 256 run longer than
// the data); it never throws for stream content. Every read is checked against
// the bits left before it is made, so the bit source never throws either.
// The result carries the codewords as raw bytes and, when the stream held
// Base 256 runs, one byte segment per run.
#pragma once

#include "engine/common/decoder_result.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pavonis::datamatrix {

class TDecodedBitStreamParser {
public:
    TDecodedBitStreamParser() = delete;

    static std::unique_ptr<TDecoderResult> decode(const std::vector<uint8_t>& bytes);
};

} // namespace pavonis::datamatrix
