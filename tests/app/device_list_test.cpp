// Cameras that come and go: where the preview goes, and what the log says.
#include "app/cycle/device_list.h"

#include <gtest/gtest.h>

namespace pavonis {
namespace {

// Devices are known by name and the preview by its index, with -1 for none, so a kept camera can
// change index: previewing "b" at 0 becomes 1 once "a" is listed before it, with no loss and no
// restart.
TEST(DeviceList, PreviewFollowsTheDeviceOrMovesToTheFirstLeft) {
    const struct {
        const char* name;
        std::vector<std::string> before;
        int32_t previewed;
        std::vector<std::string> after;
        TDeviceListUpdate expected;
    } cases[] = {
        {"a camera plugged in before the previewed one", {"b"}, 0, {"a", "b"}, {1, false, false}},
        {"another camera removed", {"a", "b"}, 1, {"b"}, {0, false, false}},
        {"the previewed camera removed", {"a", "b", "c"}, 1, {"a", "c"}, {0, true, true}},
        {"the last camera removed", {"a"}, 0, {}, {-1, true, false}},
        {"a first camera plugged in", {}, -1, {"a"}, {0, false, true}},
        {"nothing previewed, nothing left", {}, -1, {}, {-1, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TDeviceListUpdate update = UpdateDeviceList(c.before, c.previewed, c.after);
        EXPECT_EQ(update.previewed, c.expected.previewed);
        // A loss and a restart are separate answers: removing the last camera is a loss with
        // nothing to start, while a first camera plugged in starts the preview without a loss.
        EXPECT_EQ(update.previewedLost, c.expected.previewedLost);
        EXPECT_EQ(update.restart, c.expected.restart);
    }
}

// The arguments are the device count and the failed index; the lowest other index is expected, so
// 0 of 3 gives 1 but 2 of 3 gives 0, and -1 means no other device is left.
TEST(DeviceList, AfterAFailureTheFirstOtherDevice) {
    EXPECT_EQ(DeviceAfterFailure(3, 0), 1);
    EXPECT_EQ(DeviceAfterFailure(3, 2), 0);
    EXPECT_EQ(DeviceAfterFailure(1, 0), -1);
    EXPECT_EQ(DeviceAfterFailure(0, -1), -1);
}

TEST(DeviceList, LogLines) {
    EXPECT_EQ(CameraLostLine(u"USB Cam", u"Virtual camera (demo)"),
              u"カメラ「USB Cam」が外されました。「Virtual camera (demo)」に切り替えます。");
    // With no replacement name, the second sentence says that no camera is usable instead of
    // naming the next one.
    EXPECT_EQ(CameraLostLine(u"USB Cam", std::nullopt),
              u"カメラ「USB Cam」が外されました。使えるカメラがありません。");
    EXPECT_EQ(CameraErrorLine(u"USB Cam", u"busy", std::nullopt),
              u"カメラ「USB Cam」でエラーが起きました（busy）。使えるカメラがありません。");
    EXPECT_EQ(VirtualCameraFolderLine(TFolderProblem::Missing, u"C:\\日本"),
              u"仮想カメラのフォルダ「C:\\日本」がありません。");
    EXPECT_EQ(VirtualCameraFolderLine(TFolderProblem::Unreadable, u"/tmp/x"),
              u"仮想カメラのフォルダ「/tmp/x」を読めません。");
    EXPECT_EQ(VirtualCameraFolderLine(TFolderProblem::NoImage, u"demo"),
              u"仮想カメラのフォルダ「demo」に読める画像がありません。");
}

} // namespace
} // namespace pavonis
