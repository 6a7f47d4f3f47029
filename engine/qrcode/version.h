// qrcode::TVersion: the forty QR Code versions with their alignment-pattern
// centres and error-correction block structures, and version information.
//
// The table is built once; lookups return references or pointers to shared,
// read-only entries that callers never free. A version knows its dimension
// (4 * number + 17 modules per side) and which modules carry no data.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/qrcode/error_correction_level.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pavonis::qrcode {

class TVersion {
public:
    // One group of equal blocks: count blocks of dataCodewords data codewords.
    struct TECB {
        int32_t count;
        int32_t dataCodewords;
    };

    // The block structure of one version at one level: every block has
    // ecCodewordsPerBlock error-correction codewords; one or two groups.
    class TECBlocks {
    public:
        TECBlocks(int32_t ecCodewordsPerBlock, std::vector<TECB> ecBlocks);
        int32_t ecCodewordsPerBlock() const { return FEcCodewordsPerBlock; }
        int32_t NumBlocks() const;
        int32_t TotalECCodewords() const { return FEcCodewordsPerBlock * NumBlocks(); }
        const std::vector<TECB>& getECBlocks() const { return FEcBlocks; }

    private:
        int32_t FEcCodewordsPerBlock;
        std::vector<TECB> FEcBlocks;
    };

    // The shared entry for 1-40. Throws std::invalid_argument
    // ("version number needs to be between 1 and 40") otherwise.
    static const TVersion& getVersionForNumber(int32_t versionNumber);
    // The version of a symbol dimension modules wide, or nullptr unless
    // dimension = 4 * n + 17 with n in 1-40.
    static const TVersion* getProvisionalVersionForDimension(int32_t dimension);
    // The version whose 18-bit version information lies within 3 bits of
    // versionBits, or nullptr.
    static const TVersion* decodeVersionInformation(int32_t versionBits);

    int32_t versionNumber() const { return FVersionNumber; }
    const std::vector<int32_t>& alignmentPatternCenters() const { return FAlignmentPatternCenters; }
    int32_t TotalCodewords() const { return FTotalCodewords; }
    int32_t DimensionForVersion() const { return 17 + 4 * FVersionNumber; }
    const TECBlocks& getECBlocksForLevel(const TErrorCorrectionLevel& ecLevel) const;

    // A square matrix of DimensionForVersion modules with every module set
    // that is not a data module (finders, separators, format and version
    // information, timing and alignment patterns).
    TBitMatrix buildFunctionPattern() const;
    // The same matrix, built once with the version table and shared.
    const TBitMatrix& functionPattern() const { return FFunctionPattern; }

    std::string ToString() const { return std::to_string(FVersionNumber); }

    TVersion(int32_t versionNumber, std::vector<int32_t> alignmentPatternCenters,
             std::vector<TECBlocks> ecBlocks);

private:
    int32_t FVersionNumber;
    std::vector<int32_t> FAlignmentPatternCenters;
    std::vector<TECBlocks> FEcBlocks; // L, M, Q, H in ordinal order
    int32_t FTotalCodewords;
    TBitMatrix FFunctionPattern;
};

} // namespace pavonis::qrcode
