// qrcode::TDecodedBitStreamParser: turns the corrected data codewords of a QR
// Code symbol into text, raw byte segments and structured-append values.
//
// The stream is a sequence of segments, each a 4-bit mode indicator followed
// by the mode's fields: numeric, alphanumeric (with FNC1 "%" escapes), byte
// (character set from the last ECI or guessed from the bytes), Kanji
// (Shift_JIS), Hanzi (GB2312), ECI, FNC1 markers and a structured-append
// header. A malformed stream (unknown mode, a field past the end, a value out
// of range, bytes the character set rejects) yields nullptr; nothing throws.
#pragma once

#include "engine/common/decode_hints.h"
#include "engine/common/decoder_result.h"
#include "engine/qrcode/error_correction_level.h"
#include "engine/qrcode/version.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pavonis::qrcode {

class TDecodedBitStreamParser {
public:
    // bytes: the data codewords (kept as the result's raw bytes); ecLevel may
    // be nullptr (the result's ECLevel is then empty); hints may be nullptr
    // (CHARACTER_SET overrides the guess for byte segments without ECI).
    // Line breaks come out as CR alone: CR LF and LF both become CR.
    static std::unique_ptr<TDecoderResult> decode(const std::vector<uint8_t>& bytes, const TVersion& version,
                                                  const TErrorCorrectionLevel* ecLevel,
                                                  const TDecodeHints* hints);
};

} // namespace pavonis::qrcode
