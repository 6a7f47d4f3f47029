// Camera frames into the scanner: the luminance plane of each YUV format Qt
// hands over is copied as it is (and nothing of the chroma), other formats are
// converted to BGR, and a symbol in the luminance plane reads through the
// window's scanner.
#include "app/ui/engine_scanner.h"
#include "app/ui/frame_conversion.h"
#include "tests/support/zint_render.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <zint.h>

namespace pavonis {
namespace {

constexpr uint8_t CHROMA = 0xEE; // every chroma byte: must never show up as luminance

// A frame of the format whose luminance at (x, y) is luma(x, y), chroma bytes CHROMA.
QVideoFrame yuvFrame(QVideoFrameFormat::PixelFormat format, int width, int height,
                     const std::function<uint8_t(int, int)>& luma) {
    QVideoFrame frame(QVideoFrameFormat(QSize(width, height), format));
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        std::memset(frame.bits(plane), CHROMA, static_cast<size_t>(frame.mappedBytes(plane)));
    }
    const bool packed = format == QVideoFrameFormat::Format_YUYV || format == QVideoFrameFormat::Format_UYVY;
    const int offset = format == QVideoFrameFormat::Format_UYVY ? 1 : 0;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = frame.bits(0) + y * frame.bytesPerLine(0);
        for (int x = 0; x < width; ++x) {
            row[packed ? 2 * x + offset : x] = luma(x, y);
        }
    }
    frame.unmap();
    return frame;
}

uint8_t gradient(int x, int y) {
    return static_cast<uint8_t>(10 + 20 * x + 50 * y);
}

struct TFormatCase {
    const char* name;
    QVideoFrameFormat::PixelFormat format;
};

const TFormatCase YUV_FORMATS[] = {
    {"NV12", QVideoFrameFormat::Format_NV12},       {"NV21", QVideoFrameFormat::Format_NV21},
    {"I420", QVideoFrameFormat::Format_YUV420P},    {"YV12", QVideoFrameFormat::Format_YV12},
    {"YUV422P", QVideoFrameFormat::Format_YUV422P}, {"YUYV", QVideoFrameFormat::Format_YUYV},
    {"UYVY", QVideoFrameFormat::Format_UYVY},       {"Y8", QVideoFrameFormat::Format_Y8},
};

TEST(CameraFrame, YuvFramesGiveTheirLuminancePlaneAsItIs) {
    for (const TFormatCase& test : YUV_FORMATS) {
        SCOPED_TRACE(test.name);
        TCameraFrame frame;
        FrameFromVideoFrame(yuvFrame(test.format, 6, 4, gradient), frame);
        ASSERT_EQ(frame.Kind(), TCameraFrame::TKind::Grey);
        const TGreyView grey = frame.Grey();
        ASSERT_EQ(grey.width, 6);
        ASSERT_EQ(grey.height, 4);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                EXPECT_EQ(grey.Row(y)[x], gradient(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(CameraFrame, RgbFramesAreConvertedToBgr) {
    QVideoFrame video(QVideoFrameFormat(QSize(3, 2), QVideoFrameFormat::Format_BGRA8888));
    ASSERT_TRUE(video.map(QVideoFrame::WriteOnly));
    for (int y = 0; y < 2; ++y) {
        uint8_t* row = video.bits(0) + y * video.bytesPerLine(0);
        for (int x = 0; x < 3; ++x) {
            row[4 * x + 0] = static_cast<uint8_t>(7 + x);  // blue
            row[4 * x + 1] = static_cast<uint8_t>(60 + y); // green
            row[4 * x + 2] = static_cast<uint8_t>(200);    // red
            row[4 * x + 3] = 255;
        }
    }
    video.unmap();
    TCameraFrame frame;
    frame.ResetGrey(8, 8); // a grey frame before: the colour frame replaces it
    FrameFromVideoFrame(video, frame);
    ASSERT_EQ(frame.Kind(), TCameraFrame::TKind::Colour);
    EXPECT_TRUE(frame.Grey().Empty());
    const TBitmap& bitmap = frame.Colour();
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 2);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            const uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
            EXPECT_EQ(pixel[0], 7 + x);
            EXPECT_EQ(pixel[1], 60 + y);
            EXPECT_EQ(pixel[2], 200);
        }
    }
}

TEST(CameraFrame, ASymbolInTheLuminancePlaneReadsThroughTheWindowsScanner) {
    const TBitmap symbol = test::padBitmap(test::renderZint(BARCODE_QRCODE, "PAVONIS Y PLANE", {3, 4}), 20);
    // Even sizes: the 4:2:0 formats need them.
    const int width = symbol.Width() + symbol.Width() % 2;
    const int height = symbol.Height() + symbol.Height() % 2;
    const auto luma = [&](int x, int y) -> uint8_t {
        if (x >= symbol.Width() || y >= symbol.Height()) {
            return 255;
        }
        return symbol.ScanLine(y)[3 * x + 1];
    };
    for (const TFormatCase& test : {YUV_FORMATS[0], YUV_FORMATS[2], YUV_FORMATS[5]}) {
        SCOPED_TRACE(test.name);
        TCameraFrame frame;
        FrameFromVideoFrame(yuvFrame(test.format, width, height, luma), frame);
        ASSERT_EQ(frame.Kind(), TCameraFrame::TKind::Grey);
        TEngineScanner scanner;
        EXPECT_EQ(scanner.Scan(frame), u"PAVONIS Y PLANE");
    }
    // A frame without a symbol gives nothing.
    TCameraFrame blank;
    FrameFromVideoFrame(yuvFrame(QVideoFrameFormat::Format_NV12, 64, 48, [](int, int) { return 200; }),
                        blank);
    EXPECT_EQ(TEngineScanner().Scan(blank), std::nullopt);
}

} // namespace
} // namespace pavonis
