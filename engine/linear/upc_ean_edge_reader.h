// TUPCEANEdgeReader: EAN-13, UPC-A, EAN-8 and UPC-E digits read from the
// distances between like edges instead of from bar and space widths.
//
// Ink spread (bars printed wider than drawn, common on packaging) and blur
// move every light-to-dark edge one way and every dark-to-light edge the
// other way. A bar's width and a space's width then change by the same
// amount in opposite directions, so the width patterns of the digits drift
// towards each other, but the distance from the start of one element to the
// start of the element two further on (a bar plus the space after it, or a
// space plus the bar after it) does not change at all. Each digit (four
// elements, seven modules) is read from two such distances, t1 = e1 + e2 and
// t2 = e2 + e3, measured in sevenths of the digit's own like-edge length
// e1 + e2 + e3 + e4 and rounded to whole modules. The pair (t1, t2) names the
// digit and its parity except for four pairs that two digits share (1 and 7,
// 2 and 8 in each set); those two differ by two modules of bar in the digit,
// decided after taking away the bar gain measured on the guards.
//
// Every element's width must still lie near the pattern's (after the bar
// gain), the like-edge distances near whole modules, each digit's length near
// seven modules of the symbol's module (taken from the guards' like edges),
// the guards' pairs near two modules, with a quiet zone of three modules on
// both sides and a valid check digit. Reads are weakly checked symbols like
// those of the width readers: the second-line rule applies to them the same
// way (row_agreement.h). An EAN/UPC add-on right of the symbol is read as the
// width readers read it.
//
//   TUPCEANEdgeReader reader({.ean13 = true, .upcA = true, .ean8 = true, .upcE = true});
//   auto result = reader.decodeRow(y, row, hints);
//
// The formats reported follow the width readers: a 13-digit symbol starting
// with 0 is UPC-A when UPC-A is read, EAN-13 otherwise. Working storage
// belongs to the instance; one instance reads one row at a time.
#pragma once

#include "engine/linear/ean_manufacturer_org_support.h"
#include "engine/linear/one_d_reader.h"
#include "engine/linear/upc_ean_extension_support.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pavonis {

class TUPCEANEdgeReader final : public TOneDReader {
public:
    struct TFormats {
        bool ean13 = false;
        bool upcA = false;
        bool ean8 = false;
        bool upcE = false;

        bool any() const { return ean13 || upcA || ean8 || upcE; }
    };

    explicit TUPCEANEdgeReader(TFormats formats);

    std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, TBitArray& row,
                                           const TDecodeHints* hints) override;

    const TFormats& Formats() const { return FFormats; }

    // How far a like-edge distance may lie from a whole number of modules, in
    // modules; a digit with a distance further off does not read.
    static constexpr float ROUNDING_LIMIT = 0.35f;
    // How far a digit's length may differ from seven modules, as a fraction.
    static constexpr float DIGIT_LENGTH_LIMIT = 0.2f;
    // How far an element's width (bar gain taken away) may differ from its
    // pattern, in modules.
    static constexpr float ELEMENT_LIMIT = 0.8f;

private:
    // The symbol whose start guard's first bar is element `bar`, or nullptr.
    std::unique_ptr<TReadResult> readEAN13(int32_t rowNumber, const TBitArray& row, size_t bar,
                                           const TDecodeHints* hints);
    std::unique_ptr<TReadResult> readEAN8(int32_t rowNumber, const TBitArray& row, size_t bar,
                                          const TDecodeHints* hints);
    std::unique_ptr<TReadResult> readUPCE(int32_t rowNumber, const TBitArray& row, size_t bar,
                                          const TDecodeHints* hints);

    // The module width and bar gain of a symbol from element `bar` to
    // element `last` (its last bar), the module measured from `bar` to
    // element `spanEnd` over `modules` modules; nothing when the row ends
    // too soon, a quiet zone is missing or a guard does not fit.
    struct TMeasure {
        float module;
        float gain;
    };
    std::optional<TMeasure> measure(size_t bar, size_t last, size_t spanEnd, float modules,
                                    std::initializer_list<std::pair<size_t, size_t>> guards);
    // Width of element k (FEdges[k] .. FEdges[k + 1]).
    float width(size_t k) const;
    // Whether elements first .. first + count - 1 (bars and spaces of one module each)
    // have like-edge pairs of two modules; adds their bar and space widths to the gain sums.
    bool guardFits(size_t first, size_t count, float module);
    // The bar gain over the guards {first element, element count}, or nothing
    // when a guard does not fit or the gain is beyond GAIN_LIMIT.
    std::optional<float> guardsGain(std::initializer_list<std::pair<size_t, size_t>> guards, float module);
    // Whether the symbol from element `bar` to element `last` (its last
    // bar) has a quiet zone of three modules on each side.
    bool quietZones(size_t bar, size_t last, float module) const;
    // The digit whose four elements begin at element `first` (space first
    // when spaceFirst), from the L patterns (and the G patterns when
    // withEven); the digit, plus 10 for an even-parity (G) digit, or -1.
    int32_t readDigit(size_t first, bool spaceFirst, bool withEven, float module, float gain) const;
    // Appends count digits of four elements each from element `first` to
    // text, shifting one parity bit per digit into parity (1 = even); false
    // when a digit reads nothing.
    bool readDigits(size_t first, size_t count, bool spaceFirst, bool withEven, float module, float gain,
                    std::u16string& text, int32_t& parity) const;
    // The result with its points, add-on and country (text: the digits read,
    // FText; a UPC-A text loses its leading 0 here).
    std::unique_ptr<TReadResult> finish(int32_t rowNumber, const TBitArray& row, std::u16string& text,
                                        TBarcodeFormat format, size_t bar, size_t last,
                                        const TDecodeHints* hints);

    TFormats FFormats;
    // Positions of the row's colour changes: FEdges[0] is the first bar's
    // start, even elements are bars; the last entry is the row's end.
    std::vector<int32_t> FEdges;
    float FBarSum = 0.0f;
    float FSpaceSum = 0.0f;
    int32_t FBars = 0;
    int32_t FSpaces = 0;
    TUPCEANExtensionSupport FExtension;
    TEANManufacturerOrgSupport FCountries;
    // The digits of the symbol being read, and a UPC-E symbol's UPC-A form:
    // kept, so a read allocates nothing until it becomes a result.
    std::u16string FText;
    std::u16string FUPCAText;
};

} // namespace pavonis
