// TScanManager: the entry into the recognition engine.
//
// Scan turns a 24-bit frame into grey (TRGBLuminanceSource's weights), or
// takes a grey view as it is, binarizes it (THybridBinarizer) and asks one
// TMultiFormatReader for a result; with
// ENABLE_INVERSION in the hints it tries the inverted image when the first
// pass found nothing. Only when that first pass finds nothing does it run the
// fallback cascade (engine/scan/scan_attempt.h), unless setFirstPassOnly.
// The reader list is built once, at construction, from
// `format` and the hints (see multi_format_reader.h); the application creates
// its scan manager as TScanManager(TBarcodeFormat::CODABAR), which selects the
// default set of every reader.
//
//   pavonis::TScanManager scanner(pavonis::TBarcodeFormat::CODABAR);
//   if (auto result = scanner.Scan(frame)) use(result->text());
//
// Every scan tries the readers in the same order (the fixed order of the
// hints), so a result depends only on the frame and the options.
// moveLastFinderToFront changes that order for later scans; the window uses
// it to try the symbology it found last first on the next frame.
//
// The scan manager owns its hint table and its working buffers (the grey
// image, the binarizer's block thresholds, black matrix and rows, the readers'
// rows): they are kept from frame to frame and reused while the frame size
// stays the same, so a frame without a symbol allocates nothing in steady
// state. One scan manager serves one thread at a time; separate scan managers
// never share anything.
#pragma once

#include "engine/common/barcode_format.h"
#include "engine/common/bitmap.h"
#include "engine/common/decode_hints.h"
#include "engine/common/grey_view.h"
#include "engine/common/read_result.h"
#include "engine/common/result_point.h"
#include "engine/common/rgb_luminance_source.h"
#include "engine/scan/multi_format_reader.h"
#include "engine/scan/scan_attempt.h"

#include <memory>
#include <string>
#include <vector>

namespace pavonis {

class TBaseLuminanceSource;
class THybridBinarizer;

class TScanManager {
public:
    // `format` (NONE for none) goes to the front of the POSSIBLE_FORMATS list
    // of `hints` (created when missing); a nullptr table is an empty one.
    // std::invalid_argument when POSSIBLE_FORMATS holds something other than
    // a list of formats.
    explicit TScanManager(TBarcodeFormat format, std::unique_ptr<TDecodeHints> hints = nullptr);
    TScanManager(const TScanManager&) = delete;
    TScanManager& operator=(const TScanManager&) = delete;
    ~TScanManager();

    // The symbol in the frame, or nullptr. The frame is not changed.
    // Exceptions from the engine pass through after clean-up.
    std::unique_ptr<TReadResult> Scan(const TBitmap& pBitmapForScan);
    // The same for a grey frame, read in place (no copy) for the length of
    // the call: the result is the one Scan gives for a 24-bit frame whose
    // grey conversion yields these bytes. std::invalid_argument "Grey view
    // must have a stride of at least its width and pixel data." for a view
    // with stride < width or without data.
    std::unique_ptr<TReadResult> Scan(const TGreyView& greyFrame);

    // Every symbol in the frame, each distinct one (format and text) once,
    // top to bottom (by the highest point), then left to right. It scans the
    // whole frame as Scan does, then, around each symbol found, the parts of
    // the frame beside it (left, right, above, below: up to MAX_ALL_DEPTH
    // levels deep, MAX_ALL_SCANS scans in all, parts at least
    // MIN_ALL_PART_SIDE pixels across), so a frame with n symbols costs
    // several scans. A text of the same format as a listed symbol, read
    // where that symbol lies (for a linear symbol: within half its width
    // above or below its scan line), counts as a misread of it and is
    // dropped. Points are in the frame's coordinates. The first entry is not
    // always the one Scan would give. Errors as for Scan.
    //
    //   for (const auto& result : scanner.ScanAll(frame)) list(result->text());
    std::vector<std::unique_ptr<TReadResult>> ScanAll(const TBitmap& pBitmapForScan);
    std::vector<std::unique_ptr<TReadResult>> ScanAll(const TGreyView& greyFrame);
    static constexpr int32_t MAX_ALL_DEPTH = 4;
    static constexpr int32_t MAX_ALL_SCANS = 48;
    static constexpr int32_t MIN_ALL_PART_SIDE = 24;

    // Later scans try the reader that found the last scan's result first
    // (nothing when the last scan found nothing).
    void moveLastFinderToFront() { FMultiFormatReader->moveToFront(FMultiFormatReader->lastFinder()); }

    // Points found during later scans are reported to `callback`; an empty
    // callback stops the reports.
    void setOnResultPoint(TResultPointCallback callback);

    // With true, Scan runs the first pass alone (no fallback cascade).
    void setFirstPassOnly(bool value) { FFirstPassOnly = value; }
    // Runs only the cascade attempts named in `names`, in cascade order;
    // std::invalid_argument "Unknown scan attempt: NAME" for a name the
    // cascade does not have.
    void setAttempts(const std::vector<std::string>& names);
    // The attempt that gave the last scan's result: "first-pass" or a cascade
    // attempt's name; empty when the last scan found nothing.
    const std::string& lastAttempt() const { return FLastAttempt; }
    // With a trace, each later scan records what its reading (or last)
    // attempt saw; nullptr stops the recording. The trace is not owned.
    void setTrace(TScanTrace* trace) { FTrace = trace; }

    const TDecodeHints& hints() const { return *FHints; }
    const TMultiFormatReader& MultiFormatReader() const { return *FMultiFormatReader; }

private:
    // The first pass, then the cascade, on the frame's grey image.
    // colour: the frame the grey image was made from, when the scan was given one.
    std::unique_ptr<TReadResult> scanGrey(TBaseLuminanceSource& source, const TBitmap* colour = nullptr);
    // The hybrid binarizer's pass, and with ENABLE_INVERSION the inverted one.
    // `image` is the hybrid binarizer's image of `source`.
    std::unique_ptr<TReadResult> firstPass(TLuminanceSource& source, TBinaryBitmap& image);

    bool FEnableInversion = false;
    std::unique_ptr<TDecodeHints> FHints;
    TResultPointCallback FResultPointEvent;
    std::unique_ptr<TMultiFormatReader> FMultiFormatReader;
    bool FFirstPassOnly = false;
    bool FReadsLinear = false;         // the reader list has a row reader
    bool FReadsTwoDimensional = false; // ... and a matrix reader
    bool FReadsUPCEAN = false;         // ... and an EAN/UPC reader
    std::vector<TScanAttempt> FAttempts;
    std::unique_ptr<TScanWork> FWork;
    std::string FLastAttempt;
    TScanTrace* FTrace = nullptr;
    // Kept from frame to frame: the grey image of a 24-bit frame, and the
    // first pass's binarizer (made on the first frame).
    std::vector<uint8_t> FGrey;
    std::unique_ptr<THybridBinarizer> FBinarizer;
};

} // namespace pavonis
