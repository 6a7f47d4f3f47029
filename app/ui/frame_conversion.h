// Camera frames and images to the engine's 24-bit BGR frame type.
//
// Both copy row by row: QImage rows are padded to four bytes, TBitmap rows
// are not. A null image or invalid frame gives an empty bitmap. Converting a
// QVideoFrame needs a QGuiApplication.
#pragma once

#include "engine/common/bitmap.h"

#include <QImage>
#include <QVideoFrame>

namespace pavonis {

TBitmap BitmapFromImage(const QImage& image);
TBitmap BitmapFromFrame(const QVideoFrame& frame);

} // namespace pavonis
