// TCode93Reader: start search, module rounding, C/K check characters and the
// full-ASCII expansion of the shift characters.
#include "engine/linear/code93_reader.h"

#include <algorithm>
#include <numeric>

namespace pavonis {

namespace {

// Width `counter` in modules of a character `sum` pixels wide (nine modules),
// to the nearest whole number, halves upwards.
int32_t roundedModules(int32_t counter, int32_t sum) {
    // Width in modules with 8 fraction bits.
    const int32_t scaled = ((counter << TOneDReader::VARIANCE_SHIFT) * 9) / sum;
    // The high bits are the whole modules and the low eight bits the fraction. A width of 5 in a
    // sum of 30 scales to 5 * 256 * 9 / 30 = 384, which is one whole module with 128 left over. As
    // 128 is above 0x7F, the result becomes 2.
    int32_t modules = scaled >> TOneDReader::VARIANCE_SHIFT;
    if ((scaled & 0xFF) > 0x7F) {
        ++modules;
    }
    return modules;
}

} // namespace

// Widths 2 2 2 2 8 2 sum to 18, so they round to 1 1 1 1 4 1 modules and build the bits 101011110,
// the star's 0x15E. The sum is tested first because roundedModules divides by it.
int32_t TCode93Reader::modulePattern(std::span<const int32_t> counters) {
    const int32_t sum = std::accumulate(counters.begin(), counters.end(), 0);
    if (sum <= 0) {
        return -1;
    }
    int32_t pattern = 0;
    for (size_t i = 0; i < counters.size(); ++i) {
        const int32_t modules = roundedModules(counters[i], sum);
        if (modules < 1 || modules > 4) {
            return -1;
        }
        // Bars (even index) add 1 bits, spaces 0 bits.
        for (int32_t j = 0; j < modules; ++j) {
            pattern = (pattern << 1) | ((i & 1) == 0 ? 1 : 0);
        }
    }
    // The first element is a bar of at least one module, so the top bit written is a 1. Eight
    // modules therefore stay below 0x100 and ten reach 0x200 or more, while the table entries all
    // lie from 0x10A to 0x1DA. That is why the total needs no test of its own here.
    return pattern;
}

// The index found in the encodings is used in the alphabet, so both tables must keep the same
// order and length.
std::optional<char> TCode93Reader::charForPattern(int32_t value) {
    for (size_t i = 0; i < CODE93_ENCODINGS.size(); ++i) {
        if (CODE93_ENCODINGS[i] == value) {
            return CODE93_ALPHABET[i];
        }
    }
    return std::nullopt;
}

bool TCode93Reader::isStartWindow(std::span<const int32_t, 6> counters) {
    // The pattern is the start character exactly when the widths round to its
    // modules (1 1 1 1 4 1); checked element by element, most windows of a
    // busy row fail on the first.
    static_assert(CODE93_STAR_ENCODING == 0b1'0'1'0'1111'0);
    static constexpr std::array<int32_t, 6> STAR_MODULES{1, 1, 1, 1, 4, 1};
    // Element 4 rounds to four modules and the others to one only when it is
    // more than twice as wide as each of them: no division for most windows.
    if (counters[4] <= 2 * std::max({counters[0], counters[1], counters[2], counters[3], counters[5]})) {
        return false;
    }
    const int32_t sum = std::accumulate(counters.begin(), counters.end(), 0);
    if (sum <= 0) {
        return false;
    }
    for (size_t i = 0; i < counters.size(); ++i) {
        if (roundedModules(counters[i], sum) != STAR_MODULES[i]) {
            return false;
        }
    }
    return true;
}

std::optional<TCode93Reader::TRange> TCode93Reader::findStartCharacter(const TBitArray& row,
                                                                       std::array<int32_t, 6>& counters) {
    const auto window =
        findStartWindow(row, counters, [&counters](int32_t, int32_t) { return isStartWindow(counters); });
    if (!window) {
        return std::nullopt;
    }
    return TRange{window->start, window->end};
}

// Weights grow from right to left, starting at 1 beside the check character and returning to 1
// after weightMax. For "AAU", C is checked as 1 * 10 = 10, an 'A', and K as 1 * 10 + 2 * 10 = 30,
// a 'U'.
bool TCode93Reader::checkCharacterValid(std::string_view text, size_t checkPosition, int32_t weightMax) {
    int32_t weight = 1;
    int32_t total = 0;
    for (size_t i = checkPosition; i-- > 0;) {
        total += weight * static_cast<int32_t>(CODE93_ALPHABET.find(text[i]));
        if (++weight > weightMax) {
            weight = 1;
        }
    }
    // The remainder is at most 46, so it can pick a shift character but not '*', which sits at
    // position 47.
    return text[checkPosition] == CODE93_ALPHABET[static_cast<size_t>(total % 47)];
}

bool TCode93Reader::checkCharactersValid(std::string_view text) {
    const size_t length = text.size();
    // Without this test, length - 2 would wrap around for a shorter text.
    if (length < 2) {
        return false;
    }
    // K (the last) covers C (the one before it).
    return checkCharacterValid(text, length - 2, 20) && checkCharacterValid(text, length - 1, 15);
}

std::unique_ptr<TReadResult> TCode93Reader::decodeRow(int32_t rowNumber, TBitArray& row,
                                                      const TDecodeHints* hints) {
    // Both members are scratch space kept between calls, so they are reset for each row, and one
    // reader object must not decode two rows at the same time.
    FCounters.fill(0);
    FDecodeRowResult.clear();

    const auto start = findStartCharacter(row, FCounters);
    if (!start) {
        return nullptr;
    }
    const int32_t end = row.Size();
    int32_t nextStart = row.getNextSet(start->end);
    int32_t lastStart = nextStart;
    char decodedChar = 0;
    do {
        if (!recordPattern(row, nextStart, FCounters)) {
            return nullptr;
        }
        const int32_t pattern = modulePattern(FCounters);
        if (pattern < 0) {
            return nullptr;
        }
        const auto character = charForPattern(pattern);
        if (!character) {
            return nullptr;
        }
        decodedChar = *character;
        FDecodeRowResult.push_back(decodedChar);
        // Saved before nextStart moves on, so that after the loop it still marks where the stop
        // character begins. FCounters likewise still holds the stop character's widths.
        lastStart = nextStart;
        nextStart += std::accumulate(FCounters.begin(), FCounters.end(), 0);
        nextStart = row.getNextSet(nextStart);
    } while (decodedChar != '*');
    FDecodeRowResult.pop_back(); // the stop character
    const int32_t lastPatternSize = std::accumulate(FCounters.begin(), FCounters.end(), 0);

    // The stop character is followed by a one-module termination bar.
    if (nextStart == end || !row.getBit(nextStart)) {
        return nullptr;
    }

    if (FDecodeRowResult.size() < 2 || !checkCharactersValid(FDecodeRowResult)) {
        return nullptr;
    }
    // The size test above keeps this subtraction from wrapping. Expansion must wait until now
    // because the check sums run over the shift characters themselves, not over what they expand
    // to.
    FDecodeRowResult.resize(FDecodeRowResult.size() - 2);

    auto text = expandFullAscii(FDecodeRowResult);
    // A symbol holding only the check characters "00" passes both sums but leaves no text, and is
    // rejected here.
    if (!text || text->empty()) {
        return nullptr;
    }

    const auto y = static_cast<float>(rowNumber);
    const auto left = static_cast<float>((start->start + start->end) / 2);
    const auto right = static_cast<float>(lastStart + lastPatternSize / 2);
    TResultPoints points{TResultPoint(left, y), TResultPoint(right, y)};
    if (const TResultPointCallback* callback = TDecodeHints::resultPointCallback(hints)) {
        (*callback)(points[0]);
        (*callback)(points[1]);
    }
    // The points are moved into the result, so the callback has to run before this.
    return std::make_unique<TReadResult>(std::move(*text), std::vector<uint8_t>{}, std::move(points),
                                         TBarcodeFormat::CODE_93);
}

std::optional<std::u16string> TCode93Reader::expandFullAscii(std::string_view text) {
    std::u16string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c < 'a' || c > 'd') {
            decoded.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
            continue;
        }
        if (i + 1 >= text.size()) {
            return std::nullopt; // a shift character cannot end the text
        }
        // Advancing i consumes the second half of the pair, so it is not read again as a character
        // of its own.
        const char next = text[++i];
        int32_t decodedChar = 0;
        switch (c) {
        case 'd': // (+): lower case
            if (next < 'A' || next > 'Z') {
                return std::nullopt;
            }
            // 'A' is 65, so "dA" gives 97, an 'a'.
            decodedChar = next + 32;
            break;
        case 'a': // ($): control characters 1-26
            if (next < 'A' || next > 'Z') {
                return std::nullopt;
            }
            decodedChar = next - 64;
            break;
        case 'b':                             // (%)
            // Each run of five letters has its own offset: 'A' gives 65 - 38 = 27, 'F' gives 59,
            // 'K' gives 91 and 'P' gives 123.
            if (next >= 'A' && next <= 'E') { // 27-31
                decodedChar = next - 38;
            } else if (next >= 'F' && next <= 'J') { // ; < = > ?
                decodedChar = next - 11;
            } else if (next >= 'K' && next <= 'O') { // [ \ ] ^ _
                decodedChar = next + 16;
            } else if (next >= 'P' && next <= 'T') { // { | } ~ DEL
                decodedChar = next + 43;
            } else if (next == 'U') {
                // This is stored as a real character, so the text can contain a zero and its
                // length must come from size().
                decodedChar = 0;
            } else if (next == 'V') {
                decodedChar = '@';
            } else if (next == 'W') {
                decodedChar = '`';
            } else {
                return std::nullopt;
            }
            break;
        default: // 'c', (/): punctuation
            if (next >= 'A' && next <= 'O') {
                // 'A' to 'O' map to 33 to 47, which is '!' to '/'.
                decodedChar = next - 32;
            } else if (next == 'Z') {
                decodedChar = ':';
            } else {
                return std::nullopt;
            }
            break;
        }
        decoded.push_back(static_cast<char16_t>(decodedChar));
    }
    return decoded;
}

} // namespace pavonis
