// TQRCodeReader: the QR Code member of the reader family.
//
// decode() takes the binary image's black matrix and either locates the symbol
// with TDetector or, with the PURE_BARCODE hint, cuts the module grid straight
// out of a clean, unrotated image that holds nothing but the symbol (and white
// around it). The grid is decoded (mirrored symbols included) and returned as
// a QR_CODE result with the text, the raw data codewords, the points
// (bottom-left, top-left, top-right finder centres and, when found, the
// alignment pattern; none on the pure path) and the metadata
// ERROR_CORRECTION_LEVEL, BYTE_SEGMENTS and the structured-append sequence
// and parity where the symbol has them. nullptr when there is no readable
// QR Code. The reader keeps no state between images (only buffers it
// reuses).
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/reader.h"
#include "engine/qrcode/decoder.h"
#include "engine/qrcode/detector.h"
#include "engine/qrcode/finder_pattern.h"

#include <memory>
#include <optional>

namespace pavonis {

class TBinaryBitmap;

class TQRCodeReader : public IReader {
public:
    // With requireCorrectionMargin, a grid whose correction used more than
    // three quarters of its capacity is no result (see
    // TDecoderResult::withinCorrectionMargin); the fallback attempts use it.
    explicit TQRCodeReader(bool requireCorrectionMargin = false)
        : FRequireCorrectionMargin(requireCorrectionMargin) {}

    using IReader::decode;
    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const TDecodeHints* hints) override;
    void reset() override {}

    // The module grid of a pure symbol: its size from the top-left finder's
    // diagonal and the outermost dark pixels, each module read at its centre.
    // Nothing when the dark area is not a plausible square symbol.
    static std::optional<TBitMatrix> cutPureGrid(const TBitMatrix& image);

    // The result of a decoded grid whose corners are `points` (nothing for a
    // pure symbol): a mirrored symbol's bottom-left and top-right swapped so
    // that they name its own corners, the decoder's metadata and the
    // structured-append position added.
    static std::unique_ptr<TReadResult> resultFrom(const TDecoderResult& decoded, TResultPoints points);

private:
    static std::optional<float> pureModuleSize(int32_t firstX, int32_t firstY, const TBitMatrix& image);

    bool FRequireCorrectionMargin;
    TQRDecoder FDecoder;
    // The finder's centre list and the detector's grid, points and search
    // buffers, kept between frames for their capacity (they carry nothing
    // from one decode to the next).
    qrcode::TFinderPatterns FFinderCenters;
    qrcode::TDetectorBuffers FDetection;
};

} // namespace pavonis
