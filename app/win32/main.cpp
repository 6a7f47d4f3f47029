// pavonis.exe: the scanner window on Windows. The hot key (F10 unless the
// settings choose another) in any application scans the camera for a second
// and types the first barcode text found, followed by Enter.
//
//   pavonis.exe [options]      (pavonis.exe --help lists them)
//
// The options are the X11 window's (app/cycle/command_line.h). The settings
// are kept in the registry (app/platform/win32/settings_registry.h); options
// override them for the run. --help and --version print to the console the
// program was started from, or show a message box when there is none.
#include "app/cycle/command_line.h"
#include "app/platform/win32/settings_registry.h"
#include "app/win32/main_window.h"
#include "app/win32/virtual_camera.h"

#include <windows.h>

#include <mfapi.h>
#include <shellapi.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string utf8Of(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    result.pop_back();
    return result;
}

std::wstring wideOf(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring result(static_cast<size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), size);
    result.pop_back();
    return result;
}

// The arguments after the program name, as UTF-8 (any Unicode folder name survives).
std::vector<std::string> arguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        result.push_back(utf8Of(wide[i]));
    }
    LocalFree(wide);
    return result;
}

// Text for the user of the command line: to standard output or error when they lead somewhere (a
// console, a file, a pipe), else to the console the program was started from, else a message box.
void tell(const std::string& text, bool error) {
    const DWORD which = error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        if (AttachConsole(ATTACH_PARENT_PROCESS) != FALSE) {
            handle = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        }
    }
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        DWORD mode = 0;
        DWORD written = 0;
        if (GetConsoleMode(handle, &mode) != FALSE) {
            const std::wstring wide = wideOf(text);
            if (WriteConsoleW(handle, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr) != FALSE) {
                return;
            }
        } else if (WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE) {
            return;
        }
    }
    const UINT icon = error ? MB_ICONERROR : MB_ICONINFORMATION;
    MessageBoxW(nullptr, wideOf(text).c_str(), L"ZelPavonis", MB_OK | icon);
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
    const std::vector<std::string> args = arguments();
    const pavonis::TCommandLine line =
        pavonis::ParseCommandLine(std::vector<std::string_view>(args.begin(), args.end()));
    if (!line.error.empty()) {
        tell("pavonis: " + line.error + "\n" + std::string(pavonis::UsageText()), true);
        return 2;
    }
    if (line.help) {
        tell(std::string(pavonis::UsageText()), false);
        return 0;
    }
    if (line.version) {
        tell(pavonis::VersionText(), false);
        return 0;
    }

    const TMediaFoundationSession session;
    try {
        pavonis::TSettings settings = pavonis::win32::LoadRegistrySettings();
        line.ApplyTo(settings); // for this run only

        // A folder that cannot be played leaves the window as on a machine without that camera.
        std::vector<std::unique_ptr<pavonis::win32::ICaptureSource>> virtualCameras;
        std::vector<std::u16string> notes;
        for (const std::string& folder : line.virtualCameras) {
            const std::wstring path = wideOf(folder);
            try {
                virtualCameras.push_back(std::make_unique<pavonis::win32::TVirtualCamera>(path));
            } catch (const std::runtime_error& error) {
                const std::wstring reason = wideOf(error.what());
                notes.push_back(pavonis::win32::TVirtualCamera::FolderProblem(path).value_or(
                    std::u16string(reason.begin(), reason.end())));
            }
        }
        pavonis::win32::TWin32FormPavonis window(instance, settings, std::move(virtualCameras), notes);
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
