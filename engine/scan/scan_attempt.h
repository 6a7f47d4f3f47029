// The fallback cascade: what the scanner tries after the first pass (the
// binarizer rows and black matrix every reader sees first) found nothing.
//
// Each attempt is one small named function that looks at the frame another
// way (a smaller scale, the grey profile of the rows, another binarization,
// the inverted image, ...) and asks the readers again. The cascade runs them
// in list order, cheapest and most likely first, and stops at the first that
// reads; each was kept because the corpus showed it reads frames the
// attempts before it miss (bench/corpus_rates.py, see the README).
//
// Adding an attempt is one function and one line in fallbackAttempts() in
// scan_attempt.cpp:
//
//   std::unique_ptr<TReadResult> readDotMatrix(TScanFrame& frame);   // your attempt
//   ...
//   {"dot-matrix", &readDotMatrix},                                  // its place in the list
//
// An attempt returns nullptr when it reads nothing, its result's points in
// frame pixels. Weakly checked linear reads already follow the second-line
// rule inside the row readers (row_agreement.h); other attempts must check
// their results as strictly. Working buffers live in TScanWork, which the
// scanner keeps from frame to frame; an attempt that records what it saw for
// a debug view does so only when frame.trace is set.
#pragma once

#include "engine/common/bitmap.h"
#include "engine/common/decode_hints.h"
#include "engine/common/luminance_source.h"
#include "engine/common/read_result.h"
#include "engine/common/work_budget.h"
#include "engine/linear/grey_row_scanner.h"
#include "engine/linear/one_d_reader.h"
#include "engine/scan/frame_buffers.h"
#include "engine/scan/multi_format_reader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pavonis {

class TBinaryBitmap;
class TBudgetedBinarizer;
class TUPCEANEdgeReader;
class TTwoDimensionalAttempts;

// What the attempt that read (or the last one) saw, for a debug image: its
// binarized image (0 black, 255 white, 128 for pixels it did not decide;
// grey-row attempts: the grey frame, with the scanned rows as decided),
// how many frame pixels one of its pixels spans, and the rows it scanned.
struct TScanTrace {
    std::string attempt;
    int32_t width = 0;
    int32_t height = 0;
    float scale = 1.0f;
    std::vector<uint8_t> pixels;
    std::vector<int32_t> rows;

    // The row work of each cascade attempt the scan ran, in order.
    struct TAttemptWork {
        std::string attempt;
        int64_t rowWork = 0;      // spent (TScanAttempt::rowWorkLimit)
        int64_t rowWorkLimit = 0;
        bool bounded = false;     // the limit ended the attempt's search early
    };
    std::vector<TAttemptWork> work;
};

// State the attempts keep between frames.
struct TScanWork {
    TScanWork();
    ~TScanWork(); // where TTwoDimensionalAttempts is complete
    TScanWork(const TScanWork&) = delete;
    TScanWork& operator=(const TScanWork&) = delete;

    TFrameBuffers buffers;
    TGreyRowScanner greyRows;
    std::unique_ptr<TTwoDimensionalAttempts> twoDimensional; // made on first use
    // The row work of the attempt running (see the limits in scan_attempt.cpp).
    TWorkBudget rowWork;
    // The frame averaged over 2 x 2 pixels, made by the first attempt that
    // needs it and kept for the others of the same frame.
    std::vector<uint8_t> half;
    bool halfReady = false;
    // Kept for their storage: the row readers among the scanner's readers
    // (refilled by TScanFrame::linearReaders) and the binarizer of the
    // attempts that run every reader on a derived image (made on first use).
    std::vector<TOneDReader*> linear;
    std::unique_ptr<TBudgetedBinarizer> readerBinarizer;
    // The edge-distance attempt's reader (made on first use, for the formats
    // of the scanner's hints).
    std::unique_ptr<TUPCEANEdgeReader> edgeReader;

    // Forgets what belonged to the last frame.
    void beginFrame() { halfReady = false; }
};

// One frame as the attempts see it.
struct TScanFrame {
    TBaseLuminanceSource& grey;  // the frame's grey image, as the first pass saw it
    TMultiFormatReader& readers; // every reader of the scanner, hints set
    const TDecodeHints* hints;   // the scanner's hints
    TScanWork& work;
    TScanTrace* trace = nullptr; // set when a debug view was asked for
    TBinaryBitmap* firstPass = nullptr; // the first pass's binary image of `grey` (its matrix is kept)
    const TBitmap* colour = nullptr;    // the colour frame `grey` was made from (null for grey input)

    // The row readers among `readers`, in list order (in work.linear).
    const std::vector<TOneDReader*>& linearReaders() const;
};

using TScanAttemptFunction = std::unique_ptr<TReadResult> (*)(TScanFrame& frame);

// Which readers an attempt can give a result with: an attempt is skipped
// when the scanner has none of them (UPC_EAN: an EAN-13, EAN-8, UPC-A or
// UPC-E reader).
enum class TAttemptReaders { ANY, LINEAR, TWO_DIMENSIONAL, UPC_EAN };

struct TScanAttempt {
    std::string_view name;
    TScanAttemptFunction run;
    TAttemptReaders readers = TAttemptReaders::ANY;
    // The row work the attempt may spend (TScanWork::rowWork): edges of the
    // rows it hands to row readers, counted once per reader that reads the
    // row, TRY_HARDER's turned rows included. The bound keeps a frame that is
    // busy everywhere (noise, textiles, tiled patterns) from costing many
    // times what a frame with a symbol costs; see fallbackAttempts().
    int64_t rowWorkLimit = TWorkBudget::UNLIMITED;
};

// The cascade, in the order it runs.
std::span<const TScanAttempt> fallbackAttempts();

// The attempts (each documented at its definition).
std::unique_ptr<TReadResult> readDownscaled2(TScanFrame& frame);
std::unique_ptr<TReadResult> readDownscaled4(TScanFrame& frame);
std::unique_ptr<TReadResult> readGreyRows(TScanFrame& frame);
std::unique_ptr<TReadResult> readGreyRowsDownscaled2(TScanFrame& frame);
std::unique_ptr<TReadResult> readSlantedGreyRows(TScanFrame& frame);
std::unique_ptr<TReadResult> readInverted(TScanFrame& frame);
std::unique_ptr<TReadResult> readTwoDimensional(TScanFrame& frame);
std::unique_ptr<TReadResult> readEdgeDistances(TScanFrame& frame); // edge_distance_attempt.cpp
std::unique_ptr<TReadResult> readColourChannel(TScanFrame& frame); // colour_channel_attempt.cpp

// Every reader of the frame on `source` (a grey image of the frame's size),
// through the hybrid binarizer, its rows counted against the attempt's row
// work; for attempts kept in files of their own.
std::unique_ptr<TReadResult> readEveryReader(TScanFrame& frame, TLuminanceSource& source);

// Records what the first pass saw (its black matrix and rows) in `trace`.
void traceFirstPass(TLuminanceSource& grey, TScanTrace& trace);

} // namespace pavonis
