// TTwoDimensionalAttempts: further tries for QR Code and Data Matrix symbols
// after the first pass over a frame found nothing.
//
// Each attempt is a small named step: it makes another black image of the
// frame (the first pass's own matrix, its inverse, the inverted grey image,
// a smoothed, a contrast-stretched, a halved or a doubled grey image) and
// runs the 2-D readers on it: the QR Code reader, the centre-out Data Matrix reader and the
// whole-frame Data Matrix locator (frame_locator.h); then come further
// triples of QR finder centres (finder_triples.h) and, last, Data Matrix
// symbols printed as separate dots, in crops where the dots are joined into
// modules (dot_joiner.h). The list is in attemptNames(); the first read ends
// the search.
//
// A result of these attempts counts only when its Reed-Solomon correction left
// a margin (TDecoderResult::withinCorrectionMargin) and the bit stream parsed completely, so
// that a grid sampled from clutter cannot pass as a symbol.
//
//   pavonis::TTwoDimensionalAttempts attempts(true, true);   // QR Code, Data Matrix
//   if (!result) result = attempts.tryTwoDimensionalAttempts(*greySource, firstPassImage);
//
// The instance keeps its working buffers between frames; one instance serves
// one thread at a time.
#pragma once

#include "engine/common/binary_bitmap.h"
#include "engine/common/bit_matrix.h"
#include "engine/common/decoder_result.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/luminance_source.h"
#include "engine/common/read_result.h"
#include "engine/datamatrix/data_matrix_reader.h"
#include "engine/datamatrix/decoder.h"
#include "engine/datamatrix/dot_joiner.h"
#include "engine/datamatrix/frame_locator.h"
#include "engine/qrcode/corner_search.h"
#include "engine/qrcode/finder_triples.h"
#include "engine/qrcode/qr_code_reader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pavonis {

class TTwoDimensionalAttempts {
public:
    TTwoDimensionalAttempts(bool readQRCode, bool readDataMatrix);

    // Frames up to this size also get the full-size smoothed and doubled attempts.
    static constexpr int64_t SMALL_FRAME_PIXELS = 640 * 480;
    // In larger frames, regions up to this side are doubled, up to this many
    // doubled pixels per frame.
    static constexpr int32_t MAX_DOUBLED_SIDE = 400;
    static constexpr int64_t MAX_DOUBLED_PIXELS = 1000 * 1000;
    // Frames up to this size also get the finder-triple search on the grey
    // frame thresholded at its local mean.
    static constexpr int64_t MAX_LOCAL_MEAN_PIXELS = 1280 * 720;

    // The first symbol any attempt reads, or nullptr. `firstPass` is the
    // first pass's binary image of `source` (its black matrix is reused).
    std::unique_ptr<TReadResult> tryTwoDimensionalAttempts(TLuminanceSource& source, TBinaryBitmap& firstPass);

    // Every distinct symbol the attempts find (each text once), for listing
    // all symbols of a frame.
    std::vector<std::unique_ptr<TReadResult>> findAll(TLuminanceSource& source, TBinaryBitmap& firstPass);

    // The names of the attempts, in the order they are tried.
    static const std::vector<std::string>& attemptNames();

    // The name of the attempt that gave the last result ("" for none).
    const std::string& lastAttempt() const { return FLastAttempt; }

private:
    using TSink = std::function<bool(std::unique_ptr<TReadResult>)>; // true: stop

    // Runs every attempt in turn, handing each result to `sink`.
    void run(TLuminanceSource& source, TBinaryBitmap& firstPass, const TSink& sink);

    bool FReadQRCode;
    bool FReadDataMatrix;
    TQRCodeReader FQRReader{true};
    TQRDecoder FQRDecoder;
    qrcode::TCornerSearchBuffers FCornerSearch;
    qrcode::TFinderTripleReader FTripleReader;
    datamatrix::TDataMatrixReader FDataMatrixReader{true};
    datamatrix::TDataMatrixDecoder FDataMatrixDecoder;
    datamatrix::TFrameLocator FLocator;
    datamatrix::TDotJoiner FDotJoiner;
    std::vector<datamatrix::TFrameBox> FFirstDots;    // the dots of the first pass's matrix
    std::vector<datamatrix::TFrameBox> FInvertedDots; // and of its inverse
    TBitMatrix FInverted{1, 1};
    std::unique_ptr<THybridBinarizer> FBinarizer; // of the derived grey images, made on first use
    std::vector<uint8_t> FWork;
    std::vector<uint8_t> FCrop;
    std::vector<uint8_t> FCropStretched;
    std::vector<uint16_t> FSmoothRows;
    std::vector<uint8_t> FStretched;
    std::vector<datamatrix::TFrameBox> FFirstBoxes;
    std::vector<datamatrix::TFrameBox> FBoxes;
    // A grid sampled on a dot crop, and the sampler's module centres of a row.
    TBitMatrix FDotGrid{1, 1};
    std::vector<float> FSamplerRow;
    float FOffsetX = 0; // where the image being read sits in the frame
    float FOffsetY = 0;
    std::string FLastAttempt;
};

} // namespace pavonis
