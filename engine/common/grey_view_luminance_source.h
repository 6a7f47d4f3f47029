// TGreyViewLuminanceSource: a luminance source over grey bytes it does not
// copy: a caller's TGreyView (any stride), or an array it holds until
// release(). The binarizers read the bytes in place through View.
//
//   pavonis::TGreyViewLuminanceSource source(pavonis::TGreyView{plane, width, height, stride});
//   pavonis::THybridBinarizer binarizer(&source);
//
// Matrix() is the one call that copies a caller's view: the first call
// gathers its rows into an array of the source's own (for callers that need
// one contiguous vector). Crops and rotations are new sources owning their
// bytes, as for every in-memory source.
#pragma once

#include "engine/common/grey_view.h"
#include "engine/common/luminance_source.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pavonis {

class TGreyViewLuminanceSource final : public TBaseLuminanceSource {
public:
    // A source over `view`, which must outlive it (no copy). std::invalid_argument
    // "Grey view must have a stride of at least its width and pixel data." when
    // stride < width, or when the view has pixels but no data.
    // `spare` is the array Matrix() copies into (its capacity is reused, so a
    // caller that keeps it from view to view copies without allocating).
    explicit TGreyViewLuminanceSource(const TGreyView& view, std::vector<uint8_t> spare = {});
    // A source that holds `grey` (resized to width * height) as its bytes.
    TGreyViewLuminanceSource(std::vector<uint8_t> grey, int32_t width, int32_t height);

    const std::vector<uint8_t>& Matrix() override;
    std::optional<TGreyView> View() const override { return FView; }
    std::unique_ptr<TBaseLuminanceSource> CreateLuminanceSource(std::vector<uint8_t> grey, int32_t width,
                                                                int32_t height) const override;

    // Hands back the array of a source made from one (or the spare array);
    // the source must not be read afterwards.
    std::vector<uint8_t> release() { return std::move(luminances); }

private:
    TGreyView FView;
    bool FOwnsBytes = false; // FView is this source's own array
};

} // namespace pavonis
