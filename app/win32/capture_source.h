// ICaptureSource: one camera of the window's list, delivering frames on a
// thread of its own into a TFrameStore, and a message to the window after
// each frame (so the preview repaints).
//
// Two kinds: TVirtualCamera (a folder of images) and Media Foundation
// devices (media_foundation_camera.h).
#pragma once

#include "app/win32/frame_store.h"

#include <windows.h>

#include <string>

namespace pavonis::win32 {

// Posted to the window after each new frame.
constexpr UINT WM_PAVONIS_FRAME = WM_APP + 1;

class ICaptureSource {
public:
    virtual ~ICaptureSource() = default;
    virtual std::wstring Name() const = 0;
    // Starts delivering frames into store; frameReady gets WM_PAVONIS_FRAME after each.
    virtual void Start(TFrameStore& store, HWND frameReady) = 0;
    // Stops the thread; no frame is delivered after it returns. Safe to call when stopped.
    virtual void Stop() = 0;
};

} // namespace pavonis::win32
