// The second-line rule (see row_agreement.h).
#include "engine/linear/row_agreement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pavonis {

namespace {

// Backs the weak-read rule for linear scanning by choosing which formats need confirmation, which
// rows to try for it, and whether two reads match. A caller first asks needsSecondLine, then
// agree; if no kept read confirms, it decodes the rows from secondLineRows, compares with
// sameSymbol, and calls keep once that fails too. The distance from lineDistance serves both the
// candidate rows and the kept reads, so both paths demand the same kind of separation.
constexpr int32_t MIN_LINE_DISTANCE = 3;
constexpr float LINE_DISTANCE_PER_LENGTH = 1.0f / 16.0f;

const std::u16string* extensionOf(const TReadResult& result) {
    const TResultMetaData* metadata = result.ResultMetaData();
    if (metadata == nullptr) {
        return nullptr;
    }
    return metadata->getIf<std::u16string>(TResultMetadataType::UPC_EAN_EXTENSION);
}

int32_t lineDistance(const TReadResult& first) {
    float length = 0.0f;
    const TResultPoints& points = first.resultPoints();
    // With fewer than two points the length stays 0 and the minimum of 3 rows results; a read 160
    // pixels long gives 10.
    if (points.size() >= 2) {
        length = std::hypot(points[1].x() - points[0].x(), points[1].y() - points[0].y());
    }
    return std::max(MIN_LINE_DISTANCE, static_cast<int32_t>(std::lround(length * LINE_DISTANCE_PER_LENGTH)));
}

} // namespace

bool needsSecondLine(const TReadResult& result, const TDecodeHints* hints) {
    switch (result.BarcodeFormat()) {
    case TBarcodeFormat::ITF:
    case TBarcodeFormat::EAN_8:
    case TBarcodeFormat::EAN_13:
    case TBarcodeFormat::UPC_A:
    case TBarcodeFormat::UPC_E:
        return true;
    case TBarcodeFormat::CODE_39:
        return !TDecodeHints::contains(hints, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT);
    default:
        return false;
    }
}

std::array<int32_t, 4> secondLineRows(int32_t y, const TReadResult& first, int32_t height) {
    const int32_t distance = lineDistance(first);
    std::array<int32_t, 4> rows{y + distance, y - distance, y + 2 * distance, y - 2 * distance};
    // Blanking in place keeps the nearest-first order, so callers must skip -1 entries: y = 2,
    // distance 3 and height 100 give 5, -1, 8, -1.
    for (int32_t& row : rows) {
        if (row < 0 || row >= height) {
            row = -1;
        }
    }
    return rows;
}

bool sameSymbol(const TReadResult& first, const TReadResult& second) {
    if (first.BarcodeFormat() != second.BarcodeFormat() || first.text() != second.text()) {
        return false;
    }
    const std::u16string* a = extensionOf(first);
    const std::u16string* b = extensionOf(second);
    // Equal only when both are null, so an add-on seen on just one line counts as disagreement.
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return *a == *b;
}

bool TWeakReads::agree(const TReadResult& result, int32_t y) const {
    const std::u16string* extension = extensionOf(result);
    for (size_t i = 0; i < FCount; ++i) {
        const TKept& kept = FReads[i];
        if (std::abs(kept.y - y) >= kept.distance && kept.format == result.BarcodeFormat() &&
            kept.text == result.text() && kept.hasExtension == (extension != nullptr) &&
            (extension == nullptr || kept.extension == *extension)) {
            return true;
        }
    }
    return false;
}

void TWeakReads::keep(const TReadResult& result, int32_t y) {
    const std::u16string* extension = extensionOf(result);
    // Slots past FCount left by clear are overwritten before the vector grows, so every field must
    // be set below.
    if (FCount == FReads.size()) {
        FReads.emplace_back();
    }
    TKept& kept = FReads[FCount++];
    kept.format = result.BarcodeFormat();
    kept.text.assign(result.text());
    kept.extension.assign(extension != nullptr ? std::u16string_view(*extension) : std::u16string_view());
    kept.hasExtension = extension != nullptr;
    kept.y = y;
    kept.distance = lineDistance(result);
}

} // namespace pavonis
