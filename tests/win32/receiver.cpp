// The receiving window of the Windows end-to-end test: a top-level window
// (class "PavonisReceiver") filled by a multi-line edit control that takes
// the keyboard focus whenever the window gets it. The test reads the edit's
// text with WM_GETTEXT. F10 does not enter the menu here.
#include <windows.h>

namespace {

HWND edit = nullptr;

LRESULT CALLBACK receiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 400,
                               200, window, nullptr, nullptr, nullptr);
        return 0;
    case WM_SETFOCUS:
        SetFocus(edit);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_KEYMENU) {
            return 0; // F10 and Alt must not open the menu: the test presses F10 as an ordinary key
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = receiverProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"PavonisReceiver";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"PavonisReceiver", L"Receiver", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 520, 0, 420,
                                  240, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    SetForegroundWindow(window);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
