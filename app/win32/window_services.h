// Win32 realisations of the scan cycle's timer, log pane, error box and
// camera list.
//
// TWin32Timer: a window timer (SetTimer); WM_TIMER with its id reaches the
// window, which calls the cycle's handler. Enabling restarts the count.
// TWin32LogPane: appends lines (CR LF) to a read-only multi-line EDIT; a
// line's own line breaks (CR, LF, CR LF) show as line breaks there.
// TWin32ErrorBox: shows an error text in a message box on a thread of its
// own, so the cycle and the typing go on.
// TWin32Cameras: the camera list (virtual cameras first, then the Media
// Foundation devices) in a LISTBOX; the chosen camera feeds the frame store.
#pragma once

#include "app/cycle/cycle_services.h"
#include "app/win32/capture_source.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace pavonis::win32 {

class TWin32Timer : public ITimer {
public:
    TWin32Timer(HWND window, UINT_PTR id, UINT intervalMs, bool enabled);
    ~TWin32Timer() override;
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return FEnabled; }

private:
    HWND FWindow;
    UINT_PTR FID;
    UINT FInterval;
    bool FEnabled = false;
};

class TWin32LogPane : public ILogPane {
public:
    explicit TWin32LogPane(HWND edit) : FEdit(edit) {}
    void Clear() override;
    void AppendLine(const std::u16string& line) override;

private:
    HWND FEdit;
};

class TWin32ErrorBox : public IErrorReporter {
public:
    void ShowError(const std::string& message) override;
};

class TWin32Cameras : public IFrameSource {
public:
    // The virtual cameras join the list as its first lines.
    TWin32Cameras(HWND listBox, HWND frameReady, std::vector<std::unique_ptr<ICaptureSource>> virtualCameras);
    ~TWin32Cameras() override;

    void Start() override;
    void Stop() override;
    bool HasDevices() const override { return !FCameras.empty(); }
    // Media Foundation frames arrive as 24-bit BGR (media_foundation_camera.h): always a colour frame.
    void GrabFrame(TCameraFrame& frame) override { frame.SetColour(FStore.Latest()); }

    // Switches the preview to camera index (the list box's selection).
    void Select(int32_t index);
    const TFrameStore& Store() const { return FStore; }

private:
    HWND FListBox;
    HWND FFrameReady;
    std::vector<std::unique_ptr<ICaptureSource>> FVirtualCameras;
    std::vector<std::unique_ptr<ICaptureSource>> FCameras;
    int32_t FChosen = -1;
    TFrameStore FStore;
};

} // namespace pavonis::win32
