// Win32 timer, log pane, error box and camera list (see window_services.h).
#include "app/win32/window_services.h"

#include "app/win32/media_foundation_camera.h"

#include <thread>

namespace pavonis::win32 {

TWin32Timer::TWin32Timer(HWND window, UINT_PTR id, UINT intervalMs, bool enabled)
    : FWindow(window), FID(id), FInterval(intervalMs) {
    SetEnabled(enabled);
}

TWin32Timer::~TWin32Timer() {
    SetEnabled(false);
}

// Enabling an enabled timer restarts its interval, while disabling one that is not running does
// nothing.
void TWin32Timer::SetEnabled(bool enabled) {
    if (enabled) {
        SetTimer(FWindow, FID, FInterval, nullptr); // replaces a running timer of the id: the count restarts
    } else if (FEnabled) {
        KillTimer(FWindow, FID);
    }
    FEnabled = enabled;
}

void TWin32LogPane::Clear() {
    SetWindowTextW(FEdit, L"");
}

void TWin32LogPane::AppendLine(const std::u16string& line) {
    const auto length = static_cast<WPARAM>(GetWindowTextLengthW(FEdit));
    // An empty selection at the end makes EM_REPLACESEL insert there instead of overwriting text.
    SendMessageW(FEdit, EM_SETSEL, length, static_cast<LPARAM>(length));
    // The edit control breaks lines only at CR LF: a text's own CR, LF or CR LF becomes one.
    std::u16string text = length > 0 ? u"\r\n" : u"";
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == u'\r' || line[i] == u'\n') {
            text += u"\r\n";
            // Skips the LF of a pair, so "a", CR, LF, "b" gets one break, while LF followed by CR
            // gets two.
            if (line[i] == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n') {
                ++i;
            }
        } else {
            text += line[i];
        }
    }
    SendMessageW(FEdit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TWin32ErrorBox::ShowError(const std::string& message) {
    // MessageBoxW blocks until it is dismissed, so it runs on its own thread. The message is
    // captured by copy because the caller's string may be gone by then.
    std::thread([message] {
        const int size = MultiByteToWideChar(CP_UTF8, 0, message.c_str(), -1, nullptr, 0);
        std::wstring text(static_cast<size_t>(size > 0 ? size : 1), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, message.c_str(), -1, text.data(), size);
        MessageBoxW(nullptr, text.c_str(), L"ZelPavonis", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    }).detach();
}

TWin32Cameras::TWin32Cameras(HWND listBox, HWND frameReady,
                             std::vector<std::unique_ptr<ICaptureSource>> virtualCameras)
    : FListBox(listBox), FFrameReady(frameReady), FVirtualCameras(std::move(virtualCameras)) {}

TWin32Cameras::~TWin32Cameras() {
    Stop();
}

void TWin32Cameras::Start() {
    FCameras.clear();
    for (auto& camera : FVirtualCameras) {
        FCameras.push_back(std::move(camera));
    }
    FVirtualCameras.clear();
    for (auto& camera : EnumerateCameras()) {
        FCameras.push_back(std::move(camera));
    }
    SendMessageW(FListBox, LB_RESETCONTENT, 0, 0);
    // Rows are added in the order of FCameras, and Select takes its index into that same vector.
    for (const auto& camera : FCameras) {
        SendMessageW(FListBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(camera->Name().c_str()));
    }
    if (!FCameras.empty()) {
        SendMessageW(FListBox, LB_SETCURSEL, 0, 0);
        // Setting the selection by message sends no change notification, so the first camera has
        // to be started explicitly.
        Select(0);
    }
}

void TWin32Cameras::Stop() {
    // FChosen is -1 while no camera is chosen, which makes a repeated Stop harmless.
    if (FChosen >= 0) {
        FCameras[static_cast<size_t>(FChosen)]->Stop();
    }
    FChosen = -1;
}

void TWin32Cameras::Select(int32_t index) {
    // Choosing the running camera again does not restart it, and -1, the list box's answer for no
    // selection, is ignored.
    if (index < 0 || index >= static_cast<int32_t>(FCameras.size()) || index == FChosen) {
        return;
    }
    Stop();
    // Cleared only after the old camera has stopped, so it cannot put a late frame into the
    // emptied store.
    FStore.Clear();
    FChosen = index;
    FCameras[static_cast<size_t>(index)]->Start(FStore, FFrameReady);
}

} // namespace pavonis::win32
