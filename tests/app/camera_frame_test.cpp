// The luminance copy of camera frames: row padding and the byte step of packed
// formats, buffers kept while the size stays, and the frame kinds.
#include "app/cycle/camera_frame.h"

#include <gtest/gtest.h>
#include <vector>

namespace pavonis {
namespace {

TEST(CameraFrame, CopiesTheLuminanceBytesOfPaddedRows) {
    // Two rows of three pixels, eight bytes a row; luminance bytes 1..6, everything else 0xEE.
    struct TCase {
        const char* name;
        TLuminanceLayout layout;
        std::vector<uint8_t> plane;
    };
    const uint8_t X = 0xEE;
    const TCase cases[] = {
        {"planar", {0, 1}, {1, 2, 3, X, X, X, X, X, 4, 5, 6, X, X, X, X, X}},
        {"YUYV", {0, 2}, {1, X, 2, X, 3, X, X, X, 4, X, 5, X, 6, X, X, X}},
        {"UYVY", {1, 2}, {X, 1, X, 2, X, 3, X, X, X, 4, X, 5, X, 6, X, X}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        TCameraFrame frame;
        CopyLuminance(test.plane.data(), 8, test.layout, 3, 2, frame);
        ASSERT_EQ(frame.Kind(), TCameraFrame::TKind::Grey);
        const TGreyView grey = frame.Grey();
        EXPECT_EQ(grey.width, 3);
        EXPECT_EQ(grey.height, 2);
        EXPECT_EQ(grey.stride, 3);
        EXPECT_EQ(std::vector<uint8_t>(grey.data, grey.data + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(frame.Width(), 3);
        EXPECT_EQ(frame.Height(), 2);
        EXPECT_TRUE(frame.Colour().Empty());
    }
}

TEST(CameraFrame, KeepsItsBufferForFramesOfTheSameSize) {
    const std::vector<uint8_t> plane(64, 9);
    TCameraFrame frame;
    CopyLuminance(plane.data(), 8, {0, 1}, 8, 8, frame);
    const uint8_t* first = frame.Grey().data;
    frame.Clear();
    EXPECT_TRUE(frame.Empty());
    EXPECT_TRUE(frame.Grey().Empty());
    CopyLuminance(plane.data(), 8, {0, 1}, 8, 8, frame);
    EXPECT_EQ(frame.Grey().data, first);
    CopyLuminance(plane.data(), 8, {0, 1}, 4, 2, frame); // smaller: still the same buffer
    EXPECT_EQ(frame.Grey().data, first);
    EXPECT_EQ(frame.Grey().width, 4);

    CopyLuminance(plane.data(), 8, {0, 1}, 0, 8, frame); // no pixels: an empty frame
    EXPECT_TRUE(frame.Empty());
    EXPECT_EQ(frame.Width(), 0);
}

TEST(CameraFrame, ColourFramesHoldTheirBitmap) {
    TCameraFrame frame(TBitmap(5, 4));
    EXPECT_EQ(frame.Kind(), TCameraFrame::TKind::Colour);
    EXPECT_EQ(frame.Width(), 5);
    EXPECT_EQ(frame.Height(), 4);
    EXPECT_TRUE(frame.Grey().Empty());
    frame.SetColour(TBitmap());
    EXPECT_TRUE(frame.Empty());
    EXPECT_TRUE(TCameraFrame().Empty());
}

} // namespace
} // namespace pavonis
