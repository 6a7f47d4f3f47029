// TWin32SettingsDialog: controls, modal loop and reading the choices (see settings_dialog.h).
#include "app/win32/settings_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pavonis::win32 {

namespace {

constexpr wchar_t DIALOG_CLASS[] = L"TPavonisSettings";
// The standard ids matter because IsDialogMessageW turns Enter and Escape into commands with IDOK
// and IDCANCEL, which dialogProc then handles like the buttons.
constexpr int OK_ID = IDOK;
constexpr int CANCEL_ID = IDCANCEL;
// Starts above the ids 101 to 107 of the other controls, so a range check in dialogProc is enough
// to recognise a symbology box.
constexpr int FORMAT_ID = 200; // + the index in ReadableFormats()

// State shared by Run and dialogProc. It lives on Run's stack and is reached through the window's
// user data; done ends the message loop, accepted tells OK from every other way out, and
// formats[i] is the box for ReadableFormats()[i].
struct TDialog {
    HWND window = nullptr;
    HWND key = nullptr;
    HWND ctrl = nullptr;
    HWND shift = nullptr;
    HWND alt = nullptr;
    HWND suffix = nullptr;
    HWND lineBreaks = nullptr;
    HWND sounds = nullptr;
    HWND ok = nullptr;
    std::vector<HWND> formats;
    bool done = false;
    bool accepted = false;
};

bool checked(HWND box) {
    return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void check(HWND box, bool on) {
    SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void updateOk(TDialog& dialog) {
    EnableWindow(dialog.ok, std::any_of(dialog.formats.begin(), dialog.formats.end(), checked) ? TRUE : FALSE);
}

LRESULT CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer passed to CreateWindowExW first becomes available here. Messages that arrive
    // earlier find no user data and get the default handling; this one goes on to the default
    // handling too, which lets creation proceed.
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* dialog = reinterpret_cast<TDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (dialog == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == OK_ID || id == CANCEL_ID) {
            // The command need not come from a click on the button, so the disabled state is
            // checked again; otherwise an empty symbology list could be accepted.
            if (id == OK_ID && IsWindowEnabled(dialog->ok) == FALSE) {
                return 0;
            }
            // Only flags are set here. The window must stay alive until Run has read the choices
            // out of its controls.
            dialog->accepted = id == OK_ID;
            dialog->done = true;
        } else if (id >= FORMAT_ID && id < FORMAT_ID + static_cast<int>(dialog->formats.size())) {
            // An automatic check box has already changed its state when this command arrives, so
            // updateOk sees the new choice.
            updateOk(*dialog);
        }
        return 0;
    }
    case WM_CLOSE:
        // Closing counts as cancelling, since accepted stays false. The message is kept from
        // DefWindowProcW, which would destroy the window while Run still uses it.
        dialog->done = true;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Creates one visible child of the dialog. The casts hold because wchar_t is a 16-bit UTF-16 unit
// on Windows, and a child window takes its id through the menu parameter. The font is sent
// explicitly, as a new control would otherwise draw in the system font.
HWND control(TDialog& dialog, const wchar_t* className, const std::u16string& text, DWORD style, int x, int y,
             int width, int height, int id, HFONT font) {
    HWND handle = CreateWindowExW(0, className, reinterpret_cast<const wchar_t*>(text.c_str()),
                                  WS_CHILD | WS_VISIBLE | style, x, y, width, height, dialog.window,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                  nullptr);
    SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return handle;
}

void build(TDialog& dialog, const TSettings& current, HFONT font) {
    control(dialog, L"STATIC", u"読取開始キー", SS_LEFT, 10, 13, 120, 18, 0, font);
    dialog.ctrl = control(dialog, L"BUTTON", u"Ctrl", BS_AUTOCHECKBOX | WS_TABSTOP, 135, 10, 50, 20, 101, font);
    dialog.shift = control(dialog, L"BUTTON", u"Shift", BS_AUTOCHECKBOX | WS_TABSTOP, 188, 10, 55, 20, 102, font);
    dialog.alt = control(dialog, L"BUTTON", u"Alt", BS_AUTOCHECKBOX | WS_TABSTOP, 246, 10, 45, 20, 103, font);
    dialog.key = control(dialog, L"COMBOBOX", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 294, 9, 60, 300, 104,
                         font);
    // Entry n - 1 holds key Fn, so F5 sits at index 4; the selection below subtracts one and read
    // adds it back.
    for (int32_t n = 1; n <= 12; ++n) {
        const std::wstring name = L"F" + std::to_wstring(n);
        SendMessageW(dialog.key, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendMessageW(dialog.key, CB_SETCURSEL, static_cast<WPARAM>(current.hotKey.functionKey - 1), 0);
    check(dialog.ctrl, current.hotKey.ctrl);
    check(dialog.shift, current.hotKey.shift);
    check(dialog.alt, current.hotKey.alt);

    control(dialog, L"STATIC", u"テキストの後のキー", SS_LEFT, 10, 43, 120, 18, 0, font);
    dialog.suffix = control(dialog, L"COMBOBOX", u"", CBS_DROPDOWNLIST | WS_TABSTOP, 135, 39, 100, 200, 105, font);
    for (const wchar_t* name : {L"Enter", L"Tab", L"なし"}) { // in the order of TSuffix
        SendMessageW(dialog.suffix, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    // The numeric value of the suffix is the list index, and read casts it back, so entries and
    // enumeration must change together.
    SendMessageW(dialog.suffix, CB_SETCURSEL, static_cast<WPARAM>(current.typing.suffix), 0);

    dialog.lineBreaks = control(dialog, L"BUTTON", u"改行はEnter、タブはTabキーで入力する",
                                BS_AUTOCHECKBOX | WS_TABSTOP, 10, 70, 340, 20, 106, font);
    check(dialog.lineBreaks, current.typing.lineBreaksAndTabs);
    dialog.sounds = control(dialog, L"BUTTON", u"読取成功・失敗の音を鳴らす", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 94,
                            340, 20, 107, font);
    check(dialog.sounds, current.sounds);

    const auto formats = ReadableFormats();
    // Two boxes share a row and an odd last one gets its own: five symbologies give (5 + 1) / 2 =
    // 3 rows and a group box 30 + 72 = 102 high.
    const int rows = static_cast<int>((formats.size() + 1) / 2);
    control(dialog, L"BUTTON", u"読み取るバーコード", BS_GROUPBOX, 10, 122, 344, 30 + rows * 24, 0, font);
    for (size_t i = 0; i < formats.size(); ++i) {
        // Even indices go left and odd ones right: index 3 lands at x = 22 + 166 = 188 and y = 142
        // + 24 = 166.
        const int x = 22 + static_cast<int>(i % 2) * 166;
        const int y = 142 + static_cast<int>(i / 2) * 24;
        HWND box = control(dialog, L"BUTTON", FormatLabel(formats[i]), BS_AUTOCHECKBOX | WS_TABSTOP, x, y, 160, 20,
                           FORMAT_ID + static_cast<int>(i), font);
        check(box, std::find(current.formats.begin(), current.formats.end(), formats[i]) != current.formats.end());
        dialog.formats.push_back(box);
    }
    // Must agree with the client height computed in Run: with three rows the buttons start at 236,
    // and their 24 plus a margin of 10 give 270.
    const int buttonsY = 122 + 30 + rows * 24 + 12;
    dialog.ok = control(dialog, L"BUTTON", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 188, buttonsY, 80, 24, OK_ID, font);
    control(dialog, L"BUTTON", u"キャンセル", BS_PUSHBUTTON | WS_TABSTOP, 274, buttonsY, 80, 24, CANCEL_ID, font);
    // Sets the first state of OK, for the case that none of the current symbologies has a box.
    updateOk(dialog);
}

// The reverse of build: turns the control states back into settings, so it can run only while the
// controls exist.
TSettings read(const TDialog& dialog) {
    TSettings settings;
    settings.hotKey = THotKey{static_cast<int32_t>(SendMessageW(dialog.key, CB_GETCURSEL, 0, 0)) + 1,
                              checked(dialog.ctrl), checked(dialog.shift), checked(dialog.alt)};
    settings.typing.suffix = static_cast<TSuffix>(SendMessageW(dialog.suffix, CB_GETCURSEL, 0, 0));
    settings.typing.lineBreaksAndTabs = checked(dialog.lineBreaks);
    settings.sounds = checked(dialog.sounds);
    // Removes whatever a new TSettings starts with, so that only ticked symbologies remain, in the
    // order of ReadableFormats().
    settings.formats.clear();
    for (size_t i = 0; i < dialog.formats.size(); ++i) {
        if (checked(dialog.formats[i])) {
            settings.formats.push_back(ReadableFormats()[i]);
        }
    }
    return settings;
}

} // namespace

bool TWin32SettingsDialog::Run(HWND owner, HFONT font, const TSettings& current, TSettings& chosen) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = dialogProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = DIALOG_CLASS;
    RegisterClassExW(&windowClass); // fails harmlessly when already registered

    const int rows = static_cast<int>((ReadableFormats().size() + 1) / 2);
    // This is the client area; AdjustWindowRectEx widens it by caption and border. Left and top
    // can become negative, so the window size is taken from differences.
    RECT frame{0, 0, 364, 122 + 30 + rows * 24 + 12 + 24 + 10};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    RECT ownerFrame{};
    GetWindowRect(owner, &ownerFrame);
    TDialog dialog;
    dialog.window = CreateWindowExW(WS_EX_DLGMODALFRAME, DIALOG_CLASS, L"設定", style, ownerFrame.left + 40,
                                    ownerFrame.top + 40, frame.right - frame.left, frame.bottom - frame.top, owner,
                                    nullptr, instance, &dialog);
    if (dialog.window == nullptr) {
        return false;
    }
    build(dialog, current, font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    // Disabling the owner is what makes the dialog modal: the loop below still dispatches the
    // owner's messages, but it gets no mouse or keyboard input.
    EnableWindow(owner, FALSE);
    ShowWindow(dialog.window, SW_SHOW);

    MSG message{};
    while (!dialog.done && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The window is not made by the system's dialog functions, so Tab, arrow keys, Enter and
        // Escape work only through this call. Other messages, including those for other windows of
        // the thread, are dispatched as usual.
        if (IsDialogMessageW(dialog.window, &message) == FALSE) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // This loop has taken the quit message off the queue, so it is posted again with the same exit
    // code.
    if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam)); // for the owner's loop
    }
    if (dialog.accepted) {
        chosen = read(dialog);
    }
    // The owner is enabled before the dialog goes away; otherwise Windows finds no enabled owner
    // to activate and may bring another program to the front.
    EnableWindow(owner, TRUE);
    DestroyWindow(dialog.window);
    SetActiveWindow(owner);
    return dialog.accepted;
}

} // namespace pavonis::win32
