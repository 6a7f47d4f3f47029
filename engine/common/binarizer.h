// TBinarizer: turns a grey luminance source into black and white, row by row
// for the linear readers (GetBlackRow) and as a whole matrix for the
// two-dimensional readers (BlackMatrix).
//
// The binarizer reads its source but does not own it: the source must outlive
// the binarizer. A binarizer keeps working buffers, so one instance serves one
// thread at a time; separate instances never share anything.
#pragma once

#include "engine/common/bit_array.h"
#include "engine/common/bit_matrix.h"
#include "engine/common/luminance_source.h"

#include <cstdint>
#include <memory>

namespace pavonis {

class TBinarizer {
public:
    // std::invalid_argument "Source must be non-null." when source is null.
    explicit TBinarizer(TLuminanceSource* source);
    virtual ~TBinarizer() = default;
    TBinarizer(const TBinarizer&) = delete;
    TBinarizer& operator=(const TBinarizer&) = delete;

    TLuminanceSource* LuminanceSource() const { return FSource; }
    int32_t Width() const { return FSource->Width(); }
    int32_t Height() const { return FSource->Height(); }

    // Black row y as a bit row (`row` is reused when it is wide enough), or
    // nullptr when the row has no usable contrast.
    virtual std::shared_ptr<TBitArray> GetBlackRow(int32_t y, std::shared_ptr<TBitArray> row) = 0;
    // The whole black matrix, or nullptr when none can be made. The matrix is
    // shared with whoever asked for it (the binary bitmap caches it).
    virtual std::shared_ptr<const TBitMatrix> BlackMatrix() = 0;
    // A new binarizer of the same class on another source.
    virtual std::unique_ptr<TBinarizer> createBinarizer(TLuminanceSource* source) const = 0;

    // Binarizes `source` from now on: what was decided for the previous
    // source is forgotten, the working buffers are kept, so that a scanner
    // that keeps its binarizer allocates nothing per frame while the frame
    // size stays the same. std::invalid_argument "Source must be non-null."
    // when source is null.
    void setSource(TLuminanceSource* source);

protected:
    // Called by setSource before the new source is read: drop every decision
    // about the old source (keeping the buffers).
    virtual void forgetSource() {}

private:
    TLuminanceSource* FSource;
};

} // namespace pavonis
