// Camera frames and images to the engine's frame types.
//
// FrameFromVideoFrame puts a QVideoFrame into a TCameraFrame: for the YUV
// formats whose luminance is one byte per pixel (LuminanceLayoutOf) it maps
// the frame and copies the Y plane alone (one pass, into the frame's reused
// buffer; the engine reads it as it is); any other format goes through
// QVideoFrame::toImage into a 24-bit BGR bitmap. The luminance is copied, not
// referred to: the camera's buffer goes back to the capture pipeline at once,
// and the scan on the worker thread never touches memory the camera may
// recycle.
//
// BitmapFromImage and BitmapFromFrame copy row by row: QImage rows are padded
// to four bytes, TBitmap rows are not. A null image or invalid frame gives an
// empty bitmap (and an empty camera frame). Converting a QVideoFrame of an
// RGB format needs a QGuiApplication.
#pragma once

#include "app/cycle/camera_frame.h"
#include "engine/common/bitmap.h"

#include <QImage>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <optional>

namespace pavonis {

TBitmap BitmapFromImage(const QImage& image);
TBitmap BitmapFromFrame(const QVideoFrame& frame);

// Where the luminance lies in the first plane of a frame of this format;
// nothing for formats without an 8-bit luminance plane (RGB, 16-bit YUV,
// AYUV, compressed frames).
std::optional<TLuminanceLayout> LuminanceLayoutOf(QVideoFrameFormat::PixelFormat format);

// The frame into `into`, reusing its buffers (see above).
void FrameFromVideoFrame(const QVideoFrame& frame, TCameraFrame& into);

} // namespace pavonis
