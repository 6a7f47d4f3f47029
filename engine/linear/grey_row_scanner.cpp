// TGreyRowScanner: row order, both reading directions, second line, points
// back to image pixels.
#include "engine/linear/grey_row_scanner.h"

#include "engine/linear/row_agreement.h"

namespace pavonis {

namespace {

// Finds a linear symbol in a grey image by turning selected rows into bit rows, S bits per pixel,
// and passing them to the readers in the order given. Each row is tried forwards, then reversed. A
// decoded result has its points converted to image pixels before the second-line test, which
// either accepts it or remembers it for later rows. The first accepted result ends the scan.
constexpr int32_t S = TGreyRowEdges::SUBPIXELS;

// The shortest symbol any row reader reads (a Code 128 start, check and stop
// character: 19 bars and spaces) has 20 edges; a line with fewer holds none.
constexpr size_t MIN_SYMBOL_EDGES = 20;

// Reader x on a bit row (mirrored or not) to image x.
float imageX(float x, bool mirrored, int32_t width) {
    // Reversing puts bit b at width * S - 1 - b, so the same subtraction undoes it: were S 4 and
    // width 100, mirrored x 0 would be bit 399, image x 99.75.
    const float bit = mirrored ? static_cast<float>(width * S) - 1.0f - x : x;
    return bit / static_cast<float>(S);
}

// Only x changes, because readers are handed the image row number as y.
void toImagePoints(TReadResult& result, bool mirrored, int32_t width) {
    for (auto& point : result.resultPoints()) {
        point = TResultPoint(imageX(point.x(), mirrored, width), point.y());
    }
}

std::shared_ptr<TBitArray> rowOfWidth(std::shared_ptr<TBitArray> row, int32_t size) {
    if (!row) {
        row = TBitArrayHelpers::CreateBitArray(size);
    } else if (row->Size() != size) {
        row->reset(size); // the storage kept for the next width
    }
    return row;
}

} // namespace

std::unique_ptr<TReadResult> TGreyRowScanner::scan(const uint8_t* grey, int32_t width, int32_t height,
                                                   std::span<TOneDReader* const> readers,
                                                   const TDecodeHints* hints, TWorkBudget* budget) {
    FRows.clear();
    FWeakReads.clear();
    if (width < 3 || height < 1 || readers.empty()) {
        return nullptr;
    }
    FBits = rowOfWidth(std::move(FBits), width * S);
    const int32_t middle = height / 2;
    for (int32_t x = 0;; ++x) {
        const int32_t stepsAway = (x + 1) / 2;
        // With height 12 the middle is 6, so rows 6, 1 and 11 are visited and -4 ends the loop.
        const int32_t y = middle + ROW_STEP * ((x & 1) == 0 ? stepsAway : -stepsAway);
        if (y < 0 || y >= height) {
            break;
        }
        FRows.push_back(y);
        if (!FEdges.readRow(grey, width, height, y, BAND, *FBits) ||
            FEdges.Edges().size() < MIN_SYMBOL_EDGES) {
            continue;
        }
        // Charged once for both directions: 60 edges and 3 readers cost 180. The edge count must
        // be taken here, since a second line reads another row into FEdges.
        if (budget != nullptr &&
            !budget->take(static_cast<int64_t>(FEdges.Edges().size()) * static_cast<int64_t>(readers.size()))) {
            return nullptr;
        }
        for (const bool mirrored : {false, true}) {
            if (mirrored) {
                // All readers share this row, so each decodeRow must leave it in the direction it
                // was given.
                FBits->Reverse();
            }
            for (TOneDReader* reader : readers) {
                reader->reset();
                auto result = reader->decodeRow(y, *FBits, hints);
                if (!result) {
                    continue;
                }
                toImagePoints(*result, mirrored, width);
                if (!secondLineAgrees(grey, width, height, *reader, y, mirrored, *result, hints)) {
                    reader->recycle(std::move(result));
                    continue;
                }
                return result;
            }
        }
    }
    return nullptr;
}

bool TGreyRowScanner::secondLineAgrees(const uint8_t* grey, int32_t width, int32_t height,
                                       TOneDReader& reader, int32_t y, bool mirrored,
                                       const TReadResult& first, const TDecodeHints* hints) {
    // `first` already carries image points: the line distance is in pixels.
    if (!needsSecondLine(first, hints) || FWeakReads.agree(first, y)) {
        return true;
    }
    // A separate row is needed because the remaining readers still have to read FBits if this
    // result is rejected.
    FSecond = rowOfWidth(std::move(FSecond), width * S);
    for (const int32_t other : secondLineRows(y, first, height)) {
        if (other < 0 || !FEdges.readRow(grey, width, height, other, BAND, *FSecond)) {
            continue;
        }
        if (mirrored) {
            FSecond->Reverse();
        }
        auto second = reader.decodeRow(other, *FSecond, hints);
        // Compared before the move below, which leaves second empty.
        const bool agrees = second && sameSymbol(first, *second);
        reader.recycle(std::move(second));
        if (agrees) {
            return true;
        }
    }
    // Kept only after every candidate row failed, so a matching read on a later row can confirm
    // it.
    FWeakReads.keep(first, y);
    return false;
}

} // namespace pavonis
