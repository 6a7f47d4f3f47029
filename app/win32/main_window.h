// TWin32FormPavonis: the scanner's main window on Windows.
//
// Caption "ZelPavonis", client area 484 x 361, font "MS PGothic" at height
// -13 (Shift-JIS character set, so a Japanese face is used where the font
// itself is missing): a top panel (73 high) with the label
// "ビデオソース選択" and the button "設定..." (the settings dialog) over 128
// pixels and the camera list filling the rest, a
// right panel (180 wide) with the read-only log pane, and the preview (300
// wide, black until the first frame) at the top-left of the remaining area.
// It wires the scan cycle to window timers, the camera list, the scan worker
// thread, the typing thread and the Win32 platform layer (hot key, typing,
// sounds), runs the cycle's start-up when created and its shut-down when
// destroyed. Nothing on the user-interface thread waits for a scan or for
// typing: the threads hand their answers back through a TUiThreadQueue.
#pragma once

#include "app/cycle/scan_cycle.h"
#include "app/cycle/settings.h"
#include "app/cycle/steady_clock.h"
#include "app/win32/capture_source.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace pavonis {
class TKeyTypist;
class TScanWorker;
} // namespace pavonis

namespace pavonis::win32 {

class TWin32Cameras;
class TWin32ErrorBox;
class TWin32HotKey;
class TWin32KeyInjector;
class TWin32LogPane;
class TWin32SoundPlayer;
class TWin32Timer;
class TUiThreadQueue;

class TWin32FormPavonis {
public:
    // Creates and shows the window. The virtual cameras join the camera list as its first lines;
    // `notes` are logged after the start-up lines (problems found before the window existed).
    // Throws std::runtime_error when Windows refuses.
    TWin32FormPavonis(HINSTANCE instance, const TSettings& settings,
                      std::vector<std::unique_ptr<ICaptureSource>> virtualCameras,
                      const std::vector<std::u16string>& notes = {});
    ~TWin32FormPavonis();
    TWin32FormPavonis(const TWin32FormPavonis&) = delete;
    TWin32FormPavonis& operator=(const TWin32FormPavonis&) = delete;

    HWND Handle() const { return FWindow; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void BuildLayout(HINSTANCE instance);
    void PaintPreview();
    // The settings dialog; chosen settings are saved in the registry and applied at once.
    void OpenSettings();
    void FormDestroy();

    HWND FWindow = nullptr;
    HWND ListBox1 = nullptr;
    HWND Memo1 = nullptr;
    HWND VideoWindow1 = nullptr;
    HFONT FFont = nullptr;

    TSteadyClock FClock;
    std::unique_ptr<TUiThreadQueue> FUiQueue;
    std::unique_ptr<TWin32HotKey> FHotKey;
    std::unique_ptr<TWin32KeyInjector> FInjector;
    std::unique_ptr<TWin32SoundPlayer> FSound;
    std::unique_ptr<TWin32Cameras> FCamera;
    std::unique_ptr<TWin32LogPane> FLog;
    std::unique_ptr<TWin32ErrorBox> FErrors;
    std::unique_ptr<TKeyTypist> FTypist;
    std::unique_ptr<TScanWorker> FScanWorker;
    std::unique_ptr<TWin32Timer> Timer1;
    std::unique_ptr<TWin32Timer> Timer2;
    std::unique_ptr<TScanCycle> FCycle;
    bool FDestroyed = false;
};

} // namespace pavonis::win32
