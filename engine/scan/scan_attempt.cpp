// The attempts of the fallback cascade and their order (see scan_attempt.h).
#include "engine/scan/scan_attempt.h"

#include "engine/common/binarizer.h"
#include "engine/common/binary_bitmap.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/inverted_luminance_source.h"
#include "engine/common/result_point.h"
#include "engine/linear/upc_ean_edge_reader.h"
#include "engine/scan/two_dimensional_attempts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace pavonis {

TScanWork::TScanWork() = default;
TScanWork::~TScanWork() = default;

namespace {

// Rows the row readers visit, as TOneDReader scans them (for the debug view).
std::vector<int32_t> scannedRows(int32_t height) {
    std::vector<int32_t> rows;
    const int32_t middle = height / 2;
    for (int32_t x = 0;; ++x) {
        const int32_t stepsAway = (x + 1) / 2;
        const int32_t y = middle + 5 * ((x & 1) == 0 ? stepsAway : -stepsAway);
        if (y < 0 || y >= height) {
            break;
        }
        rows.push_back(y);
    }
    return rows;
}

void traceMatrix(TScanTrace& trace, TBinaryBitmap& image, float scale) {
    trace.width = image.Width();
    trace.height = image.Height();
    trace.scale = scale;
    trace.pixels.assign(static_cast<size_t>(trace.width) * static_cast<size_t>(trace.height), 128);
    if (const TBitMatrix* matrix = image.BlackMatrix()) {
        for (int32_t y = 0; y < trace.height; ++y) {
            for (int32_t x = 0; x < trace.width; ++x) {
                trace.pixels[static_cast<size_t>(y * trace.width + x)] = matrix->getBit(x, y) ? 0 : 255;
            }
        }
    }
    trace.rows = scannedRows(trace.height);
}

// Points of an image `scale` times smaller than the frame, back to frame
// pixels: image pixel x spans frame pixels x * scale .. x * scale + scale - 1.
void scalePoints(TReadResult& result, int32_t scale) {
    if (scale == 1) {
        return;
    }
    const auto s = static_cast<float>(scale);
    const float offset = (s - 1.0f) / 2.0f;
    for (auto& point : result.resultPoints()) {
        point = TResultPoint(point.x() * s + offset, point.y() * s + offset);
    }
}

// `grey` averaged over blocks of factor x factor pixels into `out` (sized
// for the result; the last partial block of each row and column is dropped).
void downscaleInto(TBaseLuminanceSource& grey, int32_t factor, TBufferLuminanceSource& out) {
    const int32_t width = out.Width();
    const int32_t height = out.Height();
    const std::vector<uint8_t>& pixels = grey.Matrix();
    std::vector<uint8_t>& target = out.Pixels();
    const auto frameWidth = static_cast<size_t>(grey.Width());
    const int32_t area = factor * factor;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            int32_t sum = 0;
            for (int32_t dy = 0; dy < factor; ++dy) {
                const uint8_t* row = pixels.data() + static_cast<size_t>(y * factor + dy) * frameWidth +
                                     static_cast<size_t>(x * factor);
                for (int32_t dx = 0; dx < factor; ++dx) {
                    sum += row[dx];
                }
            }
            target[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>((sum + area / 2) / area);
        }
    }
}

// Edges (colour changes) of a bit row.
int64_t edgeCount(const TBitArray& row) {
    const int32_t size = row.Size();
    int64_t edges = 0;
    for (int32_t x = row.getNextSet(0); x < size; ++edges) {
        x = (edges & 1) == 0 ? row.getNextUnset(x) : row.getNextSet(x);
    }
    return edges;
}

} // namespace

// The hybrid binarizer, each row it hands to a row reader counted against the
// attempt's row work (its edge count per reader that asks); once that is
// spent, rows come back without contrast (nullptr) and the readers end their
// scans. The black matrix is the hybrid binarizer's own.
class TBudgetedBinarizer final : public TBinarizer {
public:
    TBudgetedBinarizer(TLuminanceSource* source, TWorkBudget& budget)
        : TBinarizer(source), FHybrid(source), FBudget(budget),
          FEdges(static_cast<size_t>(std::max(source->Height(), 0)), -1) {}

    std::shared_ptr<TBitArray> GetBlackRow(int32_t y, std::shared_ptr<TBitArray> row) override {
        if (y < 0 || y >= Height()) {
            return FHybrid.GetBlackRow(y, std::move(row));
        }
        int64_t& edges = FEdges[static_cast<size_t>(y)];
        if (edges == 0 || (edges > 0 && !FBudget.take(edges))) {
            return nullptr; // no contrast, or no work left
        }
        row = FHybrid.GetBlackRow(y, std::move(row));
        if (edges < 0) {
            edges = row ? edgeCount(*row) : 0;
            if (edges == 0 || !FBudget.take(edges)) {
                return nullptr;
            }
        }
        return row;
    }
    std::shared_ptr<const TBitMatrix> BlackMatrix() override { return FHybrid.BlackMatrix(); }
    std::unique_ptr<TBinarizer> createBinarizer(TLuminanceSource* source) const override {
        return std::make_unique<TBudgetedBinarizer>(source, FBudget);
    }
    // Binarizes `source` from now on with the same budget, as a new
    // binarizer would, keeping the buffers (the scanner keeps one for its
    // attempts).
    void retarget(TLuminanceSource* source) {
        setSource(source);
        FHybrid.setSource(source);
        FEdges.assign(static_cast<size_t>(std::max(source->Height(), 0)), -1);
    }

private:
    THybridBinarizer FHybrid;
    TWorkBudget& FBudget;
    std::vector<int64_t> FEdges; // per row: -1 not made yet
};

namespace {

// A row reader on `image`, and with TRY_HARDER on `rotated`, the image turned
// a quarter (made on first need, then shared by every reader).
// Nothing is turned once the row work is spent (no row would be read).
std::unique_ptr<TReadResult> readRows(TOneDReader& reader, TBinaryBitmap& image,
                                      std::unique_ptr<TBinaryBitmap>& rotated, const TDecodeHints* hints,
                                      const TWorkBudget& rowWork) {
    if (auto result = reader.decodeRows(image, hints)) {
        return result;
    }
    if (!TOneDReader::wantsRotation(image, hints) || rowWork.Refused()) {
        return nullptr;
    }
    if (!rotated) {
        rotated = image.rotateCounterClockwise();
    }
    return reader.decodeRotated(*rotated, hints);
}

// Every reader on `source` through the hybrid binarizer; points scaled back.
std::unique_ptr<TReadResult> readSource(TScanFrame& frame, TLuminanceSource& source, int32_t scale) {
    if (source.Width() < 1 || source.Height() < 1) {
        return nullptr;
    }
    std::unique_ptr<TBudgetedBinarizer>& kept = frame.work.readerBinarizer;
    if (kept) {
        kept->retarget(&source);
    } else {
        kept = std::make_unique<TBudgetedBinarizer>(&source, frame.work.rowWork);
    }
    TBudgetedBinarizer& binarizer = *kept;
    TBinaryBitmap image(&binarizer);
    std::unique_ptr<TBinaryBitmap> rotated;
    // Handed over by reference: a std::function would copy a lambda of this
    // many captures to the heap.
    const auto readOne = [&](IReader& reader) -> std::unique_ptr<TReadResult> {
        if (auto* linear = dynamic_cast<TOneDReader*>(&reader)) {
            return readRows(*linear, image, rotated, frame.hints, frame.work.rowWork);
        }
        return reader.decode(image, frame.hints);
    };
    auto result = frame.readers.decodeEach(std::cref(readOne));
    if (frame.trace != nullptr) {
        traceMatrix(*frame.trace, image, static_cast<float>(scale));
    }
    if (result) {
        scalePoints(*result, scale);
    }
    return result;
}

// The frame averaged over 2 x 2 pixels, made once per frame into
// frame.work.half; the caller wraps it for the length of its attempt:
//   TBufferLuminanceSource half(makeHalf(frame), frame.grey.Width() / 2, frame.grey.Height() / 2);
//   ...
//   frame.work.half = half.release();
std::vector<uint8_t> makeHalf(TScanFrame& frame) {
    if (!frame.work.halfReady) {
        TBufferLuminanceSource half(std::move(frame.work.half), frame.grey.Width() / 2, frame.grey.Height() / 2);
        downscaleInto(frame.grey, 2, half);
        frame.work.half = half.release();
        frame.work.halfReady = true;
    }
    return std::move(frame.work.half);
}

std::unique_ptr<TReadResult> readDownscaled(TScanFrame& frame, int32_t factor) {
    if (factor == 2) {
        TBufferLuminanceSource half(makeHalf(frame), frame.grey.Width() / 2, frame.grey.Height() / 2);
        auto result = readSource(frame, half, 2);
        frame.work.half = half.release();
        return result;
    }
    TBufferLuminanceSource scaled(frame.work.buffers.take(TFrameBuffers::SCALED), frame.grey.Width() / factor,
                                  frame.grey.Height() / factor);
    downscaleInto(frame.grey, factor, scaled);
    auto result = readSource(frame, scaled, factor);
    frame.work.buffers.give(TFrameBuffers::SCALED, scaled.release());
    return result;
}

} // namespace

std::unique_ptr<TReadResult> readEveryReader(TScanFrame& frame, TLuminanceSource& source) {
    return readSource(frame, source, 1);
}

const std::vector<TOneDReader*>& TScanFrame::linearReaders() const {
    std::vector<TOneDReader*>& linear = work.linear;
    linear.clear();
    if (const auto* list = readers.Readers()) {
        for (const auto& reader : *list) {
            if (auto* row = dynamic_cast<TOneDReader*>(reader.get())) {
                linear.push_back(row);
            }
        }
    }
    return linear;
}

// Large modules, large frames and noise: averaging 2 x 2 pixels halves the
// noise and the module size, and every reader runs on a quarter of the pixels.
std::unique_ptr<TReadResult> readDownscaled2(TScanFrame& frame) {
    return readDownscaled(frame, 2);
}
std::unique_ptr<TReadResult> readDownscaled4(TScanFrame& frame) {
    return readDownscaled(frame, 4);
}

// Blur, small modules, low contrast: row readers on sub-pixel edges of the
// grey profile (grey_row_edges.h).
std::unique_ptr<TReadResult> readGreyRows(TScanFrame& frame) {
    const std::vector<TOneDReader*>& readers = frame.linearReaders();
    const std::vector<uint8_t>& grey = frame.grey.Matrix();
    auto result = frame.work.greyRows.scan(grey.data(), frame.grey.Width(), frame.grey.Height(), readers,
                                           frame.hints, &frame.work.rowWork);
    if (frame.trace != nullptr) {
        TScanTrace& trace = *frame.trace;
        trace.width = frame.grey.Width();
        trace.height = frame.grey.Height();
        trace.scale = 1.0f;
        trace.pixels = grey; // the grey frame behind the rows the edges decided
        trace.rows = frame.work.greyRows.Rows();
        // Each scanned row as the edges decided it.
        TGreyRowEdges edges;
        auto bits = TBitArrayHelpers::CreateBitArray(trace.width * TGreyRowEdges::SUBPIXELS);
        for (const int32_t y : trace.rows) {
            if (!edges.readRow(grey.data(), trace.width, trace.height, y, TGreyRowScanner::BAND, *bits)) {
                continue;
            }
            for (int32_t x = 0; x < trace.width; ++x) {
                const bool dark = bits->getBit(x * TGreyRowEdges::SUBPIXELS + TGreyRowEdges::SUBPIXELS / 2);
                trace.pixels[static_cast<size_t>(y * trace.width + x)] = dark ? 0 : 255;
            }
        }
    }
    return result;
}

// The same on the 2 x 2 averaged frame: noise that survives the band of rows.
std::unique_ptr<TReadResult> readGreyRowsDownscaled2(TScanFrame& frame) {
    TBufferLuminanceSource scaled(makeHalf(frame), frame.grey.Width() / 2, frame.grey.Height() / 2);
    const std::vector<TOneDReader*>& readers = frame.linearReaders();
    auto result = frame.work.greyRows.scan(scaled.Pixels().data(), scaled.Width(), scaled.Height(), readers,
                                           frame.hints, &frame.work.rowWork);
    if (frame.trace != nullptr) {
        frame.trace->width = scaled.Width();
        frame.trace->height = scaled.Height();
        frame.trace->scale = 2.0f;
        frame.trace->pixels = scaled.Pixels();
        frame.trace->rows = frame.work.greyRows.Rows();
    }
    frame.work.half = scaled.release();
    if (result) {
        scalePoints(*result, 2);
    }
    return result;
}

// Rotated symbols: the same on lines slanted by SLANT_DEGREES either way,
// read as the rows of the half-scale frame sheared so that those lines become
// rows (sheared row y, column x is frame row y + slope * (x - width / 2)).
std::unique_ptr<TReadResult> readSlantedGreyRows(TScanFrame& frame) {
    constexpr double SLANT_DEGREES = 15.0;
    TBufferLuminanceSource scaled(makeHalf(frame), frame.grey.Width() / 2, frame.grey.Height() / 2);
    const int32_t width = scaled.Width();
    const int32_t height = scaled.Height();
    TBufferLuminanceSource sheared(frame.work.buffers.take(TFrameBuffers::SHEARED), width, height);
    const std::vector<TOneDReader*>& readers = frame.linearReaders();
    std::unique_ptr<TReadResult> result;
    for (const double sign : {1.0, -1.0}) {
        const auto slope = static_cast<float>(sign * std::tan(SLANT_DEGREES * std::numbers::pi / 180.0));
        const std::vector<uint8_t>& from = scaled.Pixels();
        std::vector<uint8_t>& to = sheared.Pixels();
        for (int32_t x = 0; x < width; ++x) {
            const auto shift = static_cast<int32_t>(std::lround(slope * static_cast<float>(x - width / 2)));
            for (int32_t y = 0; y < height; ++y) {
                const int32_t source = std::clamp(y + shift, 0, height - 1);
                to[static_cast<size_t>(y * width + x)] = from[static_cast<size_t>(source * width + x)];
            }
        }
        result = frame.work.greyRows.scan(to.data(), width, height, readers, frame.hints, &frame.work.rowWork);
        if (frame.trace != nullptr) {
            frame.trace->width = width;
            frame.trace->height = height;
            frame.trace->scale = 2.0f;
            frame.trace->pixels = to;
            frame.trace->rows = frame.work.greyRows.Rows();
        }
        if (result) {
            for (auto& point : result->resultPoints()) {
                const float y = point.y() + slope * (point.x() - static_cast<float>(width / 2));
                point = TResultPoint(point.x(), y);
            }
            scalePoints(*result, 2);
            break;
        }
    }
    frame.work.buffers.give(TFrameBuffers::SHEARED, sheared.release());
    frame.work.half = scaled.release();
    return result;
}

namespace {

// The row readers alone on `source` through the kept budgeted binarizer.
std::unique_ptr<TReadResult> readLinearOnly(TScanFrame& frame, TLuminanceSource& source) {
    std::unique_ptr<TBudgetedBinarizer>& kept = frame.work.readerBinarizer;
    if (kept) {
        kept->retarget(&source);
    } else {
        kept = std::make_unique<TBudgetedBinarizer>(&source, frame.work.rowWork);
    }
    TBinaryBitmap image(kept.get());
    if (frame.trace != nullptr) {
        traceMatrix(*frame.trace, image, 1.0f);
    }
    std::unique_ptr<TBinaryBitmap> rotated;
    for (TOneDReader* reader : frame.linearReaders()) {
        reader->reset();
        if (auto result = readRows(*reader, image, rotated, frame.hints, frame.work.rowWork)) {
            return result;
        }
    }
    return nullptr;
}

} // namespace

// Light linear symbols on a dark ground (screens, marked parts): the row
// readers on the binarizer's rows of the inverted frame. (Matrix symbols
// have inverted attempts of their own.)
std::unique_ptr<TReadResult> readInverted(TScanFrame& frame) {
    // The inverted view of the frame on the stack (what frame.grey.invert()
    // would make on the heap): it inverts only the rows the readers ask for.
    TInvertedLuminanceSource inverted(frame.grey);
    return readLinearOnly(frame, inverted);
}

// QR Code and Data Matrix beyond the first pass: the whole-frame Data Matrix
// locator, the QR Code corner search and the 2-D image attempts
// (two_dimensional_attempts.h), when the reader list holds either format.
// Last in the list, so that linear frames read exactly as before it.
std::unique_ptr<TReadResult> readTwoDimensional(TScanFrame& frame) {
    if (!frame.work.twoDimensional) {
        const std::vector<TBarcodeFormat> order = TMultiFormatReader::readerOrder(frame.hints);
        const auto reads = [&](TBarcodeFormat format) {
            return std::find(order.begin(), order.end(), format) != order.end();
        };
        frame.work.twoDimensional = std::make_unique<TTwoDimensionalAttempts>(reads(TBarcodeFormat::QR_CODE),
                                                                              reads(TBarcodeFormat::DATA_MATRIX));
    }
    if (frame.firstPass != nullptr) {
        if (frame.trace != nullptr) {
            traceMatrix(*frame.trace, *frame.firstPass, 1.0f);
        }
        return frame.work.twoDimensional->tryTwoDimensionalAttempts(frame.grey, *frame.firstPass);
    }
    THybridBinarizer binarizer(&frame.grey);
    TBinaryBitmap image(&binarizer);
    if (frame.trace != nullptr) {
        traceMatrix(*frame.trace, image, 1.0f);
    }
    return frame.work.twoDimensional->tryTwoDimensionalAttempts(frame.grey, image);
}

void traceFirstPass(TLuminanceSource& grey, TScanTrace& trace) {
    THybridBinarizer binarizer(&grey);
    TBinaryBitmap image(&binarizer);
    trace.attempt = "first-pass";
    traceMatrix(trace, image, 1.0f);
}

// The row work limits: about 1.3 to 1.6 times the most any frame of the
// test corpus spends in that attempt (544 webcam frames of up to 1920 x 1080,
// scanned with and without TRY_HARDER; the costliest are noisy 1280 x 720
// frames), rounded up. No corpus frame reaches them, so they change no
// result there; a frame busy everywhere stops after about that much work
// instead of several times it.
std::span<const TScanAttempt> fallbackAttempts() {
    static constexpr std::array<TScanAttempt, 9> attempts{{
        {"downscale-2", &readDownscaled2, TAttemptReaders::ANY, 250'000},     // corpus at most 181,888
        {"grey-rows", &readGreyRows, TAttemptReaders::LINEAR, 600'000},       // 435,896
        {"grey-rows-2", &readGreyRowsDownscaled2, TAttemptReaders::LINEAR, 150'000}, // 97,440
        {"downscale-4", &readDownscaled4, TAttemptReaders::ANY, 60'000},      // 38,784
        {"slanted-rows", &readSlantedGreyRows, TAttemptReaders::LINEAR, 200'000}, // 128,000
        {"invert", &readInverted, TAttemptReaders::LINEAR, 1'300'000},        // 994,320 (474,368 without TRY_HARDER)
        {"two-dimensional", &readTwoDimensional, TAttemptReaders::TWO_DIMENSIONAL},
        {"edge-distances", &readEdgeDistances, TAttemptReaders::UPC_EAN, 40'000}, // 24,067
        {"colour-channel", &readColourChannel, TAttemptReaders::ANY, 1'300'000}, // as invert (corpus: never)
    }};
    return attempts;
}

} // namespace pavonis
