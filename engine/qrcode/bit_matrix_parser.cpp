// Reading format, version and codewords from a QR Code module grid.
#include "engine/qrcode/bit_matrix_parser.h"

#include "engine/qrcode/data_mask.h"

namespace pavonis::qrcode {

bool TBitMatrixParser::acceptsGrid(const TBitMatrix& bitMatrix) {
    const int32_t dimension = bitMatrix.Height();
    // A non-square grid would make unmasking and transposing step outside it.
    return dimension >= 21 && (dimension & 0x03) == 1 && bitMatrix.Width() == dimension;
}

std::unique_ptr<TBitMatrixParser> TBitMatrixParser::createBitMatrixParser(TBitMatrix& bitMatrix) {
    if (!acceptsGrid(bitMatrix)) {
        return nullptr;
    }
    return std::make_unique<TBitMatrixParser>(bitMatrix);
}

// Shifts the module at (x = i, y = j), or (x = j, y = i) when mirrored, into bits.
int32_t TBitMatrixParser::shiftInBit(int32_t i, int32_t j, int32_t bits) const {
    const bool bit = FMirrored ? FBitMatrix.getBit(j, i) : FBitMatrix.getBit(i, j);
    return (bits << 1) | (bit ? 1 : 0);
}

std::optional<TFormatInformation> TBitMatrixParser::readFormatInformation() {
    if (FParsedFormatInfo) {
        return FParsedFormatInfo;
    }
    // Copy 1 wraps around the top-left finder: down column 8 (skipping the
    // timing module at row 6), then left along row 8 (skipping column 6).
    int32_t copy1 = 0;
    for (int32_t i = 0; i < 6; ++i) {
        copy1 = shiftInBit(i, 8, copy1);
    }
    copy1 = shiftInBit(7, 8, copy1);
    copy1 = shiftInBit(8, 8, copy1);
    copy1 = shiftInBit(8, 7, copy1);
    for (int32_t j = 5; j >= 0; --j) {
        copy1 = shiftInBit(8, j, copy1);
    }
    // Copy 2 is split between the bottom-left and the top-right finders.
    const int32_t dimension = FBitMatrix.Height();
    int32_t copy2 = 0;
    const int32_t lastRow = dimension - 7;
    for (int32_t j = dimension - 1; j >= lastRow; --j) {
        copy2 = shiftInBit(8, j, copy2);
    }
    for (int32_t i = dimension - 8; i < dimension; ++i) {
        copy2 = shiftInBit(i, 8, copy2);
    }
    FParsedFormatInfo = TFormatInformation::decodeFormatInformation(copy1, copy2);
    return FParsedFormatInfo;
}

const TVersion* TBitMatrixParser::readVersion() {
    if (FParsedVersion != nullptr) {
        return FParsedVersion;
    }
    const int32_t dimension = FBitMatrix.Height();
    const int32_t provisionalVersion = (dimension - 17) >> 2;
    if (provisionalVersion <= 6) {
        return &TVersion::getVersionForNumber(provisionalVersion);
    }
    // Copy 1: the 6 x 3 block left of the top-right finder, read column by
    // column from the far corner.
    int32_t versionBits = 0;
    const int32_t lastIndex = dimension - 11;
    for (int32_t j = 5; j >= 0; --j) {
        for (int32_t i = dimension - 9; i >= lastIndex; --i) {
            versionBits = shiftInBit(i, j, versionBits);
        }
    }
    const TVersion* candidate = TVersion::decodeVersionInformation(versionBits);
    if (candidate != nullptr && candidate->DimensionForVersion() == dimension) {
        FParsedVersion = candidate;
        return candidate;
    }
    // Copy 2: the 3 x 6 block above the bottom-left finder.
    versionBits = 0;
    for (int32_t i = 5; i >= 0; --i) {
        for (int32_t j = dimension - 9; j >= lastIndex; --j) {
            versionBits = shiftInBit(i, j, versionBits);
        }
    }
    candidate = TVersion::decodeVersionInformation(versionBits);
    if (candidate != nullptr && candidate->DimensionForVersion() == dimension) {
        FParsedVersion = candidate;
        return candidate;
    }
    return nullptr;
}

std::vector<uint8_t> TBitMatrixParser::readCodewords() {
    std::vector<uint8_t> result;
    readCodewords(result);
    return result;
}

bool TBitMatrixParser::readCodewords(std::vector<uint8_t>& result) {
    result.clear();
    const auto formatInfo = readFormatInformation();
    if (!formatInfo) {
        return false;
    }
    const TVersion* version = readVersion();
    if (version == nullptr) {
        return false;
    }
    const int32_t dimension = FBitMatrix.Height();
    TDataMask::forReference(formatInfo->DataMask()).unmaskBitMatrix(FBitMatrix, dimension);
    const TBitMatrix& functionPattern = version->functionPattern();

    // Codewords run in two-module-wide columns from the bottom-right corner,
    // alternately upwards and downwards, right module before left, skipping
    // function modules; the vertical timing column 6 is passed over.
    bool upward = true;
    result.resize(static_cast<size_t>(version->TotalCodewords()));
    size_t count = 0;
    int32_t current = 0;
    int32_t bitCount = 0;
    for (int32_t j = dimension - 1; j > 0; j -= 2) {
        if (j == 6) {
            --j;
        }
        for (int32_t s = 0; s < dimension; ++s) {
            const int32_t i = upward ? dimension - 1 - s : s;
            for (int32_t col = 0; col < 2; ++col) {
                if (functionPattern.getBit(j - col, i)) {
                    continue;
                }
                ++bitCount;
                current = (current << 1) | (FBitMatrix.getBit(j - col, i) ? 1 : 0);
                if (bitCount == 8) {
                    // The 0-7 remainder bits after the last codeword are dropped.
                    if (count < result.size()) {
                        result[count] = static_cast<uint8_t>(current);
                    }
                    ++count;
                    bitCount = 0;
                    current = 0;
                }
            }
        }
        upward = !upward;
    }
    if (count != result.size()) {
        result.clear();
        return false;
    }
    return true;
}

void TBitMatrixParser::remask() {
    if (!FParsedFormatInfo) {
        return;
    }
    TDataMask::forReference(FParsedFormatInfo->DataMask()).unmaskBitMatrix(FBitMatrix, FBitMatrix.Height());
}

void TBitMatrixParser::setMirror(bool mirror) {
    FParsedVersion = nullptr;
    FParsedFormatInfo.reset();
    FMirrored = mirror;
}

void TBitMatrixParser::mirror() {
    for (int32_t x = 0; x < FBitMatrix.Width(); ++x) {
        for (int32_t y = x + 1; y < FBitMatrix.Height(); ++y) {
            if (FBitMatrix.getBit(x, y) != FBitMatrix.getBit(y, x)) {
                FBitMatrix.flip(y, x);
                FBitMatrix.flip(x, y);
            }
        }
    }
}

} // namespace pavonis::qrcode
