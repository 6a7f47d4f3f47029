// Frame conversion: QImage/QVideoFrame rows into the engine's frame types (see frame_conversion.h).
#include "app/ui/frame_conversion.h"

#include <cstring>

namespace pavonis {

// Turns Qt images and video frames into the two forms a TCameraFrame can take, grey or colour.
// FrameFromVideoFrame asks LuminanceLayoutOf where the first plane keeps its luminance; with an
// answer it maps the frame and copies those bytes. Without one, or when mapping or the size check
// fails, the frame goes through toImage and BitmapFromImage. No state is kept between calls.
TBitmap BitmapFromImage(const QImage& image) {
    if (image.isNull()) {
        return TBitmap();
    }
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    TBitmap bitmap(bgr.width(), bgr.height());
    // The bitmap's stride sets the copy length: at 5 pixels wide it is 15 bytes, while the padded
    // image row takes 16.
    const size_t rowBytes = static_cast<size_t>(bitmap.Stride());
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        std::memcpy(bitmap.ScanLine(y), bgr.constScanLine(y), rowBytes);
    }
    return bitmap;
}

TBitmap BitmapFromFrame(const QVideoFrame& frame) {
    if (!frame.isValid()) {
        return TBitmap();
    }
    return BitmapFromImage(frame.toImage());
}

std::optional<TLuminanceLayout> LuminanceLayoutOf(QVideoFrameFormat::PixelFormat format) {
    switch (format) {
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
    case QVideoFrameFormat::Format_Y8:
        return TLuminanceLayout{0, 1};
    case QVideoFrameFormat::Format_YUYV:
        // The bytes run Y U Y V, so pixel x has its luminance at byte 2x; in UYVY it is at 2x + 1.
        return TLuminanceLayout{0, 2};
    case QVideoFrameFormat::Format_UYVY:
        return TLuminanceLayout{1, 2};
    default:
        return std::nullopt;
    }
}

void FrameFromVideoFrame(const QVideoFrame& frame, TCameraFrame& into) {
    if (!frame.isValid()) {
        into.Clear();
        return;
    }
    const std::optional<TLuminanceLayout> layout = LuminanceLayoutOf(frame.pixelFormat());
    if (layout) {
        QVideoFrame mapped = frame; // shares the buffer; mapping needs a non-const frame
        if (mapped.map(QVideoFrame::ReadOnly)) {
            const uint8_t* plane = mapped.bits(0);
            const int32_t bytesPerLine = mapped.bytesPerLine(0);
            const int32_t width = mapped.width();
            const int32_t height = mapped.height();
            // A plane too short for its rows (a broken buffer) takes the converting path instead.
            const int64_t needed = height < 1
                                       ? 0
                                       : static_cast<int64_t>(height - 1) * bytesPerLine + layout->offset +
                                             static_cast<int64_t>(width - 1) * layout->step + 1;
            // For 640 x 480 YUYV with 1280 bytes per line, needed is 479 * 1280 + 639 * 2 + 1 =
            // 614399: the last row counts only up to its last luminance byte.
            if (plane != nullptr && width > 0 && bytesPerLine >= width * layout->step &&
                needed <= mapped.mappedBytes(0)) {
                // The copy has to finish before unmap, after which plane is no longer valid.
                CopyLuminance(plane, bytesPerLine, *layout, width, height, into);
                mapped.unmap();
                return;
            }
            mapped.unmap();
        }
    }
    into.SetColour(BitmapFromImage(frame.toImage()));
}

} // namespace pavonis
