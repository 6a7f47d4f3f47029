// A luminance source over grey bytes read in place (see grey_view_luminance_source.h).
#include "engine/common/grey_view_luminance_source.h"

#include <algorithm>
#include <stdexcept>

namespace pavonis {

// Serves grey pixels through FView, which points either at the caller's memory or at the inherited
// luminances array; FOwnsBytes tells which. A source over a caller's view switches to its own
// packed copy on the first Matrix call, and View reports that copy from then on.
TGreyViewLuminanceSource::TGreyViewLuminanceSource(const TGreyView& view, std::vector<uint8_t> spare)
    : TBaseLuminanceSource(TNoArrayTag{}, std::max(view.width, 0), std::max(view.height, 0)), FView(view) {
    luminances = std::move(spare);
    if (view.stride < view.width || (!view.Empty() && view.data == nullptr)) {
        throw std::invalid_argument("Grey view must have a stride of at least its width and pixel data.");
    }
    // The copied view may still hold negative sizes; this brings it in line with the clamped base
    // sizes.
    FView.width = Width();
    FView.height = Height();
}

TGreyViewLuminanceSource::TGreyViewLuminanceSource(std::vector<uint8_t> grey, int32_t width, int32_t height)
    : TBaseLuminanceSource(TAdoptTag{}, std::move(grey), width, height), FView{luminances.data(), Width(),
                                                                               Height(), Width()},
      FOwnsBytes(true) {}

const std::vector<uint8_t>& TGreyViewLuminanceSource::Matrix() {
    if (!FOwnsBytes) {
        const auto width = static_cast<size_t>(Width());
        luminances.resize(width * static_cast<size_t>(Height()));
        for (int32_t y = 0; y < Height(); ++y) {
            // Copying row by row drops the padding: with width 3 and stride 4, row 1 is read at
            // byte 4 and written at 3.
            std::copy_n(FView.Row(y), width,
                        luminances.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * width));
        }
        // Repointed only after the loop, which still reads the caller's rows through FView.
        FView = TGreyView{luminances.data(), Width(), Height(), Width()};
        FOwnsBytes = true;
    }
    return luminances;
}

std::unique_ptr<TBaseLuminanceSource>
TGreyViewLuminanceSource::CreateLuminanceSource(std::vector<uint8_t> grey, int32_t width,
                                                int32_t height) const {
    return std::make_unique<TGreyViewLuminanceSource>(std::move(grey), width, height);
}

} // namespace pavonis
