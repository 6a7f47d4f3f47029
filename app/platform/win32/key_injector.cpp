// TWin32KeyInjector: KEYEVENTF_UNICODE input through SendInput (see key_injector.h).
#include "app/platform/win32/key_injector.h"

#include "app/platform/win32/hot_key.h"

#include <windows.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace pavonis::win32 {

namespace {

using namespace std::chrono_literals;

// Limits a single wait, not the whole plan: SendKeys waits before each press, so a key held down
// can delay every one of them by this much.
constexpr auto RELEASE_LIMIT = 2000ms;

// The high bit says the key is down now; the mask drops the low bit, which tells of earlier
// presses.
bool down(int code) {
    return (GetAsyncKeyState(code) & 0x8000) != 0;
}

// Waits until the hot key and every modifier are up, or the limit has passed.
void waitForRelease(uint32_t hotKeyCode) {
    const auto deadline = std::chrono::steady_clock::now() + RELEASE_LIMIT;
    const auto anyDown = [hotKeyCode] {
        // A code of 0 leaves the hot key out of the test. The modifiers count because one still
        // held would combine with the injected keys, turning Enter into Ctrl+Enter.
        return (hotKeyCode != 0 && down(static_cast<int>(hotKeyCode))) || down(VK_SHIFT) || down(VK_CONTROL) ||
               down(VK_MENU) || down(VK_LWIN) || down(VK_RWIN);
    };
    while (anyDown() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
}

// With KEYEVENTF_UNICODE the UTF-16 unit travels in wScan and wVk must be 0, which the zeroed
// INPUT provides.
INPUT unicodeInput(char16_t unit, bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (release ? KEYEVENTF_KEYUP : 0u);
    return input;
}

INPUT keyInput(WORD code, bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(code, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0u;
    return input;
}

void send(std::vector<INPUT>& inputs) {
    const auto count = static_cast<UINT>(inputs.size());
    // SendInput returns how many events it inserted, so a smaller number means that some were
    // blocked. An empty batch is normal, since callers flush without looking.
    if (count > 0 && SendInput(count, inputs.data(), sizeof(INPUT)) != count) {
        throw std::runtime_error("SendInput was refused (error " + std::to_string(GetLastError()) + ").");
    }
    inputs.clear();
}

// The UTF-16 units of one character: one, or a surrogate pair.
std::u16string unitsOf(char32_t c) {
    if (c < 0x10000) {
        return std::u16string(1, static_cast<char16_t>(c));
    }
    // U+1F600 gives offset 0xF600: the upper ten bits, 0x3D, make 0xD83D and the lower ten, 0x200,
    // make 0xDE00.
    const char32_t offset = c - 0x10000;
    return {static_cast<char16_t>(0xD800 + (offset >> 10)), static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
}

bool isPress(TKeyStepKind kind) {
    return kind == TKeyStepKind::CharacterDown || kind == TKeyStepKind::EnterDown || kind == TKeyStepKind::TabDown;
}

} // namespace

void TWin32KeyInjector::SetHotKey(const THotKey& key) {
    FHotKeyCode = FunctionKeyCode(key);
}

void TWin32KeyInjector::SendKeys(const std::vector<TKeyStep>& plan) {
    // Read once, so that every wait in this plan watches the same key.
    const uint32_t hotKeyCode = FHotKeyCode;
    std::vector<INPUT> pending;
    for (const TKeyStep& step : plan) {
        if (isPress(step.kind)) {
            // Queued releases go out before the wait; otherwise the previous key would stay down
            // until the user lets go.
            send(pending);
            waitForRelease(hotKeyCode);
        }
        switch (step.kind) {
        case TKeyStepKind::Sleep:
            // Flushed first, so that the pause falls between the events before this step and those
            // after it.
            send(pending);
            std::this_thread::sleep_for(std::chrono::milliseconds(step.milliseconds));
            break;
        case TKeyStepKind::CharacterDown:
        case TKeyStepKind::CharacterUp:
            // Both halves of a surrogate pair join the same batch, so nothing is sent between
            // them.
            for (const char16_t unit : unitsOf(step.character)) {
                pending.push_back(unicodeInput(unit, step.kind == TKeyStepKind::CharacterUp));
            }
            break;
        case TKeyStepKind::EnterDown:
        case TKeyStepKind::EnterUp:
            pending.push_back(keyInput(VK_RETURN, step.kind == TKeyStepKind::EnterUp));
            break;
        case TKeyStepKind::TabDown:
        case TKeyStepKind::TabUp:
            pending.push_back(keyInput(VK_TAB, step.kind == TKeyStepKind::TabUp));
            break;
        }
    }
    // Releases at the end of the plan have no later press or pause to flush them.
    send(pending);
}

} // namespace pavonis::win32
