// TOneDReader: row selection, mirrored and rotated attempts, and the shared
// run-measuring and pattern-scoring primitives.
#include "engine/linear/one_d_reader.h"

#include "engine/common/binary_bitmap.h"
#include "engine/linear/row_agreement.h"

#include <algorithm>
#include <optional>

namespace pavonis {

namespace {

constexpr int32_t ROW_STEP = 5;

TResultPoint mirroredPoint(const TResultPoint& point, int32_t width) {
    return TResultPoint(static_cast<float>(width) - point.x() - 1.0f, point.y());
}

} // namespace

std::unique_ptr<TReadResult> TOneDReader::decode(TBinaryBitmap& image, const TDecodeHints* hints) {
    if (auto result = scanRows(image, hints)) {
        return result;
    }
    if (!wantsRotation(image, hints)) {
        return nullptr;
    }
    const std::unique_ptr<TBinaryBitmap> rotated = image.rotateCounterClockwise();
    return decodeRotated(*rotated, hints);
}

bool TOneDReader::wantsRotation(TBinaryBitmap& image, const TDecodeHints* hints) {
    return TDecodeHints::contains(hints, TDecodeHintType::TRY_HARDER) &&
           !TDecodeHints::contains(hints, TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION) && image.RotateSupported();
}

std::unique_ptr<TReadResult> TOneDReader::decodeRotated(TBinaryBitmap& rotated, const TDecodeHints* hints) {
    auto result = scanRows(rotated, hints);
    if (!result) {
        return nullptr;
    }

    // The rotated image is the original turned 270 degrees clockwise; a reader
    // that already reported an orientation gets it composed with that turn.
    int32_t orientation = 270;
    if (const TResultMetaData* metadata = result->ResultMetaData()) {
        if (const int32_t* previous = metadata->getIf<int32_t>(TResultMetadataType::ORIENTATION)) {
            orientation = (*previous + 270) % 360;
        }
    }
    result->putMetadata(TResultMetadataType::ORIENTATION, orientation);

    // Rotated pixel (x, y) is original pixel (h - y - 1, x), h being the
    // rotated image's height (the original's width).
    const auto rotatedHeight = static_cast<float>(rotated.Height());
    for (auto& point : result->resultPoints()) {
        point = TResultPoint(rotatedHeight - point.y() - 1.0f, point.x());
    }
    return result;
}

bool TOneDReader::secondLineAgrees(TBinaryBitmap& image, int32_t rowNumber, bool mirrored,
                                   const TReadResult& first, const TDecodeHints* hints, TWeakReads& earlier) {
    if (!needsSecondLine(first, hints) || earlier.agree(first, rowNumber)) {
        return true;
    }
    // The caller's row still holds the first line (the mirrored attempt uses
    // it next): the second line gets a row of its own.
    if (FSecondRow && FSecondRow->Size() != image.Width()) {
        FSecondRow->reset(image.Width());
    }
    for (const int32_t y : secondLineRows(rowNumber, first, image.Height())) {
        if (y < 0) {
            continue;
        }
        std::shared_ptr<TBitArray> blackRow = image.GetBlackRow(y, FSecondRow);
        if (!blackRow) {
            continue;
        }
        FSecondRow = std::move(blackRow);
        TBitArray* row = FSecondRow.get();
        if (mirrored) {
            row->Reverse();
        }
        auto second = decodeRow(y, *row, hints);
        const bool agrees = second && sameSymbol(first, *second);
        recycle(std::move(second));
        if (agrees) {
            return true;
        }
    }
    earlier.keep(first, rowNumber);
    return false;
}

std::unique_ptr<TReadResult> TOneDReader::scanRows(TBinaryBitmap& image, const TDecodeHints* hints) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    if (width < 1 || height < 1) {
        return nullptr; // an image without pixels holds no symbol
    }

    // The mirrored attempt reports no points as it searches: it sees the hints
    // without the point callback. A copy (made once per scan) keeps the
    // caller's table untouched.
    std::optional<TDecodeHints> mirroredHints;
    if (TDecodeHints::contains(hints, TDecodeHintType::NEED_RESULT_POINT_CALLBACK)) {
        mirroredHints = *hints;
        mirroredHints->remove(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
    }
    const TDecodeHints* hintsForMirrored = mirroredHints ? &*mirroredHints : hints;

    TWeakReads& weakReads = FWeakReads;
    weakReads.clear();
    // One row for every width (the image, its turned and scaled forms): it
    // keeps its storage when the width changes.
    if (!FRow) {
        FRow = TBitArrayHelpers::CreateBitArray(width);
    } else if (FRow->Size() != width) {
        FRow->reset(width);
    }
    std::shared_ptr<TBitArray>& row = FRow;
    const int32_t middle = height >> 1;
    for (int32_t x = 0; x < height; ++x) {
        // middle, middle - 5, middle + 5, middle - 10, middle + 10, ...
        const int32_t stepsAway = (x + 1) >> 1;
        const bool below = (x & 1) == 0;
        const int32_t rowNumber = middle + ROW_STEP * (below ? stepsAway : -stepsAway);
        if (rowNumber < 0 || rowNumber >= height) {
            break;
        }

        std::shared_ptr<TBitArray> blackRow = image.GetBlackRow(rowNumber, row);
        if (!blackRow) {
            continue;
        }
        row = std::move(blackRow);

        if (auto result = decodeRow(rowNumber, *row, hints)) {
            if (secondLineAgrees(image, rowNumber, false, *result, hintsForMirrored, weakReads)) {
                return result;
            }
            recycle(std::move(result));
        }

        // A symbol printed upside down reads left to right in the mirrored row.
        row->Reverse();
        if (auto result = decodeRow(rowNumber, *row, hintsForMirrored)) {
            if (!secondLineAgrees(image, rowNumber, true, *result, hintsForMirrored, weakReads)) {
                recycle(std::move(result));
                continue;
            }
            auto& points = result->resultPoints();
            for (size_t i = 0; i < std::min<size_t>(points.size(), 2); ++i) {
                points[i] = mirroredPoint(points[i], width);
            }
            return result;
        }
    }
    return nullptr;
}

void TOneDReader::recycle(std::unique_ptr<TReadResult> result) {
    for (auto& spare : FSpareResults) {
        if (!spare) {
            spare = std::move(result);
            return;
        }
    }
}

std::unique_ptr<TReadResult> TOneDReader::makeResult(std::u16string_view text,
                                                     std::span<const TResultPoint> points,
                                                     TBarcodeFormat format) {
    for (auto& spare : FSpareResults) {
        if (spare) {
            spare->assign(text, points, format);
            return std::move(spare);
        }
    }
    return std::make_unique<TReadResult>(std::u16string(text), std::vector<uint8_t>{},
                                         TResultPoints(points.begin(), points.end()), format);
}

bool TOneDReader::recordPattern(const TBitArray& row, int32_t start, std::span<int32_t> counters) {
    std::fill(counters.begin(), counters.end(), 0);
    const int32_t end = row.Size();
    if (start >= end || counters.empty()) {
        return false;
    }
    // Run by run rather than pixel by pixel: each run costs one word-wise search.
    bool black = row.getBit(start);
    int32_t position = start;
    const size_t last = counters.size() - 1;
    for (size_t i = 0; i <= last; ++i) {
        const int32_t runEnd = std::min(black ? row.getNextUnset(position) : row.getNextSet(position), end);
        counters[i] = runEnd - position;
        position = runEnd;
        if (position >= end) {
            // The row ended inside run i: complete only if it was the last run.
            return i == last;
        }
        black = !black;
    }
    return true;
}

int32_t TOneDReader::patternVariance(std::span<const int32_t> counters, std::span<const int32_t> pattern,
                                     int32_t maxIndividualVariance) {
    const size_t numCounters = std::min(counters.size(), pattern.size());
    int32_t total = 0;
    int32_t patternLength = 0;
    for (size_t i = 0; i < numCounters; ++i) {
        total += counters[i];
        patternLength += pattern[i];
    }
    if (total < patternLength || patternLength <= 0) {
        // Fewer pixels than modules: too small to judge reliably.
        return NO_MATCH;
    }

    // Module width in pixels, with VARIANCE_SHIFT fraction bits.
    const int32_t unitBarWidth = (total << VARIANCE_SHIFT) / patternLength;
    const auto individualLimit =
        static_cast<int32_t>((static_cast<int64_t>(maxIndividualVariance) * unitBarWidth) >> VARIANCE_SHIFT);

    int32_t totalVariance = 0;
    for (size_t i = 0; i < numCounters; ++i) {
        const int32_t counter = counters[i] << VARIANCE_SHIFT;
        const int32_t scaledPattern = pattern[i] * unitBarWidth;
        const int32_t variance = counter > scaledPattern ? counter - scaledPattern : scaledPattern - counter;
        if (variance > individualLimit) {
            return NO_MATCH;
        }
        totalVariance += variance;
    }
    return totalVariance / total;
}

} // namespace pavonis
