// End-to-end test of pavonis.exe under Wine on a virtual display (or on a
// Windows desktop):
//
//   pavonis_win32_e2e PAVONIS_EXE RECEIVER_EXE WORK_DIR
//
// Renders a QR Code holding non-ASCII text into WORK_DIR\frames, starts the
// window with that folder as its virtual camera, starts the receiver window
// (which takes the focus), presses F10 and waits for the typing. Passes when
// the receiver's edit control holds exactly the symbol's text followed by the
// line break of Enter, and the window's log pane shows the text. Exit status
// 0 on success, 1 on a failed check.
#include <windows.h>

#include <shellapi.h>
#include <zint.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The symbol's text: Latin, Latin-1, CJK and a character outside every legacy keyboard.
constexpr char SYMBOL_TEXT_UTF8[] = "Pavonis A\xC3\xA4 \xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC";
constexpr wchar_t SYMBOL_TEXT[] = L"Pavonis A\u00E4 \u65E5\u672C \u20AC";
constexpr wchar_t FIRST_INSTRUCTION_LINE[] = L"Code39,Code93,EAN(JAN8,JAN13)が読取可。";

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
bool writeFrame(const std::wstring& path) {
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->eci = 26; // UTF-8
    symbol->scale = 3.0f;
    const auto* data = reinterpret_cast<const unsigned char*>(SYMBOL_TEXT_UTF8);
    if (ZBarcode_Encode_and_Buffer(symbol.get(), data, static_cast<int>(sizeof SYMBOL_TEXT_UTF8 - 1), 0) >=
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

void pressF10() {
    INPUT keys[2]{};
    keys[0].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_F10;
    keys[1] = keys[0];
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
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

bool run(const std::wstring& pavonisExe, const std::wstring& receiverExe, const std::wstring& workDir) {
    const std::wstring frames = workDir + L"\\frames";
    CreateDirectoryW(workDir.c_str(), nullptr);
    CreateDirectoryW(frames.c_str(), nullptr);
    if (!writeFrame(frames + L"\\symbol.ppm")) {
        return false;
    }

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
        if (startLog.find(L"F10」キーを登録できませんでした") != std::wstring::npos) {
            ok = fail("the window could not register F10");
        }
        SetForegroundWindow(receiverWindow);
        std::this_thread::sleep_for(300ms);
        pressF10();

        const std::wstring expected = std::wstring(SYMBOL_TEXT) + L"\r\n";
        std::wstring typed;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            typed = textOf(edit);
            if (typed.size() >= 2 && typed.compare(typed.size() - 2, 2, L"\r\n") == 0) {
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
        std::this_thread::sleep_for(300ms); // nothing may follow the line break
        typed = textOf(edit);
        if (typed != expected) {
            ok = fail("the receiver holds" + codeUnits(typed) + " instead of" + codeUnits(expected) + " (" +
                      utf8(typed) + ")");
        }
        const std::wstring finalLog = textOf(log);
        if (finalLog.find(std::wstring(L"\r\n") + SYMBOL_TEXT) == std::wstring::npos) {
            ok = fail("the log pane does not show the symbol's text: " + utf8(finalLog));
        }
        if (ok) {
            std::printf("pavonis_win32_e2e: typed \"%s\" followed by Enter into the receiver\n", SYMBOL_TEXT_UTF8);
        }
    }
    finish(receiver, receiverWindow);
    finish(pavonis, window);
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
