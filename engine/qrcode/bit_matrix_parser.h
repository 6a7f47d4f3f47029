// qrcode::TBitMatrixParser: reads format information, version and codewords
// from the sampled module grid of a QR Code symbol (set bit = dark module).
//
// The parser works on the caller's matrix in place: readCodewords removes the
// data mask, remask puts it back, mirror transposes the grid. With setMirror
// (true) the format and version information are read with x and y swapped,
// for symbols printed mirrored. Results are cached until setMirror.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/qrcode/format_information.h"
#include "engine/qrcode/version.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pavonis::qrcode {

class TBitMatrixParser {
public:
    // A parser, or nullptr unless the grid is square, at least 21 modules
    // high and its height is 1 mod 4. The matrix must outlive the parser.
    static std::unique_ptr<TBitMatrixParser> createBitMatrixParser(TBitMatrix& bitMatrix);
    // Whether createBitMatrixParser accepts the grid (for a parser built in place).
    static bool acceptsGrid(const TBitMatrix& bitMatrix);

    explicit TBitMatrixParser(TBitMatrix& bitMatrix) : FBitMatrix(bitMatrix) {}

    // Both copies of the format information, nearest codeword within 3 bits.
    std::optional<TFormatInformation> readFormatInformation();
    // The version from the grid size (versions 1-6) or from either copy of
    // the version information, which must agree with the size; else nullptr.
    const TVersion* readVersion();
    // The version's TotalCodewords codewords in placement order, or empty.
    // Unmasks the matrix in place.
    std::vector<uint8_t> readCodewords();
    // The same into out (resized, capacity kept); false and out empty when
    // the plain form would give an empty result.
    bool readCodewords(std::vector<uint8_t>& out);
    // Applies the data mask again, undoing readCodewords; nothing when no
    // format information has been read.
    void remask();
    // Clears the cached format and version and reads them mirrored from now on.
    void setMirror(bool mirror);
    // Transposes the matrix in place.
    void mirror();

private:
    int32_t shiftInBit(int32_t i, int32_t j, int32_t bits) const;

    TBitMatrix& FBitMatrix;
    bool FMirrored = false;
    const TVersion* FParsedVersion = nullptr;
    std::optional<TFormatInformation> FParsedFormatInfo;
};

} // namespace pavonis::qrcode
