// TDataMatrixReader: the Data Matrix reader of the multi-format reader.
//
// decode() locates the symbol in the image's black matrix (with the detector,
// or directly when the PURE_BARCODE hint says the image holds nothing but an
// upright symbol), decodes it and answers a result with the text, the data
// codewords as raw bytes, the corner points [top-left, bottom-left,
// bottom-right, top-right] (none in pure mode) and BYTE_SEGMENTS metadata
// when the symbol held Base 256 data. It answers nullptr when there is no
// readable symbol and never throws for image content. It keeps nothing
// between calls but buffers it reuses.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/reader.h"
#include "engine/common/result_point.h"
#include "engine/datamatrix/decoder.h"
#include "engine/datamatrix/detector.h"

#include <memory>
#include <optional>
#include <vector>

namespace pavonis::datamatrix {

class TDataMatrixReader : public IReader {
public:
    // With requireCorrectionMargin, a grid whose correction used more than
    // three quarters of its capacity is no result (see
    // TDecoderResult::withinCorrectionMargin); the fallback attempts use it.
    explicit TDataMatrixReader(bool requireCorrectionMargin = false)
        : FRequireCorrectionMargin(requireCorrectionMargin) {}

    using IReader::decode;
    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const TDecodeHints* hints) override;
    void reset() override {}

private:
    // The module grid of an image holding the symbol alone, axis-aligned.
    static std::optional<TBitMatrix> readPureModules(const TBitMatrix& image);
    // The width of the dark run that starts at the symbol's top-left pixel.
    static std::optional<int32_t> pureModuleSize(const std::vector<int32_t>& leftTopBlack,
                                                 const TBitMatrix& image);

    bool FRequireCorrectionMargin;
    TDataMatrixDecoder decoder;
    // The detector's grid, points and sampling buffer, kept between images
    // for their storage (they carry nothing from one decode to the next).
    TDataMatrixDetection FDetection;
    const TResultPoints NO_POINTS{};
};

} // namespace pavonis::datamatrix
