// The binary bitmap handed to every reader.
#include "engine/common/binary_bitmap.h"

#include <stdexcept>

namespace pavonis {

// Passes row requests straight to the binarizer but keeps the first black matrix it yields, and
// builds rotated bitmaps that start with an empty cache of their own.
TBinaryBitmap::TBinaryBitmap(TBinarizer* binarizer) : Binarizer(binarizer) {
    if (binarizer == nullptr) {
        throw std::invalid_argument("Binarizer must be non-null.");
    }
}

// Binarizer is declared after FOwnedBinarizer, so it can be set from that member; the parameter
// has already been emptied by the move.
TBinaryBitmap::TBinaryBitmap(std::unique_ptr<TLuminanceSource> source, std::unique_ptr<TBinarizer> binarizer)
    : FOwnedSource(std::move(source)), FOwnedBinarizer(std::move(binarizer)),
      Binarizer(FOwnedBinarizer.get()) {}

const TBitMatrix* TBinaryBitmap::BlackMatrix() {
    if (!Matrix) {
        Matrix = Binarizer->BlackMatrix();
    }
    return Matrix.get();
}

std::shared_ptr<TBitArray> TBinaryBitmap::GetBlackRow(int32_t y, std::shared_ptr<TBitArray> row) {
    return Binarizer->GetBlackRow(y, std::move(row));
}

std::unique_ptr<TBinaryBitmap> TBinaryBitmap::rotateCounterClockwise() const {
    std::unique_ptr<TLuminanceSource> rotated = Binarizer->LuminanceSource()->rotateCounterClockwise();
    // The later moves transfer ownership only; the source object stays at the address given to the
    // binarizer here.
    std::unique_ptr<TBinarizer> binarizer = Binarizer->createBinarizer(rotated.get());
    return std::unique_ptr<TBinaryBitmap>(new TBinaryBitmap(std::move(rotated), std::move(binarizer)));
}

} // namespace pavonis
