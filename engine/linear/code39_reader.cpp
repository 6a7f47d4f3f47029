// TCode39Reader: start search, character classification, check character and
// full-ASCII expansion.
#include "engine/linear/code39_reader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

namespace pavonis {

namespace {

// Position of `c` in the alphabet, with '*' left out: the value the modulo-43
// check character sums (0-9 digits, 10-35 letters, then - . space $ / + %).
int32_t checkValue(char c) {
    const auto position = static_cast<int32_t>(TCode39Reader::CODE39_ALPHABET.find(c));
    return position < 39 ? position : position - 1;
}

char checkCharacter(int32_t value) {
    const auto position = static_cast<size_t>(value < 39 ? value : value + 1);
    return TCode39Reader::CODE39_ALPHABET[position];
}

} // namespace

int32_t TCode39Reader::narrowWideBits(std::span<const int32_t> counters) {
    // Raise the narrow/wide threshold from the narrowest width up until at most
    // three elements lie above it.
    int32_t maxNarrowCounter = 0;
    int32_t wideCounters = 0;
    do {
        int32_t minCounter = std::numeric_limits<int32_t>::max();
        for (const int32_t counter : counters) {
            if (counter < minCounter && counter > maxNarrowCounter) {
                minCounter = counter;
            }
        }
        maxNarrowCounter = minCounter;
        wideCounters = 0;
        int32_t totalWideCountersWidth = 0;
        int32_t pattern = 0;
        const auto count = static_cast<int32_t>(counters.size());
        for (int32_t i = 0; i < count; ++i) {
            const int32_t counter = counters[static_cast<size_t>(i)];
            if (counter > maxNarrowCounter) {
                pattern |= 1 << (count - 1 - i);
                ++wideCounters;
                totalWideCountersWidth += counter;
            }
        }
        if (wideCounters == 3) {
            // A wide element at least 1.5 times the average wide width means the
            // widths do not fall into two clean classes.
            for (const int32_t counter : counters) {
                if (counter > maxNarrowCounter && counter * 2 >= totalWideCountersWidth) {
                    return -1;
                }
            }
            return pattern;
        }
    } while (wideCounters > 3);
    return -1;
}

std::optional<char> TCode39Reader::charForPattern(int32_t value) {
    for (size_t i = 0; i < CODE39_ENCODINGS.size(); ++i) {
        if (CODE39_ENCODINGS[i] == value) {
            return CODE39_ALPHABET[i];
        }
    }
    return std::nullopt;
}

bool TCode39Reader::isStartWindow(std::span<const int32_t, 9> counters) {
    // narrowWideBits gives the start character's pattern only when its three
    // wide elements (1, 4 and 6) are each wider than every other element:
    // that is checked first, with a few comparisons, so that most windows of
    // a busy row end there.
    static_assert(STAR_ENCODING == 0b010'010'100);
    const int32_t narrowestWide = std::min({counters[1], counters[4], counters[6]});
    if (std::max({counters[0], counters[2], counters[3], counters[5], counters[7], counters[8]}) >= narrowestWide) {
        return false;
    }
    return narrowWideBits(counters) == STAR_ENCODING;
}

std::optional<TCode39Reader::TRange> TCode39Reader::findStartCharacter(const TBitArray& row,
                                                                       std::array<int32_t, 9>& counters) {
    const auto window =
        findStartWindow(row, counters, [&counters](int32_t, int32_t) { return isStartWindow(counters); });
    if (!window) {
        return std::nullopt;
    }
    return TRange{window->start, window->end};
}

std::unique_ptr<TReadResult> TCode39Reader::decodeRow(int32_t rowNumber, TBitArray& row,
                                                      const TDecodeHints* /*hints*/) {
    FCounters.fill(0);
    FDecodeRowResult.clear();

    const auto start = findStartCharacter(row, FCounters);
    if (!start) {
        return nullptr;
    }
    const int32_t end = row.Size();
    int32_t nextStart = row.getNextSet(start->end); // skip the gap after the start character
    int32_t lastStart = nextStart;
    char decodedChar = 0;
    do {
        if (!recordPattern(row, nextStart, FCounters)) {
            return nullptr;
        }
        const int32_t pattern = narrowWideBits(FCounters);
        if (pattern < 0) {
            return nullptr;
        }
        const auto character = charForPattern(pattern);
        if (!character) {
            return nullptr;
        }
        decodedChar = *character;
        FDecodeRowResult.push_back(decodedChar);
        lastStart = nextStart;
        nextStart += std::accumulate(FCounters.begin(), FCounters.end(), 0);
        nextStart = row.getNextSet(nextStart); // skip the gap between characters
    } while (decodedChar != '*');
    FDecodeRowResult.pop_back(); // the stop character

    // The white space after the stop character must be at least half its
    // width, unless the symbol ends flush with the row.
    const int32_t lastPatternSize = std::accumulate(FCounters.begin(), FCounters.end(), 0);
    const int32_t whiteSpaceAfterEnd = nextStart - lastStart - lastPatternSize;
    if (nextStart != end && whiteSpaceAfterEnd * 2 < lastPatternSize) {
        return nullptr;
    }

    // Nothing between start and stop is no symbol (checked before the check
    // character, which needs at least one character to look at).
    if (FDecodeRowResult.empty()) {
        return nullptr;
    }
    if (FUsingCheckDigit) {
        const size_t max = FDecodeRowResult.size() - 1;
        int32_t total = 0;
        for (size_t i = 0; i < max; ++i) {
            total += checkValue(FDecodeRowResult[i]);
        }
        if (FDecodeRowResult[max] != checkCharacter(total % 43)) {
            return nullptr;
        }
        FDecodeRowResult.pop_back();
        if (FDecodeRowResult.empty()) {
            return nullptr;
        }
    }

    std::u16string& text = FText;
    text.assign(FDecodeRowResult.begin(), FDecodeRowResult.end());
    if (FExtendedMode) {
        auto expanded = expandFullAscii(text);
        if (!expanded || expanded->empty()) {
            return nullptr;
        }
        text = std::move(*expanded);
    }

    const float left = static_cast<float>(start->start + start->end) / 2.0f;
    const float right = static_cast<float>(lastStart) + static_cast<float>(lastPatternSize) / 2.0f;
    const auto y = static_cast<float>(rowNumber);
    const std::array<TResultPoint, 2> points{TResultPoint(left, y), TResultPoint(right, y)};
    return makeResult(text, points, TBarcodeFormat::CODE_39);
}

std::optional<std::u16string> TCode39Reader::expandFullAscii(std::u16string_view text) {
    std::u16string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'+' && c != u'$' && c != u'%' && c != u'/') {
            decoded.push_back(c);
            continue;
        }
        if (i + 1 >= text.size()) {
            return std::nullopt; // a shift character cannot end the text
        }
        const char16_t next = text[++i];
        char16_t decodedChar = 0;
        switch (c) {
        case u'+': // lower case
            if (next < u'A' || next > u'Z') {
                return std::nullopt;
            }
            decodedChar = static_cast<char16_t>(next + 32);
            break;
        case u'$': // control characters 1-26
            if (next < u'A' || next > u'Z') {
                return std::nullopt;
            }
            decodedChar = static_cast<char16_t>(next - 64);
            break;
        case u'%':
            if (next >= u'A' && next <= u'E') { // 27-31
                decodedChar = static_cast<char16_t>(next - 38);
            } else if (next >= u'F' && next <= u'J') { // ; < = > ?
                decodedChar = static_cast<char16_t>(next - 11);
            } else if (next >= u'K' && next <= u'O') { // [ \ ] ^ _
                decodedChar = static_cast<char16_t>(next + 16);
            } else if (next >= u'P' && next <= u'T') { // { | } ~ DEL
                decodedChar = static_cast<char16_t>(next + 43);
            } else if (next == u'U') {
                decodedChar = 0;
            } else if (next == u'V') {
                decodedChar = u'@';
            } else if (next == u'W') {
                decodedChar = u'`';
            } else {
                return std::nullopt;
            }
            break;
        default: // '/': punctuation
            if (next >= u'A' && next <= u'O') {
                decodedChar = static_cast<char16_t>(next - 32);
            } else if (next == u'Z') {
                decodedChar = u':';
            } else {
                return std::nullopt;
            }
            break;
        }
        decoded.push_back(decodedChar);
    }
    return decoded;
}

} // namespace pavonis
