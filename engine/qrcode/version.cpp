// The QR Code version table, version information decoding and the map of
// function patterns.
#include "engine/qrcode/version.h"

#include "engine/qrcode/bch_code.h"
#include "engine/qrcode/format_information.h"

#include <array>
#include <climits>
#include <stdexcept>

namespace pavonis::qrcode {

namespace {

// Turns a table of literals into forty shared version entries and finds them by number, by symbol
// dimension or by damaged version bits. The first lookup builds the whole table, and constructing
// an entry also works out its codeword total and function pattern, so later lookups only index.
// The dimension and version-bits lookups both reduce their input to a number and go through
// getVersionForNumber, so one version is the same object whichever way it was found. Version bits
// are matched against a separate list of codes computed at compile time.
struct TVersionRow {
    int32_t number;
    std::vector<int32_t> centres;
    std::vector<TVersion::TECBlocks> blocks; // L, M, Q, H
};

// Error-correction characteristics and alignment-pattern centres of the
// standard, one row per version: for each level the error-correction
// codewords per block and one or two groups of (blocks, data codewords).
const std::vector<TVersion>& versions() {
    static const std::vector<TVersion> table = [] {
        // Rows must stay in ascending order without gaps, because lookups use number - 1 as the
        // index. In row 5 the third level, {18, {{2, 15}, {2, 16}}}, means 18 error-correction
        // codewords in each block, two blocks of 15 data codewords and two of 16.
        const std::vector<TVersionRow> rows = {
            {1, {}, {{7, {{1, 19}}}, {10, {{1, 16}}}, {13, {{1, 13}}}, {17, {{1, 9}}}}},
            {2, {6, 18}, {{10, {{1, 34}}}, {16, {{1, 28}}}, {22, {{1, 22}}}, {28, {{1, 16}}}}},
            {3, {6, 22}, {{15, {{1, 55}}}, {26, {{1, 44}}}, {18, {{2, 17}}}, {22, {{2, 13}}}}},
            {4, {6, 26}, {{20, {{1, 80}}}, {18, {{2, 32}}}, {26, {{2, 24}}}, {16, {{4, 9}}}}},
            {5,
             {6, 30},
             {{26, {{1, 108}}}, {24, {{2, 43}}}, {18, {{2, 15}, {2, 16}}}, {22, {{2, 11}, {2, 12}}}}},
            {6, {6, 34}, {{18, {{2, 68}}}, {16, {{4, 27}}}, {24, {{4, 19}}}, {28, {{4, 15}}}}},
            {7,
             {6, 22, 38},
             {{20, {{2, 78}}}, {18, {{4, 31}}}, {18, {{2, 14}, {4, 15}}}, {26, {{4, 13}, {1, 14}}}}},
            {8,
             {6, 24, 42},
             {{24, {{2, 97}}}, {22, {{2, 38}, {2, 39}}}, {22, {{4, 18}, {2, 19}}}, {26, {{4, 14}, {2, 15}}}}},
            {9,
             {6, 26, 46},
             {{30, {{2, 116}}},
              {22, {{3, 36}, {2, 37}}},
              {20, {{4, 16}, {4, 17}}},
              {24, {{4, 12}, {4, 13}}}}},
            {10,
             {6, 28, 50},
             {{18, {{2, 68}, {2, 69}}},
              {26, {{4, 43}, {1, 44}}},
              {24, {{6, 19}, {2, 20}}},
              {28, {{6, 15}, {2, 16}}}}},
            {11,
             {6, 30, 54},
             {{20, {{4, 81}}}, {30, {{1, 50}, {4, 51}}}, {28, {{4, 22}, {4, 23}}}, {24, {{3, 12}, {8, 13}}}}},
            {12,
             {6, 32, 58},
             {{24, {{2, 92}, {2, 93}}},
              {22, {{6, 36}, {2, 37}}},
              {26, {{4, 20}, {6, 21}}},
              {28, {{7, 14}, {4, 15}}}}},
            {13,
             {6, 34, 62},
             {{26, {{4, 107}}},
              {22, {{8, 37}, {1, 38}}},
              {24, {{8, 20}, {4, 21}}},
              {22, {{12, 11}, {4, 12}}}}},
            {14,
             {6, 26, 46, 66},
             {{30, {{3, 115}, {1, 116}}},
              {24, {{4, 40}, {5, 41}}},
              {20, {{11, 16}, {5, 17}}},
              {24, {{11, 12}, {5, 13}}}}},
            {15,
             {6, 26, 48, 70},
             {{22, {{5, 87}, {1, 88}}},
              {24, {{5, 41}, {5, 42}}},
              {30, {{5, 24}, {7, 25}}},
              {24, {{11, 12}, {7, 13}}}}},
            {16,
             {6, 26, 50, 74},
             {{24, {{5, 98}, {1, 99}}},
              {28, {{7, 45}, {3, 46}}},
              {24, {{15, 19}, {2, 20}}},
              {30, {{3, 15}, {13, 16}}}}},
            {17,
             {6, 30, 54, 78},
             {{28, {{1, 107}, {5, 108}}},
              {28, {{10, 46}, {1, 47}}},
              {28, {{1, 22}, {15, 23}}},
              {28, {{2, 14}, {17, 15}}}}},
            {18,
             {6, 30, 56, 82},
             {{30, {{5, 120}, {1, 121}}},
              {26, {{9, 43}, {4, 44}}},
              {28, {{17, 22}, {1, 23}}},
              {28, {{2, 14}, {19, 15}}}}},
            {19,
             {6, 30, 58, 86},
             {{28, {{3, 113}, {4, 114}}},
              {26, {{3, 44}, {11, 45}}},
              {26, {{17, 21}, {4, 22}}},
              {26, {{9, 13}, {16, 14}}}}},
            {20,
             {6, 34, 62, 90},
             {{28, {{3, 107}, {5, 108}}},
              {26, {{3, 41}, {13, 42}}},
              {30, {{15, 24}, {5, 25}}},
              {28, {{15, 15}, {10, 16}}}}},
            {21,
             {6, 28, 50, 72, 94},
             {{28, {{4, 116}, {4, 117}}},
              {26, {{17, 42}}},
              {28, {{17, 22}, {6, 23}}},
              {30, {{19, 16}, {6, 17}}}}},
            {22,
             {6, 26, 50, 74, 98},
             {{28, {{2, 111}, {7, 112}}}, {28, {{17, 46}}}, {30, {{7, 24}, {16, 25}}}, {24, {{34, 13}}}}},
            {23,
             {6, 30, 54, 78, 102},
             {{30, {{4, 121}, {5, 122}}},
              {28, {{4, 47}, {14, 48}}},
              {30, {{11, 24}, {14, 25}}},
              {30, {{16, 15}, {14, 16}}}}},
            {24,
             {6, 28, 54, 80, 106},
             {{30, {{6, 117}, {4, 118}}},
              {28, {{6, 45}, {14, 46}}},
              {30, {{11, 24}, {16, 25}}},
              {30, {{30, 16}, {2, 17}}}}},
            {25,
             {6, 32, 58, 84, 110},
             {{26, {{8, 106}, {4, 107}}},
              {28, {{8, 47}, {13, 48}}},
              {30, {{7, 24}, {22, 25}}},
              {30, {{22, 15}, {13, 16}}}}},
            {26,
             {6, 30, 58, 86, 114},
             {{28, {{10, 114}, {2, 115}}},
              {28, {{19, 46}, {4, 47}}},
              {28, {{28, 22}, {6, 23}}},
              {30, {{33, 16}, {4, 17}}}}},
            {27,
             {6, 34, 62, 90, 118},
             {{30, {{8, 122}, {4, 123}}},
              {28, {{22, 45}, {3, 46}}},
              {30, {{8, 23}, {26, 24}}},
              {30, {{12, 15}, {28, 16}}}}},
            {28,
             {6, 26, 50, 74, 98, 122},
             {{30, {{3, 117}, {10, 118}}},
              {28, {{3, 45}, {23, 46}}},
              {30, {{4, 24}, {31, 25}}},
              {30, {{11, 15}, {31, 16}}}}},
            {29,
             {6, 30, 54, 78, 102, 126},
             {{30, {{7, 116}, {7, 117}}},
              {28, {{21, 45}, {7, 46}}},
              {30, {{1, 23}, {37, 24}}},
              {30, {{19, 15}, {26, 16}}}}},
            {30,
             {6, 26, 52, 78, 104, 130},
             {{30, {{5, 115}, {10, 116}}},
              {28, {{19, 47}, {10, 48}}},
              {30, {{15, 24}, {25, 25}}},
              {30, {{23, 15}, {25, 16}}}}},
            {31,
             {6, 30, 56, 82, 108, 134},
             {{30, {{13, 115}, {3, 116}}},
              {28, {{2, 46}, {29, 47}}},
              {30, {{42, 24}, {1, 25}}},
              {30, {{23, 15}, {28, 16}}}}},
            {32,
             {6, 34, 60, 86, 112, 138},
             {{30, {{17, 115}}},
              {28, {{10, 46}, {23, 47}}},
              {30, {{10, 24}, {35, 25}}},
              {30, {{19, 15}, {35, 16}}}}},
            {33,
             {6, 30, 58, 86, 114, 142},
             {{30, {{17, 115}, {1, 116}}},
              {28, {{14, 46}, {21, 47}}},
              {30, {{29, 24}, {19, 25}}},
              {30, {{11, 15}, {46, 16}}}}},
            {34,
             {6, 34, 62, 90, 118, 146},
             {{30, {{13, 115}, {6, 116}}},
              {28, {{14, 46}, {23, 47}}},
              {30, {{44, 24}, {7, 25}}},
              {30, {{59, 16}, {1, 17}}}}},
            {35,
             {6, 30, 54, 78, 102, 126, 150},
             {{30, {{12, 121}, {7, 122}}},
              {28, {{12, 47}, {26, 48}}},
              {30, {{39, 24}, {14, 25}}},
              {30, {{22, 15}, {41, 16}}}}},
            {36,
             {6, 24, 50, 76, 102, 128, 154},
             {{30, {{6, 121}, {14, 122}}},
              {28, {{6, 47}, {34, 48}}},
              {30, {{46, 24}, {10, 25}}},
              {30, {{2, 15}, {64, 16}}}}},
            {37,
             {6, 28, 54, 80, 106, 132, 158},
             {{30, {{17, 122}, {4, 123}}},
              {28, {{29, 46}, {14, 47}}},
              {30, {{49, 24}, {10, 25}}},
              {30, {{24, 15}, {46, 16}}}}},
            {38,
             {6, 32, 58, 84, 110, 136, 162},
             {{30, {{4, 122}, {18, 123}}},
              {28, {{13, 46}, {32, 47}}},
              {30, {{48, 24}, {14, 25}}},
              {30, {{42, 15}, {32, 16}}}}},
            {39,
             {6, 26, 54, 82, 110, 138, 166},
             {{30, {{20, 117}, {4, 118}}},
              {28, {{40, 47}, {7, 48}}},
              {30, {{43, 24}, {22, 25}}},
              {30, {{10, 15}, {67, 16}}}}},
            {40,
             {6, 30, 58, 86, 114, 142, 170},
             {{30, {{19, 118}, {6, 119}}},
              {28, {{18, 47}, {31, 48}}},
              {30, {{34, 24}, {34, 25}}},
              {30, {{20, 15}, {61, 16}}}}},
        };
        std::vector<TVersion> built;
        // Reserving keeps the vector from relocating finished entries, each of which holds a whole
        // function pattern.
        built.reserve(rows.size());
        for (const TVersionRow& row : rows) {
            built.emplace_back(row.number, row.centres, row.blocks);
        }
        return built;
    }();
    // The static is initialised once, on the first call, even with several threads, and is const
    // from then on, so references into it stay valid. The TVersion constructor must not call
    // versions(), since that would re-enter this initialisation.
    return table;
}

// Version information for versions 7-40: six version bits followed by twelve
// BCH(18,6) check bits of generator 0x1F25, not masked.
constexpr std::array<int32_t, 34> makeVersionDecodeInfo() {
    // One slot for each version from 7 to 40, at index number - 7; decodeVersionInformation adds
    // the 7 back.
    std::array<int32_t, 34> table{};
    for (int32_t number = 7; number <= 40; ++number) {
        // The version sits above the 12 check bits. For version 7 this is 0x7000 | 0xC94 = 0x7C94.
        table[static_cast<size_t>(number - 7)] = (number << 12) | bchCheckBits(number, 0x1F25, 12);
    }
    return table;
}

constexpr std::array<int32_t, 34> VERSION_DECODE_INFO = makeVersionDecodeInfo();

} // namespace

TVersion::TECBlocks::TECBlocks(int32_t ecCodewordsPerBlock, std::vector<TECB> ecBlocks)
    : FEcCodewordsPerBlock(ecCodewordsPerBlock), FEcBlocks(std::move(ecBlocks)) {}

// Sums over the groups: version 5 at level Q has 2 + 2 = 4 blocks, from which TotalECCodewords
// gets 18 * 4 = 72.
int32_t TVersion::TECBlocks::NumBlocks() const {
    int32_t total = 0;
    for (const TECB& group : FEcBlocks) {
        total += group.count;
    }
    return total;
}

// Members are initialised in the order the class declares them, and FFunctionPattern is declared
// last. That matters because buildFunctionPattern() reads the version number and the alignment
// centres, which must already be set. An empty ecBlocks makes at(0) throw std::out_of_range.
TVersion::TVersion(int32_t versionNumber, std::vector<int32_t> alignmentPatternCenters,
                   std::vector<TECBlocks> ecBlocks)
    : FVersionNumber(versionNumber), FAlignmentPatternCenters(std::move(alignmentPatternCenters)),
      FEcBlocks(std::move(ecBlocks)), FTotalCodewords(0), FFunctionPattern(buildFunctionPattern()) {
    // Every level splits the same codewords differently; count them at level L.
    const TECBlocks& blocks = FEcBlocks.at(0);
    // Version 5 at level L gives 1 * (108 + 26) = 134, and level Q gives the same total: 2 * (15 +
    // 18) + 2 * (16 + 18) = 134.
    for (const TECB& group : blocks.getECBlocks()) {
        FTotalCodewords += group.count * (group.dataCodewords + blocks.ecCodewordsPerBlock());
    }
}

const TVersion& TVersion::getVersionForNumber(int32_t versionNumber) {
    if (versionNumber < 1 || versionNumber > 40) {
        throw std::invalid_argument("version number needs to be between 1 and 40");
    }
    return versions()[static_cast<size_t>(versionNumber - 1)];
}

const TVersion* TVersion::getProvisionalVersionForDimension(int32_t dimension) {
    // Valid dimensions are 21, 25, 29 and so on up to 177, all of which leave remainder 1. This
    // test comes first because the shift below would round other sizes down to a version they do
    // not have.
    if (dimension % 4 != 1) {
        return nullptr;
    }
    const int32_t number = (dimension - 17) >> 2;
    // The remainder test alone lets 17 and 181 through, which give the numbers 0 and 41. Checking
    // here returns nullptr where getVersionForNumber would throw.
    if (number < 1 || number > 40) {
        return nullptr;
    }
    return &getVersionForNumber(number);
}

const TVersion* TVersion::decodeVersionInformation(int32_t versionBits) {
    // Any real bit distance is below this start value, so the first code compared always replaces
    // it and bestNumber is at least 7 after the loop.
    int32_t bestDistance = INT32_MAX;
    int32_t bestNumber = 0;
    for (size_t i = 0; i < VERSION_DECODE_INFO.size(); ++i) {
        const int32_t code = VERSION_DECODE_INFO[i];
        const int32_t number = static_cast<int32_t>(i) + 7;
        if (versionBits == code) {
            return &getVersionForNumber(number);
        }
        // Not an exact match, so remember the closest code so far. On equal distances the lower
        // version stays, which cannot affect an accepted result: a word within 3 bits of one code
        // is at least 5 bits from every other.
        const int32_t d = TFormatInformation::numBitsDiffering(versionBits, code);
        if (d < bestDistance) {
            bestNumber = number;
            bestDistance = d;
        }
    }
    // The code's minimum distance is 8: up to 3 flipped bits are corrected.
    if (bestDistance <= 3) {
        return &getVersionForNumber(bestNumber);
    }
    return nullptr;
}

// The index is not range-checked, so the level's ordinal must be 0 to 3 and follow the L, M, Q, H
// order of the table rows.
const TVersion::TECBlocks& TVersion::getECBlocksForLevel(const TErrorCorrectionLevel& ecLevel) const {
    return FEcBlocks[static_cast<size_t>(ecLevel.ordinal())];
}

// Regions may overlap, since setting a module twice changes nothing. The result is symmetric about
// the main diagonal, so it also fits a transposed grid. For version 1 the three corners cover 81 +
// 72 + 72 modules and the timing patterns 4 + 4, in total 233 of 441; the 208 left are exactly 26
// codewords of 8 bits.
TBitMatrix TVersion::buildFunctionPattern() const {
    const int32_t d = DimensionForVersion();
    TBitMatrix bits(d);
    // Finder patterns with their separators and format information.
    bits.setRegion(0, 0, 9, 9);
    // These two corners need a separator on one inner side only, so they are 8 modules that way: 7
    // of finder and 1 of separator. The other side is 9 to take in the format information strip.
    bits.setRegion(d - 8, 0, 8, 9);
    bits.setRegion(0, d - 8, 9, 8);
    // Alignment patterns, except the three places the finders occupy.
    const auto n = static_cast<int32_t>(FAlignmentPatternCenters.size());
    // Every pair of centres marks a pattern, with x choosing the row and y the column. Version 1
    // has no centres and skips the loop; version 7 has three, which gives 9 pairs less 3 corners,
    // or 6 patterns.
    for (int32_t x = 0; x < n; ++x) {
        const int32_t i = FAlignmentPatternCenters[static_cast<size_t>(x)] - 2;
        for (int32_t y = 0; y < n; ++y) {
            // In order, these are the top-left, top-right and bottom-left corners. The
            // bottom-right pair is kept, as no finder lies there.
            if ((x == 0 && (y == 0 || y == n - 1)) || (x == n - 1 && y == 0)) {
                continue;
            }
            // A pattern is 5 modules wide, so it starts 2 before its centre: centre 18 covers
            // modules 16 to 20. Patterns centred on 6 lie across a timing line, so adding up
            // region areas would count those modules twice.
            bits.setRegion(FAlignmentPatternCenters[static_cast<size_t>(y)] - 2, i, 5, 5);
        }
    }
    // Timing patterns.
    bits.setRegion(6, 9, 1, d - 17);
    // Both timing strips fill only the gap between the corner regions, from module 9 to d - 9. In
    // version 1, with d = 21, that is 4 modules, 9 to 12, and the next corner starts at 13.
    bits.setRegion(9, 6, d - 17, 1);
    // Version information blocks.
    if (FVersionNumber > 6) {
        // Each block holds one copy of the 18 version bits as 3 by 6 modules, directly beside a
        // corner region. In version 7, with d = 45, it covers 34 to 36 and the corner starts at
        // 37. Smaller versions carry data there, so marking it for them would lose codeword bits.
        bits.setRegion(d - 11, 0, 3, 6);
        bits.setRegion(0, d - 11, 6, 3);
    }
    return bits;
}

} // namespace pavonis::qrcode
