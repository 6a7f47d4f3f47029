// End-to-end test of pavonis.exe under Wine on a virtual display (or on a
// Windows desktop):
//
//   pavonis_win32_e2e PAVONIS_EXE RECEIVER_EXE WORK_DIR
//
// Runs each case of a table: renders a QR Code into WORK_DIR\<case>\frames,
// writes the case's saved settings into the registry (or leaves none), starts
// the window with that folder as its virtual camera, starts the receiver
// window (which takes the focus) and presses keys. A case passes when keys
// that are not the hot key type nothing, the hot key types into the
// receiver's edit control exactly the symbol's text as the settings want it
// (line breaks as Enter, tabs as Tab) followed by the line break of Enter,
// and the window's log pane names the hot key and shows the text. The
// settings saved before the run are put back afterwards. Exit status 0 when
// every case passes, 1 otherwise.
#include <windows.h>

#include <shellapi.h>
#include <zint.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr wchar_t FIRST_INSTRUCTION_LINE[] = L"Code39,Code93,EAN(JAN8,JAN13)が読取可。";
constexpr wchar_t SETTINGS_KEY[] = L"Software\\Pavonis\\pavonis";

// A key with its modifiers, as pressed by the test.
struct TKeyPress {
    WORD key;
    bool ctrl;
    bool shift;
    const wchar_t* name; // as the window names it
};

struct TCase {
    const char* name;
    std::wstring symbolText;      // what the QR Code holds
    const wchar_t* savedHotKey;   // the "hotKey" value in the registry, or nullptr for no saved settings
    const wchar_t* startKeyName;  // the key the instructions name
    bool useDialog;               // choose Shift+F11 and line breaks off in the settings dialog first
    std::vector<TKeyPress> idle;  // presses that must type nothing
    TKeyPress hotKey;
    std::wstring expected; // what the receiver must hold afterwards
};

std::vector<TCase> cases() {
    // Latin, Latin-1, CJK and a character outside every legacy keyboard.
    const std::wstring text = L"Pavonis A\u00E4 \u65E5\u672C \u20AC";
    return {
        {"default_f10", text, nullptr, L"F10", false, {}, {VK_F10, false, false, L"F10"}, text + L"\r\n"},
        {"saved_ctrl_f9_line_breaks",
         L"LINE1\nLINE2\r\n\u65E5\u672C\tTAB",
         L"Ctrl+F9",
         L"Ctrl+F9",
         false,
         {{VK_F10, false, false, L"F10"}, {VK_F9, false, false, L"F9"}},
         {VK_F9, true, false, L"Ctrl+F9"},
         L"LINE1\r\nLINE2\r\n\u65E5\u672C\tTAB\r\n"},
        {"dialog_shift_f11_no_line_breaks",
         L"LINE1\nLINE2\tTAB",
         nullptr,
         L"F10",
         true,
         {{VK_F10, false, false, L"F10"}, {VK_F11, false, false, L"F11"}},
         {VK_F11, false, true, L"Shift+F11"},
         L"LINE1LINE2TAB\r\n"},
    };
}

std::string utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    result.pop_back();
    return result;
}

bool fail(const std::string& message) {
    std::fprintf(stderr, "pavonis_win32_e2e: %s\n", message.c_str());
    return false;
}

// Renders the symbol as a binary PPM with a white margin.
bool writeFrame(const std::wstring& path, const std::string& text) {
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->eci = 26; // UTF-8
    symbol->scale = 3.0f;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    if (ZBarcode_Encode_and_Buffer(symbol.get(), data, static_cast<int>(text.size()), 0) >=
        ZINT_ERROR) {
        return fail(std::string("zint: ") + symbol->errtxt);
    }
    constexpr int MARGIN = 60;
    const int width = symbol->bitmap_width + 2 * MARGIN;
    const int height = symbol->bitmap_height + 2 * MARGIN;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 255);
    for (int y = 0; y < symbol->bitmap_height; ++y) {
        for (int x = 0; x < symbol->bitmap_width; ++x) {
            const size_t from = (static_cast<size_t>(y) * static_cast<size_t>(symbol->bitmap_width) +
                                 static_cast<size_t>(x)) * 3;
            const size_t to = (static_cast<size_t>(y + MARGIN) * static_cast<size_t>(width) +
                               static_cast<size_t>(x + MARGIN)) * 3;
            for (size_t c = 0; c < 3; ++c) {
                pixels[to + c] = symbol->bitmap[from + c];
            }
        }
    }
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr) {
        return fail("cannot write " + utf8(path));
    }
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    const bool written = std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    return std::fclose(file) == 0 && written ? true : fail("cannot write " + utf8(path));
}

struct TChild {
    PROCESS_INFORMATION process{};
    explicit operator bool() const { return process.hProcess != nullptr; }
};

TChild start(std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    TChild child;
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &child.process) == FALSE) {
        child.process = {};
    }
    return child;
}

// Asks the child's windows to close; ends the child if it does not exit in time.
void finish(TChild& child, HWND window) {
    if (!child) {
        return;
    }
    if (window != nullptr) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(child.process.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(child.process.hProcess, 1);
    }
    CloseHandle(child.process.hThread);
    CloseHandle(child.process.hProcess);
    child.process = {};
}

template <typename TFind> HWND waitForWindow(TFind find, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (HWND window = find(); window != nullptr) {
            return window;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return nullptr;
        }
        std::this_thread::sleep_for(100ms);
    }
}

// The text of a window of another process (WM_GETTEXT is marshalled across processes).
std::wstring textOf(HWND window) {
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return text;
}

void press(const TKeyPress& key) {
    std::vector<INPUT> keys;
    const auto add = [&keys](WORD code, bool release) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = code;
        input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0u;
        keys.push_back(input);
    };
    if (key.ctrl) {
        add(VK_CONTROL, false);
    }
    if (key.shift) {
        add(VK_SHIFT, false);
    }
    add(key.key, false);
    add(key.key, true);
    if (key.shift) {
        add(VK_SHIFT, true);
    }
    if (key.ctrl) {
        add(VK_CONTROL, true);
    }
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

constexpr const wchar_t* SETTING_NAMES[] = {L"hotKey", L"suffix", L"lineBreaksAndTabs", L"sounds", L"formats"};

void setValue(const wchar_t* name, const std::wstring& text) {
    RegSetKeyValueW(HKEY_CURRENT_USER, SETTINGS_KEY, name, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// The saved settings of a case: none but the hot key, when given.
void saveHotKey(const wchar_t* name) {
    for (const wchar_t* setting : SETTING_NAMES) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, SETTINGS_KEY, setting);
    }
    if (name != nullptr) {
        setValue(L"hotKey", name);
    }
}

std::optional<std::wstring> savedValue(const wchar_t* name) {
    wchar_t value[64] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, SETTINGS_KEY, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

std::optional<std::wstring> savedHotKey() {
    return savedValue(L"hotKey");
}

// Opens the window's settings dialog, chooses Shift+F11 and line breaks off, and confirms. The controls
// are driven with messages, as a user's clicks would be.
bool chooseInDialog(HWND window) {
    HWND button = FindWindowExW(window, nullptr, L"BUTTON", L"設定...");
    if (button == nullptr) {
        return fail("the window has no settings button");
    }
    PostMessageW(button, BM_CLICK, 0, 0); // posted: the dialog runs its own loop
    // Shown only once its controls exist.
    HWND dialog = waitForWindow(
        [] {
            HWND found = FindWindowW(L"TPavonisSettings", L"設定");
            return found != nullptr && IsWindowVisible(found) != FALSE ? found : nullptr;
        },
        10s);
    if (dialog == nullptr) {
        return fail("the settings dialog did not open");
    }
    HWND shift = FindWindowExW(dialog, nullptr, L"BUTTON", L"Shift");
    HWND lineBreaks = FindWindowExW(dialog, nullptr, L"BUTTON", L"改行はEnter、タブはTabキーで入力する");
    HWND key = FindWindowExW(dialog, nullptr, L"COMBOBOX", nullptr);
    HWND ok = FindWindowExW(dialog, nullptr, L"BUTTON", L"OK");
    if (shift == nullptr || lineBreaks == nullptr || key == nullptr || ok == nullptr) {
        return fail("the settings dialog lacks a control");
    }
    SendMessageW(shift, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(lineBreaks, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(key, CB_SETCURSEL, 10, 0); // F11
    PostMessageW(ok, BM_CLICK, 0, 0);
    if (waitForWindow([] { return FindWindowW(L"TPavonisSettings", L"設定") == nullptr ? HWND(1) : nullptr; }, 10s) ==
        nullptr) {
        return fail("the settings dialog did not close on OK");
    }
    std::this_thread::sleep_for(300ms);
    if (savedHotKey() != L"Shift+F11" || savedValue(L"lineBreaksAndTabs") != L"false") {
        return fail("the dialog did not save Shift+F11 and line breaks off in the registry");
    }
    return true;
}

std::string codeUnits(const std::wstring& text) {
    std::string result;
    char unit[8];
    for (const wchar_t c : text) {
        std::snprintf(unit, sizeof unit, " %04X", static_cast<unsigned>(c));
        result += unit;
    }
    return result;
}

// CR, LF and CR LF each as CR LF.
std::wstring withCrLf(const std::wstring& text) {
    std::wstring result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            result += L"\r\n";
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
                ++i;
            }
        } else {
            result += text[i];
        }
    }
    return result;
}

bool runCase(const TCase& c, const std::wstring& pavonisExe, const std::wstring& receiverExe,
             const std::wstring& workDir) {
    const std::wstring caseDir = workDir + L"\\" + std::wstring(c.name, c.name + strlen(c.name));
    const std::wstring frames = caseDir + L"\\frames";
    CreateDirectoryW(caseDir.c_str(), nullptr);
    CreateDirectoryW(frames.c_str(), nullptr);
    if (!writeFrame(frames + L"\\symbol.ppm", utf8(c.symbolText))) {
        return false;
    }
    saveHotKey(c.savedHotKey);

    TChild pavonis = start(L"\"" + pavonisExe + L"\" --virtual-camera \"" + frames + L"\"");
    if (!pavonis) {
        return fail("cannot start " + utf8(pavonisExe));
    }
    HWND window = waitForWindow([] { return FindWindowW(L"TFormPavonis", L"ZelPavonis"); }, 90s);
    TChild receiver = start(L"\"" + receiverExe + L"\"");
    HWND receiverWindow = waitForWindow([] { return FindWindowW(L"PavonisReceiver", nullptr); }, 60s);
    HWND edit = receiverWindow != nullptr ? FindWindowExW(receiverWindow, nullptr, L"EDIT", nullptr) : nullptr;
    HWND log = window != nullptr ? FindWindowExW(window, nullptr, L"EDIT", nullptr) : nullptr;

    bool ok = true;
    if (window == nullptr || log == nullptr) {
        ok = fail("the window \"ZelPavonis\" did not appear");
    } else if (edit == nullptr) {
        ok = fail("the receiver window did not appear");
    } else {
        std::this_thread::sleep_for(1500ms); // a few frames of the virtual camera
        const std::wstring startLog = textOf(log);
        if (startLog.rfind(FIRST_INSTRUCTION_LINE, 0) != 0) {
            ok = fail("the log pane does not start with the instructions:" + codeUnits(startLog.substr(0, 20)));
        }
        const std::wstring keyName = std::wstring(L"「") + c.startKeyName + L"」キー";
        if (startLog.find(keyName + L"を押します。") == std::wstring::npos) {
            ok = fail("the instructions do not name the hot key " + utf8(c.startKeyName) + ": " + utf8(startLog));
        }
        if (c.useDialog && !chooseInDialog(window)) {
            ok = false;
        }
        if (textOf(log).find(L"キーを登録できませんでした") != std::wstring::npos) {
            ok = fail("the window could not register its hot key: " + utf8(textOf(log)));
        }
        SetForegroundWindow(receiverWindow);
        std::this_thread::sleep_for(300ms);
        for (const TKeyPress& key : c.idle) {
            press(key);
        }
        if (!c.idle.empty()) {
            std::this_thread::sleep_for(2500ms); // longer than an attempt: a scan would have typed by now
            if (const std::wstring typed = textOf(edit); !typed.empty()) {
                ok = fail("keys other than the hot key typed" + codeUnits(typed));
            }
        }
        press(c.hotKey);

        std::wstring typed;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            typed = textOf(edit);
            if (typed.size() >= c.expected.size() &&
                typed.compare(typed.size() - 2, 2, L"\r\n") == 0) {
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
        std::this_thread::sleep_for(300ms); // nothing may follow the line break
        typed = textOf(edit);
        if (typed != c.expected) {
            ok = fail("the receiver holds" + codeUnits(typed) + " instead of" + codeUnits(c.expected) + " (" +
                      utf8(typed) + ")");
        }
        const std::wstring finalLog = textOf(log);
        const std::wstring logged = withCrLf(c.symbolText); // the log pane shows each line break as CR LF
        if (finalLog.find(L"\r\n" + logged) == std::wstring::npos) {
            ok = fail("the log pane does not show the symbol's text: " + utf8(finalLog));
        }
        if (ok) {
            std::printf("pavonis_win32_e2e: %s: %s typed \"%s\" into the receiver\n", c.name,
                        utf8(c.hotKey.name).c_str(), utf8(typed).c_str());
        }
    }
    finish(receiver, receiverWindow);
    finish(pavonis, window);
    return ok;
}

bool run(const std::wstring& pavonisExe, const std::wstring& receiverExe, const std::wstring& workDir) {
    CreateDirectoryW(workDir.c_str(), nullptr);
    std::vector<std::optional<std::wstring>> before;
    for (const wchar_t* setting : SETTING_NAMES) {
        before.push_back(savedValue(setting));
    }
    bool ok = true;
    for (const TCase& c : cases()) {
        if (!runCase(c, pavonisExe, receiverExe, workDir)) {
            std::fprintf(stderr, "pavonis_win32_e2e: %s failed\n", c.name);
            ok = false;
        }
    }
    saveHotKey(nullptr);
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i]) {
            setValue(SETTING_NAMES[i], *before[i]);
        }
    }
    return ok;
}

} // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 4) {
        std::fputs("usage: pavonis_win32_e2e PAVONIS_EXE RECEIVER_EXE WORK_DIR\n", stderr);
        return 2;
    }
    const bool ok = run(arguments[1], arguments[2], arguments[3]);
    LocalFree(arguments);
    return ok ? 0 : 1;
}
