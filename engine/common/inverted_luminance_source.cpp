// An inverted view of another luminance source.
#include "engine/common/inverted_luminance_source.h"

#include <stdexcept>

namespace pavonis {

// Presents another grey source with each value v read as 255 - v. Nothing is inverted until it is
// asked for: Matrix converts the delegate's whole array once and keeps the result, while getRow
// fetches and converts a row on each call. Cropping and rotating are left to the delegate, whose
// new source is then wrapped and owned here.
TInvertedLuminanceSource::TInvertedLuminanceSource(TLuminanceSource& delegateSource)
    : TLuminanceSource(delegateSource.Width(), delegateSource.Height()), delegate(&delegateSource) {}

TInvertedLuminanceSource::TInvertedLuminanceSource(std::unique_ptr<TLuminanceSource> delegateSource)
    : TInvertedLuminanceSource(*delegateSource) {
    // The delegated constructor has already read the size and stored the raw pointer. Moving the
    // unique_ptr now does not move the object it points to, so delegate stays valid.
    FOwnedDelegate = std::move(delegateSource);
}

const std::vector<uint8_t>& TInvertedLuminanceSource::Matrix() {
    if (!FMatrixBuilt) {
        const std::vector<uint8_t>& matrix = delegate->Matrix();
        invertedMatrix.resize(matrix.size());
        for (size_t i = 0; i < matrix.size(); ++i) {
            invertedMatrix[i] = static_cast<uint8_t>(255 - matrix[i]);
        }
        FMatrixBuilt = true;
    }
    return invertedMatrix;
}

std::vector<uint8_t> TInvertedLuminanceSource::getRow(int32_t y, std::vector<uint8_t> row) const {
    row = delegate->getRow(y, std::move(row));
    // The delegate may hand back a buffer longer than one row, so the count comes from Width() and
    // bytes past it stay as they were.
    const size_t width = static_cast<size_t>(Width());
    for (size_t x = 0; x < width; ++x) {
        row[x] = static_cast<uint8_t>(255 - row[x]);
    }
    return row;
}

std::unique_ptr<TLuminanceSource> TInvertedLuminanceSource::crop(int32_t left, int32_t top, int32_t width,
                                                                 int32_t height) {
    return std::make_unique<TInvertedLuminanceSource>(delegate->crop(left, top, width, height));
}

std::unique_ptr<TLuminanceSource> TInvertedLuminanceSource::rotateCounterClockwise() {
    return std::make_unique<TInvertedLuminanceSource>(delegate->rotateCounterClockwise());
}

std::unique_ptr<TLuminanceSource> TInvertedLuminanceSource::rotateCounterClockwise45() {
    return std::make_unique<TInvertedLuminanceSource>(delegate->rotateCounterClockwise45());
}

std::shared_ptr<TLuminanceSource> TInvertedLuminanceSource::invert() {
    // An aliasing pointer without a control block: it points at the delegate
    // but owns nothing, so the delegate's owner keeps freeing it.
    return std::shared_ptr<TLuminanceSource>(std::shared_ptr<TLuminanceSource>(), delegate);
}

} // namespace pavonis
