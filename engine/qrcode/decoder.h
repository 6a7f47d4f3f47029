// TQRDecoder: decodes the sampled module grid of a QR Code symbol into a
// TDecoderResult.
//
// Reads format and version information, removes the data mask, extracts and
// de-interleaves the codewords, corrects each block with Reed-Solomon over
// GF(256) and parses the bit stream. When that fails it tries once more on the
// transposed grid, which reads symbols printed mirrored; such a result carries
// `Mirrored` (apply TQRCodeDecoderMetaData's correction to its points). ErrorsCorrected and
// ErrorCapacity of the result tell how much of the correction it used.
//
//   pavonis::TQRDecoder decoder;
//   if (auto result = decoder.decode(grid, hints)) { ... result->Text ... }
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/decode_hints.h"
#include "engine/common/decoder_result.h"
#include "engine/common/reed_solomon_decoder.h"
#include "engine/common/result_point.h"

#include <memory>
#include <vector>

namespace pavonis {

namespace qrcode {
class TBitMatrixParser;
}

// Attached to a result read from the transposed grid.
class TQRCodeDecoderMetaData {
public:
    explicit TQRCodeDecoderMetaData(bool mirrored) : FMirrored(mirrored) {}
    bool IsMirrored() const { return FMirrored; }

    // For a mirrored symbol with at least three points, swaps points[0] and
    // points[2] (bottom-left and top-right finder patterns) so that they name
    // the symbol's own corners; otherwise does nothing.
    void applyMirroredCorrection(TResultPoints& points) const;

private:
    bool FMirrored;
};

class TQRDecoder {
public:
    TQRDecoder();

    // bits: the square module grid, set = dark; modified in place (unmasked,
    // possibly transposed), so callers must not reuse it. hints may be
    // nullptr. nullptr when the grid cannot be decoded.
    std::unique_ptr<TDecoderResult> decode(TBitMatrix& bits, const TDecodeHints* hints) const;
    // image[row][column], true = dark; must be square.
    std::unique_ptr<TDecoderResult> decode(const std::vector<std::vector<bool>>& image,
                                           const TDecodeHints* hints) const;

private:
    std::unique_ptr<TDecoderResult> decodeWithParser(qrcode::TBitMatrixParser& parser,
                                                     const TDecodeHints* hints) const;
    TReedSolomonDecoder rsDecoder;
    // Scratch kept between grids so that a failed read allocates nothing:
    // the interleaved codewords and the corrected data codewords. A decoder
    // therefore serves one thread at a time (each reader owns its own).
    mutable std::vector<uint8_t> FCodewords;
    mutable std::vector<uint8_t> FData;
};

} // namespace pavonis
