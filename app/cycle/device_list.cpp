// Device list changes and camera failures (see device_list.h).
#include "app/cycle/device_list.h"

#include <algorithm>

namespace pavonis {

namespace {

// Picks the camera to preview after the device list changes or a camera fails, and words the log
// lines about it. The functions keep no state: they work from the lists, indices and names passed
// in, and an absent next name selects the wording for no camera left.
std::u16string whatNow(const std::optional<std::u16string>& next) {
    return next ? u"「" + *next + u"」に切り替えます。" : u"使えるカメラがありません。";
}

} // namespace

TDeviceListUpdate UpdateDeviceList(const std::vector<std::string>& oldIds, int32_t previewed,
                                   const std::vector<std::string>& newIds) {
    TDeviceListUpdate update;
    // An index of -1 or one past the old list counts as no preview, so nothing is reported lost.
    // The sign is tested before the cast, which would turn -1 into a huge index.
    const bool wasPreviewing = previewed >= 0 && static_cast<size_t>(previewed) < oldIds.size();
    if (wasPreviewing) {
        const auto found = std::find(newIds.begin(), newIds.end(), oldIds[static_cast<size_t>(previewed)]);
        if (found != newIds.end()) {
            // Only the position may have changed, so restart stays false: old {a, b} previewing 1
            // and new {b} give index 0.
            update.previewed = static_cast<int32_t>(found - newIds.begin());
            return update;
        }
        update.previewedLost = true;
    }
    update.previewed = newIds.empty() ? -1 : 0;
    update.restart = update.previewed >= 0;
    return update;
}

int32_t DeviceAfterFailure(int32_t count, int32_t failed) {
    // Failure of device 0 of 3 gives 1, of device 2 gives 0, and of the only device gives -1.
    for (int32_t i = 0; i < count; ++i) {
        if (i != failed) {
            return i;
        }
    }
    return -1;
}

std::u16string CameraLostLine(const std::u16string& name, const std::optional<std::u16string>& next) {
    return u"カメラ「" + name + u"」が外されました。" + whatNow(next);
}

std::u16string CameraErrorLine(const std::u16string& name, const std::u16string& reason,
                               const std::optional<std::u16string>& next) {
    return u"カメラ「" + name + u"」でエラーが起きました（" + reason + u"）。" + whatNow(next);
}

std::u16string VirtualCameraFolderLine(TFolderProblem problem, const std::u16string& folder) {
    switch (problem) {
    case TFolderProblem::Missing:
        return u"仮想カメラのフォルダ「" + folder + u"」がありません。";
    case TFolderProblem::Unreadable:
        return u"仮想カメラのフォルダ「" + folder + u"」を読めません。";
    case TFolderProblem::NoImage:
        break;
    }
    return u"仮想カメラのフォルダ「" + folder + u"」に読める画像がありません。";
}

} // namespace pavonis
