// TLuminanceSource: an 8-bit grey image, width x height bytes row after row,
// 0 black and 255 white; TBaseLuminanceSource keeps those bytes in memory.
//
// Binarizers read a source row by row (getRow) or whole (Matrix); linear
// readers may ask for a rotated copy. Row indices and crop origins are not
// checked: callers keep them inside the image.
//
//   std::vector<uint8_t> row;                // reused from call to call
//   row = source.getRow(y, std::move(row));  // no allocation once row is wide enough
//
// Ownership: sources are plain owned objects. crop and the rotations return new
// sources owned by the caller. invert returns a shared_ptr because the inverse of
// an inverted source is its delegate, which stays owned by whoever owns it: that
// pointer does not own (see inverted_luminance_source.h).
#pragma once

#include "engine/common/grey_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pavonis {

class TLuminanceSource {
public:
    TLuminanceSource(int32_t width, int32_t height) : FWidth(width), FHeight(height) {}
    virtual ~TLuminanceSource() = default;
    TLuminanceSource(const TLuminanceSource&) = delete;
    TLuminanceSource& operator=(const TLuminanceSource&) = delete;

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }

    // The whole grey image, width * height bytes. The array belongs to the
    // source (no copy): callers must not keep it beyond the source's life.
    virtual const std::vector<uint8_t>& Matrix() = 0;
    // Row y: `row` itself with its first Width() bytes written when it is at
    // least Width() long, otherwise a new array of exactly Width() bytes
    // (pass an empty vector for "no row").
    virtual std::vector<uint8_t> getRow(int32_t y, std::vector<uint8_t> row) const = 0;
    // The grey bytes where they lie in memory, read in place (no copy): valid
    // while the source lives and is not changed. Nothing (here) for a source
    // that computes its bytes on request; callers then use Matrix or getRow.
    virtual std::optional<TGreyView> View() const { return std::nullopt; }
    // A new source of the rectangle. Here: NotImplementedError
    // "This luminance source does not support cropping.".
    virtual std::unique_ptr<TLuminanceSource> crop(int32_t left, int32_t top, int32_t width, int32_t height);
    // The inverted image. Here: NotImplementedError "This luminance source does not support inversion.".
    virtual std::shared_ptr<TLuminanceSource> invert();
    virtual bool RotateSupported() const { return false; }
    virtual bool CropSupported() const { return false; }
    virtual bool InversionSupported() const { return false; }
    // A new source turned a quarter turn counter-clockwise. Here:
    // NotImplementedError "This luminance source does not support rotation.".
    virtual std::unique_ptr<TLuminanceSource> rotateCounterClockwise();
    // Here: NotImplementedError "This luminance source does not support rotation by 45 degrees.".
    virtual std::unique_ptr<TLuminanceSource> rotateCounterClockwise45();

    // One character per pixel, each row followed by "\n": "#" below 64,
    // "+" for 64-127, "." for 128-191, " " for 192-255.
    std::u16string ToString() const;

private:
    int32_t FWidth;
    int32_t FHeight;
};

// A luminance source whose grey bytes live in memory: pixel (x, y) at
// y * Width() + x of its own array, or, in a derived class that overrides
// View, wherever that view says.
class TBaseLuminanceSource : public TLuminanceSource {
public:
    // A source of that size, all bytes 0.
    TBaseLuminanceSource(int32_t width, int32_t height);
    // A source of that size whose bytes are copied from the start of
    // luminanceArray (at most width * height bytes; the rest stays 0).
    TBaseLuminanceSource(const std::vector<uint8_t>& luminanceArray, int32_t width, int32_t height);

    const std::vector<uint8_t>& Matrix() override { return luminances; }
    std::vector<uint8_t> getRow(int32_t y, std::vector<uint8_t> row) const override;
    std::optional<TGreyView> View() const override {
        return TGreyView{luminances.data(), Width(), Height(), Width()};
    }
    // A new source of the rectangle; std::invalid_argument "Crop rectangle does
    // not fit within image data." when left + width > Width() or top + height > Height().
    std::unique_ptr<TLuminanceSource> crop(int32_t left, int32_t top, int32_t width, int32_t height) override;
    // A new TInvertedLuminanceSource over this source (which must outlive it).
    std::shared_ptr<TLuminanceSource> invert() override;
    bool RotateSupported() const override { return true; }
    bool CropSupported() const override { return true; }
    bool InversionSupported() const override { return true; }
    // Height() wide and Width() tall; old pixel (x, y) becomes (y, Width() - 1 - x).
    std::unique_ptr<TLuminanceSource> rotateCounterClockwise() override;
    std::unique_ptr<TLuminanceSource> rotateCounterClockwise45() override;

    // A new source of the concrete class that takes `grey` (width * height
    // bytes) as its grey array.
    virtual std::unique_ptr<TBaseLuminanceSource>
    CreateLuminanceSource(std::vector<uint8_t> grey, int32_t width, int32_t height) const = 0;

protected:
    struct TAdoptTag {};
    // Takes `grey` as the grey array (resized to width * height if it differs).
    TBaseLuminanceSource(TAdoptTag, std::vector<uint8_t> grey, int32_t width, int32_t height);
    struct TNoArrayTag {};
    // No array of its own: the derived class overrides View (and Matrix).
    TBaseLuminanceSource(TNoArrayTag, int32_t width, int32_t height) : TLuminanceSource(width, height) {}

    std::vector<uint8_t> luminances;
};

} // namespace pavonis
