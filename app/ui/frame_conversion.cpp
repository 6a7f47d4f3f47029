// Frame conversion: QImage/QVideoFrame rows into a TBitmap (see frame_conversion.h).
#include "app/ui/frame_conversion.h"

#include <cstring>

namespace pavonis {

TBitmap BitmapFromImage(const QImage& image) {
    if (image.isNull()) {
        return TBitmap();
    }
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    TBitmap bitmap(bgr.width(), bgr.height());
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

} // namespace pavonis
