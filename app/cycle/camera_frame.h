// TCameraFrame: one camera frame on its way from the grab to the scanner.
//
// A frame is either grey (the camera's luminance plane, copied out of the
// camera's buffer: one byte per pixel, rows without padding) or colour (a
// 24-bit BGR TBitmap, for cameras that deliver RGB formats), or empty before
// the first frame arrived. The scanner reads a grey frame in place through
// Grey(); nothing converts it again.
//
// The frame owns its pixels, so it may travel to the scan worker's thread
// while the camera goes on with the next frame. Its buffers are kept when it
// is filled again with a frame of the same size: the cycle and the worker
// hand the same few frames back and forth, and a steady camera costs no
// allocation per tick.
//
//   TCameraFrame frame;
//   CopyLuminance(plane, bytesPerLine, {0, 2}, 640, 480, frame); // YUYV: every other byte
//   scanner.Scan(frame.Grey());
#pragma once

#include "engine/common/bitmap.h"
#include "engine/common/grey_view.h"

#include <cstdint>
#include <vector>

namespace pavonis {

class TCameraFrame {
public:
    enum class TKind { Empty, Grey, Colour };

    TCameraFrame() = default;
    // A colour frame holding `bitmap` (an empty bitmap gives an empty frame).
    explicit TCameraFrame(TBitmap bitmap) { SetColour(std::move(bitmap)); }

    TKind Kind() const { return FKind; }
    bool Empty() const { return FKind == TKind::Empty; }
    int32_t Width() const;
    int32_t Height() const;

    // The luminance rows (stride = width); valid while the frame is grey and
    // not changed. An empty view for a frame that is not grey.
    TGreyView Grey() const;
    // The colour image; an empty bitmap for a frame that is not colour.
    const TBitmap& Colour() const { return FColour; }

    // Makes this a grey frame of the given size (each at least 1, else the
    // frame becomes empty and nullptr is returned) and returns its first row
    // for the caller to fill, width * height bytes. The buffer is reused when
    // it is large enough.
    uint8_t* ResetGrey(int32_t width, int32_t height);
    void SetColour(TBitmap bitmap);
    // Empty again; the grey buffer is kept for the next frame.
    void Clear();

private:
    TKind FKind = TKind::Empty;
    int32_t FGreyWidth = 0;
    int32_t FGreyHeight = 0;
    std::vector<uint8_t> FGrey;
    TBitmap FColour;
};

// Where the luminance bytes lie in a camera's first plane: the first pixel's
// byte at `offset`, each next pixel `step` bytes further. Planar and
// semi-planar formats (NV12, NV21, I420, YV12, Y8) have {0, 1}; packed
// 4:2:2 formats have {0, 2} (YUYV) or {1, 2} (UYVY).
struct TLuminanceLayout {
    int32_t offset = 0;
    int32_t step = 1;
};

// Copies the luminance of a width x height frame, whose row y starts at
// plane + y * bytesPerLine, into `frame` as a grey frame: one pass, one byte
// read per pixel. A size below 1 leaves the frame empty.
void CopyLuminance(const uint8_t* plane, int32_t bytesPerLine, TLuminanceLayout layout, int32_t width,
                   int32_t height, TCameraFrame& frame);

} // namespace pavonis
