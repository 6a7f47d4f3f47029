// TCameraFrame and the luminance copy (see camera_frame.h).
#include "app/cycle/camera_frame.h"

#include <cstring>

namespace pavonis {

// Keeps one camera image in one of two stores, a grey byte vector or a colour bitmap, with FKind
// saying which one counts. Width, Height and Grey branch on it, so a grey size left over from an
// earlier frame does not show through a colour or empty one. CopyLuminance gets its buffer from
// ResetGrey and then fills it row by row.
int32_t TCameraFrame::Width() const {
    switch (FKind) {
    case TKind::Grey:
        return FGreyWidth;
    case TKind::Colour:
        return FColour.Width();
    case TKind::Empty:
        break;
    }
    return 0;
}

int32_t TCameraFrame::Height() const {
    switch (FKind) {
    case TKind::Grey:
        return FGreyHeight;
    case TKind::Colour:
        return FColour.Height();
    case TKind::Empty:
        break;
    }
    return 0;
}

TGreyView TCameraFrame::Grey() const {
    if (FKind != TKind::Grey) {
        return {};
    }
    return {FGrey.data(), FGreyWidth, FGreyHeight, FGreyWidth};
}

uint8_t* TCameraFrame::ResetGrey(int32_t width, int32_t height) {
    if (width < 1 || height < 1) {
        Clear();
        return nullptr;
    }
    FKind = TKind::Grey;
    FGreyWidth = width;
    FGreyHeight = height;
    // resize keeps the capacity: the same size again costs nothing.
    FGrey.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Colour() returns this bitmap without looking at FKind, so it has to be emptied when the
    // frame turns grey.
    FColour = TBitmap();
    return FGrey.data();
}

void TCameraFrame::SetColour(TBitmap bitmap) {
    FColour = std::move(bitmap);
    // Tests the member, because the parameter has already been moved from.
    FKind = FColour.Empty() ? TKind::Empty : TKind::Colour;
}

void TCameraFrame::Clear() {
    FKind = TKind::Empty;
    FColour = TBitmap();
}

void CopyLuminance(const uint8_t* plane, int32_t bytesPerLine, TLuminanceLayout layout, int32_t width,
                   int32_t height, TCameraFrame& frame) {
    uint8_t* out = frame.ResetGrey(width, height);
    if (out == nullptr) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(width);
    for (int32_t y = 0; y < height; ++y) {
        // The cast comes first so that the product is computed at pointer width. With {1, 2} and
        // 1280 bytes per line, row 2 starts at byte 2561 and its next pixel is byte 2563.
        const uint8_t* in = plane + static_cast<ptrdiff_t>(y) * bytesPerLine + layout.offset;
        uint8_t* row = out + static_cast<size_t>(y) * rowBytes;
        if (layout.step == 1) {
            std::memcpy(row, in, rowBytes);
        } else {
            for (int32_t x = 0; x < width; ++x) {
                row[x] = in[static_cast<ptrdiff_t>(x) * layout.step];
            }
        }
    }
}

} // namespace pavonis
