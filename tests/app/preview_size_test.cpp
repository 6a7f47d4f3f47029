// Preview size: 300 wide, the frame's aspect ratio truncated, a fallback for a zero width.
#include "app/cycle/preview_size.h"

#include <gtest/gtest.h>

namespace pavonis {
namespace {

TEST(PreviewSize, HeightForFrameSizes) {
    const struct {
        int32_t width, height, previewHeight;
    } cases[] = {
        {640, 480, 225}, {1280, 720, 168}, {1920, 1080, 168}, {300, 300, 300},
        {7, 10, 428},    {0, 480, 225},    {0, 0, 225},       {640, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreviewHeight(c.width, c.height), c.previewHeight) << c.width << " x " << c.height;
    }
}

} // namespace
} // namespace pavonis
