// The abstract grey image and the in-memory one.
#include "engine/common/luminance_source.h"

#include "engine/common/errors.h"
#include "engine/common/inverted_luminance_source.h"

#include <algorithm>
#include <stdexcept>

namespace pavonis {

// Supplies the throwing defaults for optional operations, a text rendering built on getRow, and
// the pixel work of sources held in memory. The in-memory methods read through View, so a derived
// class that keeps its bytes elsewhere can still use them. Cropping and quarter turns copy pixels
// into a new packed array and pass it to CreateLuminanceSource, which lets the derived class
// choose the resulting type.
std::unique_ptr<TLuminanceSource> TLuminanceSource::crop(int32_t, int32_t, int32_t, int32_t) {
    throw NotImplementedError("This luminance source does not support cropping.");
}

std::shared_ptr<TLuminanceSource> TLuminanceSource::invert() {
    throw NotImplementedError("This luminance source does not support inversion.");
}

std::unique_ptr<TLuminanceSource> TLuminanceSource::rotateCounterClockwise() {
    throw NotImplementedError("This luminance source does not support rotation.");
}

std::unique_ptr<TLuminanceSource> TLuminanceSource::rotateCounterClockwise45() {
    throw NotImplementedError("This luminance source does not support rotation by 45 degrees.");
}

std::u16string TLuminanceSource::ToString() const {
    std::u16string text;
    // Each row needs one extra character for its newline: a 3 x 2 image reserves 2 * (3 + 1) = 8.
    // Negative sizes are clamped first, as they would turn into huge values in size_t.
    text.reserve(static_cast<size_t>(std::max(0, FHeight)) * static_cast<size_t>(std::max(0, FWidth) + 1));
    std::vector<uint8_t> row;
    for (int32_t y = 0; y < FHeight; ++y) {
        row = getRow(y, std::move(row));
        for (int32_t x = 0; x < FWidth; ++x) {
            const uint8_t value = row[static_cast<size_t>(x)];
            text.push_back(value < 64 ? u'#' : value < 128 ? u'+' : value < 192 ? u'.' : u' ');
        }
        text.push_back(u'\n');
    }
    return text;
}

namespace {

size_t areaOf(int32_t width, int32_t height) {
    // Both sides are widened before multiplying, so the product is not formed in int32_t.
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

} // namespace

TBaseLuminanceSource::TBaseLuminanceSource(int32_t width, int32_t height)
    : TLuminanceSource(width, height), luminances(areaOf(width, height), 0) {}

TBaseLuminanceSource::TBaseLuminanceSource(const std::vector<uint8_t>& luminanceArray, int32_t width,
                                           int32_t height)
    : TBaseLuminanceSource(width, height) {
    // The smaller size bounds the copy: with 6 input bytes for a 4 x 2 image, the last two pixels
    // stay 0.
    const size_t count = std::min(luminances.size(), luminanceArray.size());
    std::copy_n(luminanceArray.begin(), count, luminances.begin());
}

TBaseLuminanceSource::TBaseLuminanceSource(TAdoptTag, std::vector<uint8_t> grey, int32_t width,
                                           int32_t height)
    : TLuminanceSource(width, height), luminances(std::move(grey)) {
    luminances.resize(areaOf(width, height), 0);
}

std::vector<uint8_t> TBaseLuminanceSource::getRow(int32_t y, std::vector<uint8_t> row) const {
    const size_t width = static_cast<size_t>(Width());
    if (row.size() < width) {
        row.resize(width);
    }
    // Reading goes through View rather than luminances, which is empty for a source built with
    // TNoArrayTag.
    std::copy_n(View()->Row(y), width, row.begin());
    return row;
}

std::unique_ptr<TLuminanceSource> TBaseLuminanceSource::crop(int32_t left, int32_t top, int32_t width,
                                                             int32_t height) {
    // The sums are made in 64 bits because left + width could overflow int32_t. A rectangle ending
    // exactly at the edge is accepted.
    if (static_cast<int64_t>(left) + width > Width() || static_cast<int64_t>(top) + height > Height()) {
        throw std::invalid_argument("Crop rectangle does not fit within image data.");
    }
    std::vector<uint8_t> grey(areaOf(width, height));
    const TGreyView view = *View();
    for (int32_t y = 0; y < height; ++y) {
        std::copy_n(view.Row(top + y) + left, width, grey.begin() + static_cast<ptrdiff_t>(y) * width);
    }
    return CreateLuminanceSource(std::move(grey), width, height);
}

std::shared_ptr<TLuminanceSource> TBaseLuminanceSource::invert() {
    // The wrapper refers to this source and copies no pixels.
    return std::make_shared<TInvertedLuminanceSource>(*this);
}

std::unique_ptr<TLuminanceSource> TBaseLuminanceSource::rotateCounterClockwise() {
    const int32_t width = Width();
    const int32_t height = Height();
    std::vector<uint8_t> rotated(areaOf(width, height));
    const TGreyView view = *View();
    // Old column x becomes new row width - 1 - x, read top to bottom.
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* oldRow = view.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            // A new row is height bytes long. In a 3 x 2 image, old pixel (2, 0) goes to index 0 +
            // 2 * 0 = 0 and old pixel (0, 1) to 1 + 2 * 2 = 5, the last byte.
            rotated[static_cast<size_t>(y) +
                    static_cast<size_t>(height) * static_cast<size_t>(width - 1 - x)] = oldRow[x];
        }
    }
    return CreateLuminanceSource(std::move(rotated), height, width);
}

std::unique_ptr<TLuminanceSource> TBaseLuminanceSource::rotateCounterClockwise45() {
    throw NotImplementedError("This luminance source does not support rotation by 45 degrees.");
}

} // namespace pavonis
