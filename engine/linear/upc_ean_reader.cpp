// The shared row reading of the EAN/UPC readers (see upc_ean_reader.h).
#include "engine/linear/upc_ean_reader.h"

#include "engine/common/result_metadata.h"
#include "engine/common/result_point.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>
#include <vector>

namespace pavonis {

TUPCEANReader::TUPCEANReader() : FStartGuards(std::make_shared<TUPCEANStartGuards>()) {
    decodeRowStringBuffer.reserve(20);
}

TUPCEANReader::~TUPCEANReader() = default;

namespace {

// TOneDReader::patternVariance for three elements (the start and end guards,
// tried at nearly every bar of a busy row), step for step the same
// arithmetic, unrolled.
int32_t threeElementVariance(std::span<const int32_t> counters, std::span<const int32_t> pattern,
                             int32_t maxIndividualVariance) {
    constexpr int32_t SHIFT = TOneDReader::VARIANCE_SHIFT;
    const int32_t total = counters[0] + counters[1] + counters[2];
    const int32_t patternLength = pattern[0] + pattern[1] + pattern[2];
    if (total < patternLength || patternLength <= 0) {
        return TOneDReader::NO_MATCH;
    }
    const int32_t unitBarWidth = (total << SHIFT) / patternLength;
    const auto individualLimit =
        static_cast<int32_t>((static_cast<int64_t>(maxIndividualVariance) * unitBarWidth) >> SHIFT);
    int32_t totalVariance = 0;
    for (size_t i = 0; i < 3; ++i) {
        const int32_t counter = counters[i] << SHIFT;
        const int32_t scaledPattern = pattern[i] * unitBarWidth;
        const int32_t variance = counter > scaledPattern ? counter - scaledPattern : scaledPattern - counter;
        if (variance > individualLimit) {
            return TOneDReader::NO_MATCH;
        }
        totalVariance += variance;
    }
    return totalVariance / total;
}

} // namespace

std::optional<TUPCEANReader::TRange> TUPCEANReader::findGuardPattern(const TBitArray& row, int32_t rowOffset,
                                                                     bool whiteFirst,
                                                                     std::span<const int32_t> pattern) {
    return findGuardPattern(row, rowOffset, whiteFirst, pattern, UPCEAN_ELEMENT_LIMIT, UPCEAN_AVG_LIMIT);
}

std::optional<TUPCEANReader::TRange> TUPCEANReader::findGuardPattern(const TBitArray& row, int32_t rowOffset,
                                                                     bool whiteFirst,
                                                                     std::span<const int32_t> pattern,
                                                                     int32_t elementLimit, int32_t avgLimit) {
    // A small window on the stack: guard patterns have at most six elements.
    std::array<int32_t, 8> storage{};
    if (pattern.empty() || pattern.size() > storage.size()) {
        throw std::invalid_argument("Guard pattern must have 1 to 8 elements");
    }
    const std::span<int32_t> counters(storage.data(), pattern.size());
    const int32_t patternLength = static_cast<int32_t>(pattern.size());
    const int32_t width = row.Size();
    rowOffset = whiteFirst ? row.getNextUnset(rowOffset) : row.getNextSet(rowOffset);
    if (rowOffset >= width) {
        return std::nullopt;
    }
    int32_t counterPosition = 0;
    int32_t patternStart = rowOffset;
    bool isWhite = whiteFirst;
    // Run by run: each run costs one word-wise search.
    int32_t x = rowOffset;
    while (true) {
        const int32_t runEnd = std::min(isWhite ? row.getNextSet(x) : row.getNextUnset(x), width);
        counters[static_cast<size_t>(counterPosition)] += runEnd - x;
        x = runEnd;
        if (x >= width) {
            return std::nullopt;
        }
        // Colour change: the element at counterPosition is complete.
        if (counterPosition == patternLength - 1) {
            const int32_t variance = patternLength == 3 ? threeElementVariance(counters, pattern, elementLimit)
                                                        : patternVariance(counters, pattern, elementLimit);
            if (variance < avgLimit) {
                return TRange{patternStart, x};
            }
            // Slide the window by one bar and one space so it starts on the same colour.
            patternStart += counters[0] + counters[1];
            std::copy(counters.begin() + 2, counters.end(), counters.begin());
            counters[static_cast<size_t>(patternLength - 2)] = 0;
            counters[static_cast<size_t>(patternLength - 1)] = 0;
            --counterPosition;
        } else {
            ++counterPosition;
        }
        counters[static_cast<size_t>(counterPosition)] = 0;
        isWhite = !isWhite;
    }
}

std::optional<TUPCEANReader::TRange> TUPCEANReader::findStartGuardPattern(const TBitArray& row) {
    // The plain rule: find the next bar-space-bar window that matches the
    // guard; accept it when the white before it is at least as wide as the
    // window, else go on from the window's end, so that a matched window
    // without quiet zone always skips the window after it. Here the cheap
    // test comes first: only a window with its quiet zone is judged, and
    // only then is it worked out whether the plain rule would have tested it
    // at all. Each window b is bar b, the space after it and bar b + 1.
    //
    // Whether window b is tested: walk back over the matching windows just
    // before it, down to the first one that does not match (the window after
    // it is tested) or to `anchor`, a window known to be tested; from there
    // matched windows alternate tested and skipped. The last windows' widths
    // are kept in a small ring; when it fills up, `anchor` is moved up the
    // same way, so each window is judged at most a few times.
    constexpr int32_t RING = 32;
    struct TBar {
        int32_t start;
        int32_t bar;   // width of the bar
        int32_t space; // width of the space after it
    };
    std::array<TBar, RING> bars{};
    const auto at = [&](int32_t b) -> TBar& { return bars[static_cast<size_t>(b & (RING - 1))]; };
    const auto matches = [&](int32_t b) {
        const std::array<int32_t, 3> counters{at(b).bar, at(b).space, at(b + 1).bar};
        return threeElementVariance(counters, GUARD_START_END, UPCEAN_ELEMENT_LIMIT) < UPCEAN_AVG_LIMIT;
    };
    int32_t anchor = 0;
    // The first window at or after `anchor` from which windows up to b
    // alternate tested and skipped (all of them but b match).
    const auto chainStart = [&](int32_t b) {
        int32_t j = b - 1;
        while (j >= anchor && matches(j)) {
            --j;
        }
        return j + 1;
    };

    // The colour changes of the row, a word at a time: bit i of `pending`
    // is set where pixel i differs from pixel i - 1 (white before pixel 0).
    // Each call gives the next change, or the row's width.
    const int32_t width = row.Size();
    const std::vector<int32_t>& words = row.Bits();
    const auto wordCount = static_cast<size_t>((width + 31) / 32);
    size_t wordIndex = 0;
    auto pending = static_cast<uint32_t>(words[0]) ^ (static_cast<uint32_t>(words[0]) << 1);
    const auto nextChange = [&]() {
        while (pending == 0) {
            const uint32_t carry = static_cast<uint32_t>(words[wordIndex]) >> 31;
            if (++wordIndex >= wordCount) {
                return width;
            }
            const auto word = static_cast<uint32_t>(words[wordIndex]);
            pending = word ^ ((word << 1) | carry);
        }
        const int32_t change = static_cast<int32_t>(wordIndex * 32) + std::countr_zero(pending);
        pending &= pending - 1;
        return std::min(change, width);
    };

    const int32_t x = nextChange();
    if (x >= width) {
        return std::nullopt;
    }
    int32_t whiteBefore = x; // white from the row's start
    int32_t barEnd = nextChange();
    if (barEnd >= width) {
        return std::nullopt;
    }
    at(0) = TBar{x, barEnd - x, 0};
    for (int32_t b = 0;; ++b) {
        const int32_t nextStart = nextChange();
        if (nextStart >= width) {
            return std::nullopt;
        }
        const int32_t nextEnd = nextChange();
        if (nextEnd >= width) {
            return std::nullopt;
        }
        at(b).space = nextStart - barEnd;
        if (b + 1 - anchor >= RING) {
            // Bar b + 1 would overwrite bar `anchor`: move the anchor to a
            // tested window at b - 1 or b.
            const int32_t start = chainStart(b);
            anchor = start + (b - start) / 2 * 2;
        }
        at(b + 1) = TBar{nextStart, nextEnd - nextStart, 0};
        const int32_t windowStart = at(b).start;
        if (whiteBefore >= nextEnd - windowStart && matches(b)) {
            const int32_t start = chainStart(b);
            if ((b - start) % 2 == 0) {
                return TRange{windowStart, nextEnd};
            }
            anchor = b + 1; // b was skipped, so b + 1 is tested
        }
        whiteBefore = at(b).space;
        barEnd = nextEnd;
    }
}

bool TUPCEANReader::decodeDigit(const TBitArray& row, std::span<int32_t, 4> counters, int32_t rowOffset,
                                std::span<const TDigitPattern> patterns, int32_t& digit) {
    digit = -1;
    if (!recordPattern(row, rowOffset, counters)) {
        return false;
    }
    // What patternVariance gives for each pattern, with the module width and
    // the element limit worked out once: the digit patterns all span 7
    // modules, so they are the same for all of them (a pattern of another
    // length takes patternVariance itself).
    constexpr int32_t DIGIT_MODULES = 7;
    int32_t total = 0;
    for (const int32_t counter : counters) {
        total += counter;
    }
    const int32_t unitBarWidth = (total << VARIANCE_SHIFT) / DIGIT_MODULES;
    const auto individualLimit =
        static_cast<int32_t>((static_cast<int64_t>(UPCEAN_ELEMENT_LIMIT) * unitBarWidth) >> VARIANCE_SHIFT);
    std::array<int32_t, 4> scaled{};
    for (size_t k = 0; k < scaled.size(); ++k) {
        scaled[k] = counters[k] << VARIANCE_SHIFT;
    }
    int32_t bestVariance = UPCEAN_AVG_LIMIT;
    for (size_t i = 0; i < patterns.size(); ++i) {
        const TDigitPattern& pattern = patterns[i];
        int32_t variance = NO_MATCH;
        if (pattern[0] + pattern[1] + pattern[2] + pattern[3] != DIGIT_MODULES) {
            variance = patternVariance(counters, pattern, UPCEAN_ELEMENT_LIMIT);
        } else if (total >= DIGIT_MODULES) {
            int32_t totalVariance = 0;
            size_t k = 0;
            for (; k < scaled.size(); ++k) {
                const int32_t scaledPattern = pattern[k] * unitBarWidth;
                const int32_t deviation =
                    scaled[k] > scaledPattern ? scaled[k] - scaledPattern : scaledPattern - scaled[k];
                if (deviation > individualLimit) {
                    break;
                }
                totalVariance += deviation;
            }
            if (k == scaled.size()) {
                variance = totalVariance / total;
            }
        }
        if (variance < bestVariance) {
            bestVariance = variance;
            digit = static_cast<int32_t>(i);
        }
    }
    return digit >= 0;
}

bool TUPCEANReader::decodeLGDigits(const TBitArray& row, std::span<int32_t, 4> counters, int32_t& rowOffset,
                                   std::u16string& resultString, int32_t& lgPatternFound) {
    const int32_t end = row.Size();
    for (int32_t x = 0; x < 6 && rowOffset < end; ++x) {
        int32_t bestMatch = -1;
        if (!decodeDigit(row, counters, rowOffset, DIGIT_PATTERNS_LG, bestMatch)) {
            return false;
        }
        resultString.push_back(static_cast<char16_t>(u'0' + bestMatch % 10));
        for (const int32_t counter : counters) {
            rowOffset += counter;
        }
        if (bestMatch >= 10) {
            lgPatternFound |= 1 << (5 - x);
        }
    }
    return true;
}

bool TUPCEANReader::standardCheckDigitValid(std::u16string_view text) {
    const int32_t length = static_cast<int32_t>(text.size());
    if (length == 0) {
        return false;
    }
    int32_t sum = 0;
    for (int32_t i = length - 2; i >= 0; i -= 2) {
        const char16_t c = text[static_cast<size_t>(i)];
        if (c < u'0' || c > u'9') {
            return false;
        }
        sum += c - u'0';
    }
    sum *= 3;
    for (int32_t i = length - 1; i >= 0; i -= 2) {
        const char16_t c = text[static_cast<size_t>(i)];
        if (c < u'0' || c > u'9') {
            return false;
        }
        sum += c - u'0';
    }
    return sum % 10 == 0;
}

std::optional<TUPCEANReader::TRange> TUPCEANReader::decodeEndGuard(const TBitArray& row, int32_t endStart) {
    return findGuardPattern(row, endStart, false, GUARD_START_END);
}

bool TUPCEANReader::checkDigitValid(std::u16string_view text) {
    return standardCheckDigitValid(text);
}

std::unique_ptr<TReadResult> TUPCEANReader::decodeRow(int32_t rowNumber, TBitArray& row,
                                                      const TDecodeHints* hints) {
    const std::optional<TRange> startGuardRange = FStartGuards->find(rowNumber, row);
    if (!startGuardRange) {
        return nullptr;
    }
    return DoDecodeRow(rowNumber, row, *startGuardRange, hints);
}

std::unique_ptr<TReadResult> TUPCEANReader::DoDecodeRow(int32_t rowNumber, const TBitArray& row,
                                                        const TRange& startGuardRange,
                                                        const TDecodeHints* hints) {
    const TResultPointCallback* callback = TDecodeHints::resultPointCallback(hints);
    const float y = static_cast<float>(rowNumber);

    decodeRowStringBuffer.clear();
    const int32_t endStart = DecodeMiddle(row, startGuardRange, decodeRowStringBuffer);
    if (endStart < 0) {
        return nullptr;
    }
    if (callback != nullptr) {
        (*callback)(TResultPoint(static_cast<float>(endStart), y));
    }

    const std::optional<TRange> endRange = decodeEndGuard(row, endStart);
    if (!endRange) {
        return nullptr;
    }
    // Integer halves, truncated: the middles of the guards.
    const int32_t right = ((*endRange)[0] + (*endRange)[1]) / 2;
    if (callback != nullptr) {
        (*callback)(TResultPoint(static_cast<float>(right), y));
    }

    // White after the end guard over at least its own width, inside the row.
    const int32_t end = (*endRange)[1];
    const int32_t quietEnd = end + (end - (*endRange)[0]);
    if (quietEnd >= row.Size() || !row.isRange(end, quietEnd, false)) {
        return nullptr;
    }

    const std::u16string& text = decodeRowStringBuffer;
    if (text.size() < 8 || !checkDigitValid(text)) {
        return nullptr;
    }

    const int32_t left = (startGuardRange[0] + startGuardRange[1]) / 2;
    const std::array<TResultPoint, 2> points{TResultPoint(static_cast<float>(left), y),
                                             TResultPoint(static_cast<float>(right), y)};
    const TBarcodeFormat format = BarcodeFormat();
    auto result = makeResult(text, points, format);

    if (!extensionReader.attachTo(*result, rowNumber, row, end, hints)) {
        recycle(std::move(result));
        return nullptr;
    }

    if (format == TBarcodeFormat::EAN_13 || format == TBarcodeFormat::UPC_A) {
        std::u16string country = eanManSupport.lookupCountryIdentifier(text);
        if (!country.empty()) {
            result->putMetadata(TResultMetadataType::POSSIBLE_COUNTRY, std::move(country));
        }
    }
    return result;
}

} // namespace pavonis
