// TBinaryBitmap: what every reader receives, a binarizer plus its cached
// black matrix.
//
//   pavonis::THybridBinarizer binarizer(source.get());
//   pavonis::TBinaryBitmap image(&binarizer);
//   const pavonis::TBitMatrix* matrix = image.BlackMatrix();  // nullptr: no matrix
//   auto row = image.GetBlackRow(y, row);                      // nullptr: skip row
//
// The binarizer is not owned and must outlive the bitmap, except in a bitmap
// made by rotateCounterClockwise, which owns its new binarizer and source.
#pragma once

#include "engine/common/binarizer.h"
#include "engine/common/bit_array.h"
#include "engine/common/bit_matrix.h"
#include "engine/common/luminance_source.h"

#include <cstdint>
#include <memory>

namespace pavonis {

class TBinaryBitmap {
public:
    // std::invalid_argument "Binarizer must be non-null." when binarizer is null.
    explicit TBinaryBitmap(TBinarizer* binarizer);
    TBinaryBitmap(const TBinaryBitmap&) = delete;
    TBinaryBitmap& operator=(const TBinaryBitmap&) = delete;

    int32_t Width() const { return Binarizer->Width(); }
    int32_t Height() const { return Binarizer->Height(); }

    // The black matrix, asked of the binarizer once and kept; while the
    // binarizer gives none (nullptr), asked again on the next call. Valid while
    // this bitmap lives.
    const TBitMatrix* BlackMatrix();
    // The binarizer's black row y (nullptr when the row has no usable contrast).
    std::shared_ptr<TBitArray> GetBlackRow(int32_t y, std::shared_ptr<TBitArray> row);
    // Whether the source can rotate.
    bool RotateSupported() const { return Binarizer->LuminanceSource()->RotateSupported(); }
    // A new bitmap over a new binarizer of the same class on the source turned
    // a quarter turn counter-clockwise; it owns that binarizer and source.
    std::unique_ptr<TBinaryBitmap> rotateCounterClockwise() const;

private:
    TBinaryBitmap(std::unique_ptr<TLuminanceSource> source, std::unique_ptr<TBinarizer> binarizer);

    // Set only in bitmaps made by rotateCounterClockwise (destroyed after Binarizer's user, this bitmap).
    std::unique_ptr<TLuminanceSource> FOwnedSource;
    std::unique_ptr<TBinarizer> FOwnedBinarizer;
    TBinarizer* Binarizer;
    std::shared_ptr<const TBitMatrix> Matrix;
};

} // namespace pavonis
