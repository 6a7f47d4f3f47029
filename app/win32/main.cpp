// pavonis.exe: the scanner window on Windows. F10 in any application scans
// the camera for a second and types the first barcode text found, followed
// by Enter.
//
//   pavonis.exe [--virtual-camera DIR]
#include "app/win32/main_window.h"
#include "app/win32/virtual_camera.h"

#include <windows.h>

#include <mfapi.h>
#include <shellapi.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr wchar_t USAGE[] =
    L"usage: pavonis [--virtual-camera DIR]\n\n"
    L"Shows the scanner window. Press F10 in any application to scan the camera for one second and type the "
    L"first barcode text found, followed by Enter.\n\n"
    L"--virtual-camera DIR   add a camera that plays the images of DIR (sorted by name, looping)";

std::vector<std::wstring> arguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> result;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        result.emplace_back(wide[i]);
    }
    LocalFree(wide);
    return result;
}

std::wstring wideOf(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(static_cast<size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), size);
    result.pop_back();
    return result;
}

// COM on this thread and Media Foundation, for the life of the program.
class TMediaFoundationSession {
public:
    TMediaFoundationSession() {
        FCom = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        FStarted = SUCCEEDED(MFStartup(MF_VERSION, MFSTARTUP_NOSOCKET));
    }
    ~TMediaFoundationSession() {
        if (FStarted) {
            MFShutdown();
        }
        if (FCom) {
            CoUninitialize();
        }
    }
    TMediaFoundationSession(const TMediaFoundationSession&) = delete;
    TMediaFoundationSession& operator=(const TMediaFoundationSession&) = delete;

private:
    bool FCom = false;
    bool FStarted = false;
};

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
    std::wstring virtualCameraDir;
    const std::vector<std::wstring> args = arguments();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == L"-h" || args[i] == L"--help") {
            MessageBoxW(nullptr, USAGE, L"ZelPavonis", MB_OK | MB_ICONINFORMATION);
            return 0;
        }
        if (args[i] == L"--virtual-camera" && i + 1 < args.size()) {
            virtualCameraDir = args[++i];
            continue;
        }
        MessageBoxW(nullptr, (L"unknown argument '" + args[i] + L"'\n\n" + USAGE).c_str(), L"ZelPavonis",
                    MB_OK | MB_ICONERROR);
        return 2;
    }

    const TMediaFoundationSession session;
    try {
        std::unique_ptr<pavonis::win32::ICaptureSource> virtualCamera;
        if (!virtualCameraDir.empty()) {
            virtualCamera = std::make_unique<pavonis::win32::TVirtualCamera>(virtualCameraDir);
        }
        pavonis::win32::TWin32FormPavonis window(instance, std::move(virtualCamera));
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return static_cast<int>(message.wParam);
    } catch (const std::exception& error) {
        MessageBoxW(nullptr, wideOf(error.what()).c_str(), L"ZelPavonis", MB_OK | MB_ICONERROR);
        return 1;
    }
}
