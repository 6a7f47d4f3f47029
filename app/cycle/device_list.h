// Cameras that come and go: where the preview goes when the device list
// changes or the previewed camera fails, and the log line that says so.
//
// Devices are told apart by a stable identifier (the system's device id), not
// by their place in the list. Plain C++ so that every window shares the rules.
//
//   const TDeviceListUpdate update = UpdateDeviceList(oldIds, previewed, newIds);
//   if (update.previewedLost) log(CameraLostLine(oldName, nextName));
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pavonis {

struct TDeviceListUpdate {
    int32_t previewed = -1;     // index in the new list of the device to preview; -1 for none
    bool previewedLost = false; // the device previewed until now is gone
    bool restart = false;       // the preview must be started for `previewed` (a different device)
};

// The list changed from `oldIds` (previewing index `previewed`, -1 for none) to `newIds`. The previewed
// device stays previewed where it is now listed; when it is gone, the first device left is previewed
// (or none). When nothing was previewed, the first device of a non-empty list is.
TDeviceListUpdate UpdateDeviceList(const std::vector<std::string>& oldIds, int32_t previewed,
                                   const std::vector<std::string>& newIds);

// The device to preview after device `failed` of `count` reported an error: the first other one, or -1.
int32_t DeviceAfterFailure(int32_t count, int32_t failed);

// Log lines. `next` is the name of the camera now previewed (nothing when none is left).
std::u16string CameraLostLine(const std::u16string& name, const std::optional<std::u16string>& next);
std::u16string CameraErrorLine(const std::u16string& name, const std::u16string& reason,
                               const std::optional<std::u16string>& next);

// Why a virtual camera's folder cannot be played, and the log line that says so.
enum class TFolderProblem { Missing, Unreadable, NoImage };
std::u16string VirtualCameraFolderLine(TFolderProblem problem, const std::u16string& folder);

} // namespace pavonis
