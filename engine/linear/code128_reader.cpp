// TCode128Reader: start search with quiet zone, code value matching, the three
// code sets with Shift and FNC1-FNC4, the check character and the trailing
// quiet zone.
#include "engine/linear/code128_reader.h"

#include <algorithm>
#include <numeric>
#include <span>
#include <string>

namespace pavonis {

namespace {

// Bar/space widths in modules of every code value; each adds up to 11 modules
// (the stop pattern to 13, with its final bar).
// clang-format off
constexpr std::array<TCode128Reader::TPattern, 107> patterns{{
    {2, 1, 2, 2, 2, 2}, {2, 2, 2, 1, 2, 2}, {2, 2, 2, 2, 2, 1}, {1, 2, 1, 2, 2, 3}, {1, 2, 1, 3, 2, 2}, //   0-4
    {1, 3, 1, 2, 2, 2}, {1, 2, 2, 2, 1, 3}, {1, 2, 2, 3, 1, 2}, {1, 3, 2, 2, 1, 2}, {2, 2, 1, 2, 1, 3}, //   5-9
    {2, 2, 1, 3, 1, 2}, {2, 3, 1, 2, 1, 2}, {1, 1, 2, 2, 3, 2}, {1, 2, 2, 1, 3, 2}, {1, 2, 2, 2, 3, 1}, //  10-14
    {1, 1, 3, 2, 2, 2}, {1, 2, 3, 1, 2, 2}, {1, 2, 3, 2, 2, 1}, {2, 2, 3, 2, 1, 1}, {2, 2, 1, 1, 3, 2}, //  15-19
    {2, 2, 1, 2, 3, 1}, {2, 1, 3, 2, 1, 2}, {2, 2, 3, 1, 1, 2}, {3, 1, 2, 1, 3, 1}, {3, 1, 1, 2, 2, 2}, //  20-24
    {3, 2, 1, 1, 2, 2}, {3, 2, 1, 2, 2, 1}, {3, 1, 2, 2, 1, 2}, {3, 2, 2, 1, 1, 2}, {3, 2, 2, 2, 1, 1}, //  25-29
    {2, 1, 2, 1, 2, 3}, {2, 1, 2, 3, 2, 1}, {2, 3, 2, 1, 2, 1}, {1, 1, 1, 3, 2, 3}, {1, 3, 1, 1, 2, 3}, //  30-34
    {1, 3, 1, 3, 2, 1}, {1, 1, 2, 3, 1, 3}, {1, 3, 2, 1, 1, 3}, {1, 3, 2, 3, 1, 1}, {2, 1, 1, 3, 1, 3}, //  35-39
    {2, 3, 1, 1, 1, 3}, {2, 3, 1, 3, 1, 1}, {1, 1, 2, 1, 3, 3}, {1, 1, 2, 3, 3, 1}, {1, 3, 2, 1, 3, 1}, //  40-44
    {1, 1, 3, 1, 2, 3}, {1, 1, 3, 3, 2, 1}, {1, 3, 3, 1, 2, 1}, {3, 1, 3, 1, 2, 1}, {2, 1, 1, 3, 3, 1}, //  45-49
    {2, 3, 1, 1, 3, 1}, {2, 1, 3, 1, 1, 3}, {2, 1, 3, 3, 1, 1}, {2, 1, 3, 1, 3, 1}, {3, 1, 1, 1, 2, 3}, //  50-54
    {3, 1, 1, 3, 2, 1}, {3, 3, 1, 1, 2, 1}, {3, 1, 2, 1, 1, 3}, {3, 1, 2, 3, 1, 1}, {3, 3, 2, 1, 1, 1}, //  55-59
    {3, 1, 4, 1, 1, 1}, {2, 2, 1, 4, 1, 1}, {4, 3, 1, 1, 1, 1}, {1, 1, 1, 2, 2, 4}, {1, 1, 1, 4, 2, 2}, //  60-64
    {1, 2, 1, 1, 2, 4}, {1, 2, 1, 4, 2, 1}, {1, 4, 1, 1, 2, 2}, {1, 4, 1, 2, 2, 1}, {1, 1, 2, 2, 1, 4}, //  65-69
    {1, 1, 2, 4, 1, 2}, {1, 2, 2, 1, 1, 4}, {1, 2, 2, 4, 1, 1}, {1, 4, 2, 1, 1, 2}, {1, 4, 2, 2, 1, 1}, //  70-74
    {2, 4, 1, 2, 1, 1}, {2, 2, 1, 1, 1, 4}, {4, 1, 3, 1, 1, 1}, {2, 4, 1, 1, 1, 2}, {1, 3, 4, 1, 1, 1}, //  75-79
    {1, 1, 1, 2, 4, 2}, {1, 2, 1, 1, 4, 2}, {1, 2, 1, 2, 4, 1}, {1, 1, 4, 2, 1, 2}, {1, 2, 4, 1, 1, 2}, //  80-84
    {1, 2, 4, 2, 1, 1}, {4, 1, 1, 2, 1, 2}, {4, 2, 1, 1, 1, 2}, {4, 2, 1, 2, 1, 1}, {2, 1, 2, 1, 4, 1}, //  85-89
    {2, 1, 4, 1, 2, 1}, {4, 1, 2, 1, 2, 1}, {1, 1, 1, 1, 4, 3}, {1, 1, 1, 3, 4, 1}, {1, 3, 1, 1, 4, 1}, //  90-94
    {1, 1, 4, 1, 1, 3}, {1, 1, 4, 3, 1, 1}, {4, 1, 1, 1, 1, 3}, {4, 1, 1, 3, 1, 1}, {1, 1, 3, 1, 4, 1}, //  95-99
    {1, 1, 4, 1, 3, 1}, {3, 1, 1, 1, 4, 1}, {4, 1, 1, 1, 3, 1}, {2, 1, 1, 4, 1, 2}, {2, 1, 1, 2, 1, 4}, // 100-104
    {2, 1, 1, 2, 3, 2}, {2, 3, 3, 1, 1, 1, 2},                                                          // 105-106
}};
// clang-format on

// The six widths that are measured and scored for a code value; for the stop
// pattern its first six, since the final bar is not part of the measurement.
std::span<const int32_t> measuredWidths(int32_t code) {
    return std::span<const int32_t>(patterns[static_cast<size_t>(code)]).first(6);
}

// Whether the three start codes have `length` modules in their six measured
// widths and the same first `shared` widths (what bestStartCode relies on).
constexpr bool startCodesShare(int32_t length, size_t shared) {
    for (int32_t code = TCode128Reader::CODE_START_A; code <= TCode128Reader::CODE_START_C; ++code) {
        const auto& widths = patterns[static_cast<size_t>(code)];
        int32_t sum = 0;
        for (size_t i = 0; i < 6; ++i) {
            sum += widths[i];
        }
        for (size_t i = 0; i < shared; ++i) {
            if (widths[i] != patterns[static_cast<size_t>(TCode128Reader::CODE_START_A)][i]) {
                return false;
            }
        }
        if (sum != length) {
            return false;
        }
    }
    return true;
}

enum class TCodeSet { A, B, C };

} // namespace

const std::array<TCode128Reader::TPattern, 107>& TCode128Reader::CODE128_PATTERNS() {
    return patterns;
}

int32_t TCode128Reader::bestStartCode(std::span<const int32_t, 6> counters) {
    // patternVariance against the three start codes at once: they share their
    // length (11 modules) and their first three widths (2 1 1), so the module
    // width, the element limit and the first three deviations are the same for
    // all three, and a window whose first three elements fail matches none
    // (most windows of a busy row). What is returned is what three calls of
    // patternVariance would give.
    constexpr int32_t START_LENGTH = 11;
    constexpr size_t SHARED = 3;
    static_assert(startCodesShare(START_LENGTH, SHARED));
    int32_t total = 0;
    for (const int32_t counter : counters) {
        total += counter;
    }
    if (total < START_LENGTH) {
        return -1;
    }
    const int32_t unitBarWidth = (total << VARIANCE_SHIFT) / START_LENGTH;
    const auto individualLimit =
        static_cast<int32_t>((static_cast<int64_t>(CODE128_ELEMENT_LIMIT) * unitBarWidth) >> VARIANCE_SHIFT);
    const auto deviation = [&](size_t i, int32_t modules) {
        const int32_t counter = counters[i] << VARIANCE_SHIFT;
        const int32_t scaledPattern = modules * unitBarWidth;
        return counter > scaledPattern ? counter - scaledPattern : scaledPattern - counter;
    };
    const auto shared = measuredWidths(CODE_START_A);
    int32_t sharedVariance = 0;
    for (size_t i = 0; i < SHARED; ++i) {
        const int32_t variance = deviation(i, shared[i]);
        if (variance > individualLimit) {
            return -1;
        }
        sharedVariance += variance;
    }
    int32_t bestVariance = CODE128_AVG_LIMIT;
    int32_t bestMatch = -1;
    for (int32_t startCode = CODE_START_A; startCode <= CODE_START_C; ++startCode) {
        const auto widths = measuredWidths(startCode);
        int32_t totalVariance = sharedVariance;
        bool matches = true;
        for (size_t i = SHARED; i < counters.size() && matches; ++i) {
            const int32_t variance = deviation(i, widths[i]);
            matches = variance <= individualLimit;
            totalVariance += variance;
        }
        if (matches && totalVariance / total < bestVariance) {
            bestVariance = totalVariance / total;
            bestMatch = startCode;
        }
    }
    return bestMatch;
}

std::optional<TCode128Reader::TStart> TCode128Reader::findStartCode(const TBitArray& row) {
    std::array<int32_t, 6> counters{};
    int32_t bestMatch = -1;
    const auto window = findStartWindow(row, counters, [&](int32_t patternStart, int32_t patternEnd) {
        bestMatch = bestStartCode(counters);
        // Quiet zone: white for half the start code's width in front of it,
        // clipped at the row's start.
        return bestMatch >= 0 &&
               row.isRange(std::max(0, patternStart - (patternEnd - patternStart) / 2), patternStart, false);
    });
    if (!window) {
        return std::nullopt;
    }
    return TStart{window->start, window->end, bestMatch};
}

bool TCode128Reader::readCode(const TBitArray& row, std::array<int32_t, 6>& counters, int32_t rowOffset,
                              int32_t& code) {
    code = -1;
    if (!recordPattern(row, rowOffset, counters)) {
        return false;
    }
    int32_t bestVariance = CODE128_AVG_LIMIT;
    for (int32_t d = 0; d < static_cast<int32_t>(patterns.size()); ++d) {
        const int32_t variance = patternVariance(counters, measuredWidths(d), CODE128_ELEMENT_LIMIT);
        if (variance < bestVariance) { // strict: the lower code value wins a tie
            bestVariance = variance;
            code = d;
        }
    }
    return code >= 0;
}

std::unique_ptr<TReadResult> TCode128Reader::decodeRow(int32_t rowNumber, TBitArray& row,
                                                       const TDecodeHints* hints) {
    const bool convertFNC1 = TDecodeHints::contains(hints, TDecodeHintType::ASSUME_GS1);

    const auto start = findStartCode(row);
    if (!start) {
        return nullptr;
    }
    FRawCodes.clear();
    FRawCodes.push_back(static_cast<uint8_t>(start->startCode));
    TCodeSet codeSet = start->startCode == CODE_START_A   ? TCodeSet::A
                       : start->startCode == CODE_START_B ? TCodeSet::B
                                                          : TCodeSet::C;

    // The reader's own text buffer: most rows fail part way, and the buffer
    // keeps its storage for the next row. A result gets a copy.
    std::u16string& text = FText;
    text.clear();
    int32_t lastStart = start->patternStart;
    int32_t nextStart = start->patternEnd;
    int32_t checksum = start->startCode;
    int32_t multiplier = 0;
    int32_t code = 0;
    int32_t lastCode = 0;
    bool upperMode = false;      // FNC4 latched: characters are raised by 128
    bool shiftUpperMode = false; // FNC4 for the next character only
    bool isNextShifted = false;
    // Text length before the current and before the previous code value; the
    // latter tells what the check character added.
    size_t lengthBeforeCode = 0;
    size_t lengthBeforeLastCode = 0;
    bool done = false;

    // Appends a data character of code set A or B: `plain` normally, raised by
    // 128 when exactly one of the two FNC4 states is on.
    const auto appendCharacter = [&](int32_t plain) {
        const int32_t value = shiftUpperMode == upperMode ? plain : plain + 128;
        text.push_back(static_cast<char16_t>(value));
        shiftUpperMode = false;
    };
    const auto fnc4 = [&] {
        if (!upperMode && shiftUpperMode) {
            upperMode = true; // two in a row latch
            shiftUpperMode = false;
        } else if (upperMode && shiftUpperMode) {
            upperMode = false; // two in a row while latched unlatch
            shiftUpperMode = false;
        } else {
            shiftUpperMode = true;
        }
    };
    const auto fnc1 = [&] {
        if (convertFNC1) {
            if (text.empty()) {
                text += u"]C1"; // symbology identifier of a GS1 symbol
            } else {
                text.push_back(char16_t{29}); // group separator
            }
        }
    };

    while (!done) {
        const bool unshift = isNextShifted;
        isNextShifted = false;
        lastCode = code;
        if (!readCode(row, FCounters, nextStart, code)) {
            return nullptr;
        }
        FRawCodes.push_back(static_cast<uint8_t>(code));
        if (code != CODE_STOP) {
            ++multiplier;
            checksum += multiplier * code;
        }
        lastStart = nextStart;
        nextStart += std::accumulate(FCounters.begin(), FCounters.end(), 0);
        if (code >= CODE_START_A && code <= CODE_START_C) {
            return nullptr; // a start code inside the symbol
        }
        lengthBeforeLastCode = lengthBeforeCode;
        lengthBeforeCode = text.size();

        switch (codeSet) {
        case TCodeSet::A:
            if (code < 64) {
                appendCharacter(code + ' ');
            } else if (code < 96) {
                appendCharacter(code - 64); // control characters 0-31
            } else {
                switch (code) {
                case CODE_FNC_1:
                    fnc1();
                    break;
                case CODE_CODE_A:
                    fnc4();
                    break;
                case CODE_SHIFT:
                    isNextShifted = true;
                    codeSet = TCodeSet::B;
                    break;
                case CODE_CODE_B:
                    codeSet = TCodeSet::B;
                    break;
                case CODE_CODE_C:
                    codeSet = TCodeSet::C;
                    break;
                case CODE_STOP:
                    done = true;
                    break;
                default: // FNC2, FNC3
                    break;
                }
            }
            break;
        case TCodeSet::B:
            if (code < 96) {
                appendCharacter(code + ' ');
            } else {
                switch (code) {
                case CODE_FNC_1:
                    fnc1();
                    break;
                case CODE_CODE_B:
                    fnc4();
                    break;
                case CODE_SHIFT:
                    isNextShifted = true;
                    codeSet = TCodeSet::A;
                    break;
                case CODE_CODE_A:
                    codeSet = TCodeSet::A;
                    break;
                case CODE_CODE_C:
                    codeSet = TCodeSet::C;
                    break;
                case CODE_STOP:
                    done = true;
                    break;
                default: // FNC2, FNC3
                    break;
                }
            }
            break;
        case TCodeSet::C:
            if (code < 100) {
                text.push_back(static_cast<char16_t>(u'0' + code / 10));
                text.push_back(static_cast<char16_t>(u'0' + code % 10));
            } else {
                switch (code) {
                case CODE_FNC_1:
                    fnc1();
                    break;
                case CODE_CODE_A:
                    codeSet = TCodeSet::A;
                    break;
                case CODE_CODE_B:
                    codeSet = TCodeSet::B;
                    break;
                default: // CODE_STOP
                    done = true;
                    break;
                }
            }
            break;
        }
        if (unshift) {
            codeSet = codeSet == TCodeSet::A ? TCodeSet::B : TCodeSet::A;
        }
    }

    // Trailing quiet zone: after the stop pattern's final bar, white for half
    // a character, clipped at the row's end.
    const int32_t lastPatternSize = nextStart - lastStart;
    nextStart = row.getNextUnset(nextStart);
    if (!row.isRange(nextStart, std::min(row.Size(), nextStart + (nextStart - lastStart) / 2), false)) {
        return nullptr;
    }

    // The check character is the code value read just before the stop.
    checksum -= multiplier * lastCode;
    if (checksum % 103 != lastCode) {
        return nullptr;
    }
    if (text.empty()) {
        return nullptr;
    }
    // Drop what the check character added to the text: two digits in code set
    // C, one character in A or B, nothing for a function code. Cutting back to
    // the length before it also drops the group separator a check value of 102
    // (FNC1) adds under ASSUME_GS1.
    text.resize(lengthBeforeLastCode);

    const auto y = static_cast<float>(rowNumber);
    const float left = static_cast<float>(start->patternStart + start->patternEnd) / 2.0f;
    const float right = static_cast<float>(lastStart) + static_cast<float>(lastPatternSize) / 2.0f;
    TResultPoints points{TResultPoint(left, y), TResultPoint(right, y)};
    if (const TResultPointCallback* callback = TDecodeHints::resultPointCallback(hints)) {
        (*callback)(points[0]);
        (*callback)(points[1]);
    }
    return std::make_unique<TReadResult>(text, FRawCodes, std::move(points), TBarcodeFormat::CODE_128);
}

} // namespace pavonis
