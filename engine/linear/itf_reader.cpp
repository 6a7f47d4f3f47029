// TITFReader: guard search with quiet zones, digit pairs and the length rules.
#include "engine/linear/itf_reader.h"

#include "engine/linear/upc_ean_reader.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace pavonis {

int32_t TITFReader::firstBlackPixel(const TBitArray& row) {
    const int32_t width = row.Size();
    const int32_t endStart = row.getNextSet(0);
    return endStart == width ? -1 : endStart;
}

std::optional<TITFReader::TRange> TITFReader::findPattern(const TBitArray& row, int32_t rowOffset,
                                                          std::span<const int32_t> pattern) {
    // The UPC/EAN guard search (a window sliding one bar-space pair at a
    // time, bar first) with this symbology's own limits.
    const auto range =
        TUPCEANReader::findGuardPattern(row, rowOffset, false, pattern, ITF_ELEMENT_LIMIT, ITF_AVG_LIMIT);
    if (!range) {
        return std::nullopt;
    }
    return TRange{(*range)[0], (*range)[1]};
}

bool TITFReader::quietZoneValid(const TBitArray& row, int32_t patternStart) const {
    // Ten narrow widths of white, or white up to the row's edge.
    int32_t quietCount = std::min(narrowWidth * 10, patternStart);
    for (int32_t i = patternStart - 1; quietCount > 0 && i >= 0; --i) {
        if (row.getBit(i)) {
            break;
        }
        --quietCount;
    }
    return quietCount == 0;
}

std::optional<TITFReader::TRange> TITFReader::locateStartGuard(const TBitArray& row) {
    const int32_t endStart = firstBlackPixel(row);
    if (endStart < 0) {
        return std::nullopt;
    }
    const auto range = findPattern(row, endStart, ITF_START);
    if (!range) {
        return std::nullopt;
    }
    narrowWidth = (range->end - range->start) >> 2; // the guard is four narrow elements
    if (!quietZoneValid(row, range->start)) {
        return std::nullopt;
    }
    return range;
}

std::optional<TITFReader::TRange> TITFReader::locateEndGuard(TBitArray& row) const {
    // The end guard is searched from the right: in the reversed row it is the
    // first match. The guard object restores the row on every path.
    struct TReversal {
        TBitArray& row;
        explicit TReversal(TBitArray& r) : row(r) { row.Reverse(); }
        ~TReversal() { row.Reverse(); }
        TReversal(const TReversal&) = delete;
        TReversal& operator=(const TReversal&) = delete;
    } reversal(row);

    const int32_t endStart = firstBlackPixel(row);
    if (endStart < 0) {
        return std::nullopt;
    }
    const auto range = findPattern(row, endStart, ITF_END_REVERSED);
    if (!range || !quietZoneValid(row, range->start)) {
        return std::nullopt;
    }
    const int32_t size = row.Size();
    return TRange{size - range->end, size - range->start};
}

bool TITFReader::readDigit(std::span<const int32_t> counters, int32_t& digit) {
    int32_t bestVariance = ITF_AVG_LIMIT;
    digit = -1;
    for (int32_t d = 0; d < static_cast<int32_t>(ITF_DIGIT_PATTERNS.size()); ++d) {
        const int32_t variance =
            patternVariance(counters, ITF_DIGIT_PATTERNS[static_cast<size_t>(d)], ITF_ELEMENT_LIMIT);
        if (variance < bestVariance) { // strict: the lower digit wins a tie
            bestVariance = variance;
            digit = d;
        }
    }
    return digit >= 0;
}

bool TITFReader::readDigitPairs(const TBitArray& row, int32_t payloadStart, int32_t payloadEnd,
                                std::u16string& text) {
    std::array<int32_t, 10> counters{};
    std::array<int32_t, 5> bars{};
    std::array<int32_t, 5> spaces{};
    while (payloadStart < payloadEnd) {
        if (!recordPattern(row, payloadStart, counters)) {
            return false;
        }
        for (size_t k = 0; k < 5; ++k) {
            bars[k] = counters[2 * k];
            spaces[k] = counters[2 * k + 1];
        }
        int32_t digit = 0;
        if (!readDigit(bars, digit)) {
            return false;
        }
        text.push_back(static_cast<char16_t>(u'0' + digit));
        if (!readDigit(spaces, digit)) {
            return false;
        }
        text.push_back(static_cast<char16_t>(u'0' + digit));
        payloadStart += std::accumulate(counters.begin(), counters.end(), 0);
    }
    return true;
}

std::unique_ptr<TReadResult> TITFReader::decodeRow(int32_t rowNumber, TBitArray& row,
                                                   const TDecodeHints* hints) {
    const auto startRange = locateStartGuard(row);
    if (!startRange) {
        return nullptr;
    }
    const auto endRange = locateEndGuard(row);
    if (!endRange) {
        return nullptr;
    }

    std::u16string& text = FDigits;
    text.clear();
    if (!readDigitPairs(row, startRange->end, endRange->start, text)) {
        return nullptr;
    }
    // Guards that meet (or cross) leave no digits: no symbol, whatever the
    // allowed lengths say.
    if (text.empty()) {
        return nullptr;
    }

    // Length rules: allowed when listed, when longer than the longest default,
    // or when longer than every allowed length.
    const auto length = static_cast<int32_t>(text.size());
    const std::vector<int32_t>* allowed =
        hints != nullptr ? hints->getIf<std::vector<int32_t>>(TDecodeHintType::ALLOWED_LENGTHS) : nullptr;
    const std::span<const int32_t> allowedLengths = allowed != nullptr
                                                        ? std::span<const int32_t>(*allowed)
                                                        : std::span<const int32_t>(ITF_DEFAULT_LENGTHS);
    int32_t maxAllowedLength = allowed != nullptr ? 0 : ITF_LONGEST_DEFAULT;
    bool lengthOK = length > ITF_LONGEST_DEFAULT;
    if (!lengthOK) {
        for (const int32_t allowedLength : allowedLengths) {
            if (length == allowedLength) {
                lengthOK = true;
                break;
            }
            maxAllowedLength = std::max(maxAllowedLength, allowedLength);
        }
    }
    if (!lengthOK && length <= maxAllowedLength) {
        return nullptr;
    }

    const auto y = static_cast<float>(rowNumber);
    const std::array<TResultPoint, 2> points{TResultPoint(static_cast<float>(startRange->end), y),
                                             TResultPoint(static_cast<float>(endRange->start), y)};
    if (const TResultPointCallback* callback = TDecodeHints::resultPointCallback(hints)) {
        (*callback)(points[0]);
        (*callback)(points[1]);
    }
    return makeResult(text, points, TBarcodeFormat::ITF);
}

} // namespace pavonis
