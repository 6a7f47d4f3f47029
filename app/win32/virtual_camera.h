// TVirtualCamera: plays the images of a folder as camera frames.
//
// The images (PNG, JPEG, BMP, PGM/PPM) are read once, sorted by file name,
// and delivered one after the other, looping, ten frames a second, through
// the same frame store and preview path as a real camera. It is how the
// window is tested under Wine and shown on a machine without a webcam.
// FolderProblem says, as a line for the log pane, why a folder cannot be
// played.
#pragma once

#include "app/win32/capture_source.h"
#include "engine/common/bitmap.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pavonis::win32 {

class TVirtualCamera : public ICaptureSource {
public:
    static constexpr int32_t FRAME_INTERVAL_MS = 100;

    // folder as UTF-16. Throws std::runtime_error when it holds no readable image.
    explicit TVirtualCamera(const std::wstring& folder);
    ~TVirtualCamera() override;

    // Why the folder cannot be played (missing, unreadable, no readable image), as a line for the log
    // pane, or nothing when it can.
    static std::optional<std::u16string> FolderProblem(const std::wstring& folder);

    std::wstring Name() const override;
    void Start(TFrameStore& store, HWND frameReady) override;
    void Stop() override;

private:
    std::wstring FFolder;
    std::vector<TBitmap> FImages;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    std::thread FThread;
};

} // namespace pavonis::win32
