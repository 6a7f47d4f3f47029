// Reading EAN/UPC digits from like-edge distances (see upc_ean_edge_reader.h).
#include "engine/linear/upc_ean_edge_reader.h"

#include "engine/common/result_metadata.h"
#include "engine/common/result_point.h"
#include "engine/linear/ean13_reader.h"
#include "engine/linear/upc_ean_reader.h"
#include "engine/linear/upce_reader.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pavonis {

namespace {

// Element indices of each layout, from the start guard's first bar.
constexpr size_t EAN13_MIDDLE = 27;
// Three start guard elements, six digits of four and five middle guard elements come first: 3 + 24
// + 5 = 32.
constexpr size_t EAN13_RIGHT = 32;
constexpr size_t EAN13_END = 56; // the end guard's first bar
constexpr size_t EAN8_MIDDLE = 19;
constexpr size_t EAN8_RIGHT = 24;
constexpr size_t EAN8_END = 40;
constexpr size_t UPCE_END = 27; // the six-element end guard's first space
constexpr size_t DIGITS = 3;    // the first digit's first element

// Modules from the start guard's first bar to the bar the module is measured on.
constexpr float EAN13_SPAN = 92.0f; // the end guard's first bar
constexpr float EAN8_SPAN = 64.0f;
// Three start guard modules, 42 of digits and the five end guard modules before its last bar.
constexpr float UPCE_SPAN = 50.0f; // the end guard's last bar

constexpr float QUIET_MODULES = 2.5f;
// The most bar gain (bar wider than drawn, spaces narrower, in modules) read.
constexpr float GAIN_LIMIT = 0.6f;
// Two patterns that share their like-edge distances must differ by this much
// (summed element deviation, modules) for the nearer one to count.
constexpr float AMBIGUITY_MARGIN = 1.0f;
// How far a guard's like-edge pair may lie from two modules.
constexpr float GUARD_PAIR_LIMIT = 0.5f;

} // namespace

TUPCEANEdgeReader::TUPCEANEdgeReader(TFormats formats) : FFormats(formats) {}

float TUPCEANEdgeReader::width(size_t k) const {
    return static_cast<float>(FEdges[k + 1] - FEdges[k]);
}

bool TUPCEANEdgeReader::guardFits(size_t first, size_t count, float module) {
    // Each pair runs between edges of the same kind, so ink spread cancels; a guard of three
    // elements is tested on two overlapping pairs.
    for (size_t j = first; j + 2 <= first + count; ++j) {
        const float pair = static_cast<float>(FEdges[j + 2] - FEdges[j]) / module;
        if (std::abs(pair - 2.0f) > GUARD_PAIR_LIMIT) {
            return false;
        }
    }
    for (size_t k = first; k < first + count; ++k) {
        const float w = width(k);
        // The gain is not known yet, so raw widths are compared and get a wider tolerance than the
        // pairs.
        if (std::abs(w / module - 1.0f) > ELEMENT_LIMIT) {
            return false;
        }
        // FEdges starts on a bar, so an even index is a bar throughout the row.
        if (k % 2 == 0) {
            FBarSum += w;
            ++FBars;
        } else {
            FSpaceSum += w;
            ++FSpaces;
        }
    }
    return true;
}

std::optional<float> TUPCEANEdgeReader::guardsGain(std::initializer_list<std::pair<size_t, size_t>> guards,
                                                   float module) {
    // guardFits adds to these sums even when a later guard fails, so each measurement has to start
    // from zero.
    FBarSum = FSpaceSum = 0.0f;
    FBars = FSpaces = 0;
    for (const auto& [first, count] : guards) {
        if (!guardFits(first, count, module)) {
            return std::nullopt;
        }
    }
    // The bar gain, in modules, from the guards' bar and space sums.
    const float gain =
        (FBarSum / static_cast<float>(FBars) - FSpaceSum / static_cast<float>(FSpaces)) / (2.0f * module);
    // Bars of 1.3 modules and spaces of 0.7 give (1.3 - 0.7) / 2 = 0.3: half the difference,
    // because a bar gains what its neighbouring spaces lose.
    if (std::abs(gain) > GAIN_LIMIT) {
        return std::nullopt;
    }
    return gain;
}

bool TUPCEANEdgeReader::readDigits(size_t first, size_t count, bool spaceFirst, bool withEven, float module,
                                   float gain, std::u16string& text, int32_t& parity) const {
    for (size_t d = 0; d < count; ++d) {
        const int32_t digit = readDigit(first + 4 * d, spaceFirst, withEven, module, gain);
        if (digit < 0) {
            return false;
        }
        text.push_back(static_cast<char16_t>(u'0' + digit % 10));
        // Bits pile up across calls that share parity, first digit highest; a caller must use them
        // before it reads further digits.
        parity = (parity << 1) | (digit >= 10 ? 1 : 0);
    }
    return true;
}

bool TUPCEANEdgeReader::quietZones(size_t bar, size_t last, float module) const {
    const float before = bar == 0 ? static_cast<float>(FEdges[0]) : width(bar - 1);
    // width(last + 1) below reads FEdges[last + 2], so that entry has to exist.
    if (last + 2 >= FEdges.size()) {
        return false; // the row ends on the last bar
    }
    const float after = width(last + 1);
    return before >= QUIET_MODULES * module && after >= QUIET_MODULES * module;
}

int32_t TUPCEANEdgeReader::readDigit(size_t first, bool spaceFirst, bool withEven, float module,
                                     float gain) const {
    const auto length = static_cast<float>(FEdges[first + 4] - FEdges[first]);
    // Compares the digit with the symbol's module, so elements spanning the wrong stretch drop out
    // early: at 2 pixels per module, 11.2 to 16.8 pixels pass.
    if (std::abs(length / (7.0f * module) - 1.0f) > DIGIT_LENGTH_LIMIT) {
        return -1;
    }
    const float unit = length / 7.0f;
    // Like edges make the gain cancel: a space-first pattern 3-2-1-1 printed with gain 0.3
    // measures 2.7, 2.3, 0.7, 1.3 and still gives t1 = 5 and t2 = 3.
    const float t1 = static_cast<float>(FEdges[first + 2] - FEdges[first]) / unit;
    const float t2 = static_cast<float>(FEdges[first + 3] - FEdges[first + 1]) / unit;
    const float r1 = std::round(t1);
    const float r2 = std::round(t2);
    if (std::abs(t1 - r1) > ROUNDING_LIMIT || std::abs(t2 - r2) > ROUNDING_LIMIT) {
        return -1;
    }
    const auto& patterns = TUPCEANReader::DIGIT_PATTERNS_LG;
    const size_t count = withEven ? 20 : 10;
    int32_t best = -1;
    float bestScore = 0.0f;
    float secondScore = -1.0f;
    for (size_t p = 0; p < count; ++p) {
        const auto& pattern = patterns[p];
        // Exact float comparison works here, since both sides are small whole numbers.
        if (static_cast<float>(pattern[0] + pattern[1]) != r1 ||
            static_cast<float>(pattern[1] + pattern[2]) != r2) {
            continue;
        }
        float score = 0.0f;
        bool fits = true;
        for (size_t i = 0; i < 4; ++i) {
            // Bars sit at odd positions in a space-first digit and at even ones otherwise; the
            // gain is added to bars and taken from spaces.
            const bool bar = spaceFirst ? (i % 2 == 1) : (i % 2 == 0);
            const float expected = static_cast<float>(pattern[i]) + (bar ? gain : -gain);
            const float deviation = std::abs(width(first + i) / unit - expected);
            fits = fits && deviation <= ELEMENT_LIMIT;
            score += deviation;
        }
        if (!fits) {
            continue;
        }
        // A displaced best becomes the runner-up; -1 in secondScore means there is none yet, which
        // no real score can equal, as deviations are not negative.
        if (best < 0 || score < bestScore) {
            secondScore = best < 0 ? -1.0f : bestScore;
            best = static_cast<int32_t>(p);
            bestScore = score;
        } else if (secondScore < 0.0f || score < secondScore) {
            secondScore = score;
        }
    }
    // Scores of 0.4 and 1.1 differ by 0.7 and are refused as ambiguous, while a lone candidate
    // needs no margin.
    if (best >= 0 && secondScore >= 0.0f && secondScore - bestScore < AMBIGUITY_MARGIN) {
        return -1;
    }
    return best;
}

std::unique_ptr<TReadResult> TUPCEANEdgeReader::decodeRow(int32_t rowNumber, TBitArray& row,
                                                          const TDecodeHints* hints) {
    if (!FFormats.any()) {
        return nullptr;
    }
    FEdges.clear();
    const int32_t size = row.Size();
    bool black = true;
    // Leading white is skipped, so FEdges[0] is the first bar; black then tells which colour the
    // run starting at x has.
    for (int32_t x = row.getNextSet(0); x < size; black = !black) {
        FEdges.push_back(x);
        x = black ? row.getNextUnset(x) : row.getNextSet(x);
    }
    // Closes the last element so that width works for it; a blank row holds just this entry, has
    // zero elements and skips the search.
    FEdges.push_back(size);
    const size_t elements = FEdges.size() - 1;
    // A UPC-E symbol, the shortest layout, takes 33 elements and needs a space after them; longer
    // layouts are bounds-checked in measure. Steps of two stay on bars.
    for (size_t bar = 0; bar + 33 < elements; bar += 2) {
        if (FFormats.ean13 || FFormats.upcA) {
            if (auto result = readEAN13(rowNumber, row, bar, hints)) {
                return result;
            }
        }
        if (FFormats.ean8) {
            if (auto result = readEAN8(rowNumber, row, bar, hints)) {
                return result;
            }
        }
        if (FFormats.upcE) {
            if (auto result = readUPCE(rowNumber, row, bar, hints)) {
                return result;
            }
        }
    }
    return nullptr;
}

std::optional<TUPCEANEdgeReader::TMeasure>
TUPCEANEdgeReader::measure(size_t bar, size_t last, size_t spanEnd, float modules,
                           std::initializer_list<std::pair<size_t, size_t>> guards) {
    // Must precede the edge lookups: it covers spanEnd, which the callers place no further than
    // last, and the guards, which end at last.
    if (last + 2 >= FEdges.size()) {
        return std::nullopt;
    }
    // Both ends are bar starts, so ink spread does not affect the module; 184 pixels over 92
    // modules give 2.
    const float module = static_cast<float>(FEdges[spanEnd] - FEdges[bar]) / modules;
    if (module < 1.0f || !quietZones(bar, last, module)) {
        return std::nullopt;
    }
    const std::optional<float> gain = guardsGain(guards, module);
    if (!gain) {
        return std::nullopt;
    }
    return TMeasure{module, *gain};
}

std::unique_ptr<TReadResult> TUPCEANEdgeReader::readEAN13(int32_t rowNumber, const TBitArray& row, size_t bar,
                                                          const TDecodeHints* hints) {
    const size_t last = bar + EAN13_END + 2;
    const auto measured = measure(bar, last, bar + EAN13_END, EAN13_SPAN,
                                  {{bar, 3}, {bar + EAN13_MIDDLE, 5}, {bar + EAN13_END, 3}});
    if (!measured) {
        return nullptr;
    }
    const auto [module, gain] = *measured;
    std::u16string& text = FText;
    text.clear();
    int32_t parity = 0;
    if (!readDigits(bar + DIGITS, 6, true, true, module, gain, text, parity)) {
        return nullptr;
    }
    // Has to run before the right half: parity still holds just the six left-hand bits, which
    // encode the leading digit, and the next readDigits shifts in more.
    if (!TEAN13Reader::deriveFirstDigit(text, parity)) {
        return nullptr;
    }
    if (!readDigits(bar + EAN13_RIGHT, 6, false, false, module, gain, text, parity)) {
        return nullptr;
    }
    if (!TUPCEANReader::standardCheckDigitValid(text)) {
        return nullptr;
    }
    if (FFormats.upcA && text[0] == u'0') {
        return finish(rowNumber, row, text, TBarcodeFormat::UPC_A, bar, last, hints);
    }
    return finish(rowNumber, row, text, TBarcodeFormat::EAN_13, bar, last, hints);
}

std::unique_ptr<TReadResult> TUPCEANEdgeReader::readEAN8(int32_t rowNumber, const TBitArray& row, size_t bar,
                                                         const TDecodeHints* hints) {
    const size_t last = bar + EAN8_END + 2;
    const auto measured = measure(bar, last, bar + EAN8_END, EAN8_SPAN,
                                  {{bar, 3}, {bar + EAN8_MIDDLE, 5}, {bar + EAN8_END, 3}});
    if (!measured) {
        return nullptr;
    }
    const auto [module, gain] = *measured;
    std::u16string& text = FText;
    text.clear();
    int32_t parity = 0;
    // EAN-8 uses no even-parity digits, so the collected parity stays 0 and is not consulted.
    if (!readDigits(bar + DIGITS, 4, true, false, module, gain, text, parity) ||
        !readDigits(bar + EAN8_RIGHT, 4, false, false, module, gain, text, parity)) {
        return nullptr;
    }
    if (!TUPCEANReader::standardCheckDigitValid(text)) {
        return nullptr;
    }
    return finish(rowNumber, row, text, TBarcodeFormat::EAN_8, bar, last, hints);
}

std::unique_ptr<TReadResult> TUPCEANEdgeReader::readUPCE(int32_t rowNumber, const TBitArray& row, size_t bar,
                                                         const TDecodeHints* hints) {
    const size_t last = bar + UPCE_END + 5;
    // The end guard opens with a space, so the module is measured to the start of its last bar,
    // which keeps both ends like edges.
    const auto measured = measure(bar, last, last, UPCE_SPAN, {{bar, 3}, {bar + UPCE_END, 6}});
    if (!measured) {
        return nullptr;
    }
    const auto [module, gain] = *measured;
    std::u16string& text = FText;
    text.clear();
    int32_t parity = 0;
    if (!readDigits(bar + DIGITS, 6, true, true, module, gain, text, parity)) {
        return nullptr;
    }
    if (!TUPCEReader::deriveNumberSystemAndCheckDigit(text, parity)) {
        return nullptr;
    }
    // The UPC-E check digit belongs to the expanded number, so the check runs on FUPCAText while
    // text keeps the short form that is reported.
    TUPCEReader::convertUPCEtoUPCA(text, FUPCAText);
    if (!TUPCEANReader::standardCheckDigitValid(FUPCAText)) {
        return nullptr;
    }
    return finish(rowNumber, row, text, TBarcodeFormat::UPC_E, bar, last, hints);
}

std::unique_ptr<TReadResult> TUPCEANEdgeReader::finish(int32_t rowNumber, const TBitArray& row,
                                                       std::u16string& text, TBarcodeFormat format,
                                                       size_t bar, size_t last, const TDecodeHints* hints) {
    const auto y = static_cast<float>(rowNumber);
    // The middles of the start and end guards, as the width readers give them.
    const int32_t left = (FEdges[bar] + FEdges[bar + 3]) / 2;
    const int32_t end = FEdges[last + 1];
    // The UPC-E end guard has six elements, the others three, so its first element lies five or
    // two before last.
    const size_t endGuard = format == TBarcodeFormat::UPC_E ? last - 5 : last - 2;
    const int32_t right = (FEdges[endGuard] + end) / 2;
    std::u16string country;
    if (format == TBarcodeFormat::EAN_13 || format == TBarcodeFormat::UPC_A) {
        // Done while text still has the leading 0 of a UPC-A symbol, which is erased next.
        country = FCountries.lookupCountryIdentifier(text);
    }
    if (format == TBarcodeFormat::UPC_A) {
        text.erase(0, 1);
    }
    const std::array<TResultPoint, 2> points{TResultPoint(static_cast<float>(left), y),
                                             TResultPoint(static_cast<float>(right), y)};
    auto result = makeResult(text, points, format);
    // attachTo refuses the symbol when the hints list add-on lengths and the one found is not
    // among them; the add-on search starts at the symbol's right edge.
    if (!FExtension.attachTo(*result, rowNumber, row, end, hints)) {
        recycle(std::move(result));
        return nullptr;
    }
    if (!country.empty()) {
        result->putMetadata(TResultMetadataType::POSSIBLE_COUNTRY, std::move(country));
    }
    return result;
}

} // namespace pavonis
