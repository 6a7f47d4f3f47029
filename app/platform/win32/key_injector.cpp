// TWin32KeyInjector: KEYEVENTF_UNICODE input through SendInput (see key_injector.h).
#include "app/platform/win32/key_injector.h"

#include <windows.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace pavonis::win32 {

namespace {

using namespace std::chrono_literals;

constexpr auto HOT_KEY_RELEASE_LIMIT = 2000ms;

void waitForHotKeyRelease() {
    const auto deadline = std::chrono::steady_clock::now() + HOT_KEY_RELEASE_LIMIT;
    while ((GetAsyncKeyState(VK_F10) & 0x8000) != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
}

INPUT unicodeInput(char16_t unit, bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (release ? KEYEVENTF_KEYUP : 0u);
    return input;
}

INPUT enterInput(bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_RETURN;
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0u;
    return input;
}

void send(std::vector<INPUT>& inputs) {
    const auto count = static_cast<UINT>(inputs.size());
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
    const char32_t offset = c - 0x10000;
    return {static_cast<char16_t>(0xD800 + (offset >> 10)), static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
}

} // namespace

void TWin32KeyInjector::SendKeys(const std::vector<TKeyStep>& plan) {
    waitForHotKeyRelease();
    std::vector<INPUT> pending;
    for (const TKeyStep& step : plan) {
        switch (step.kind) {
        case TKeyStepKind::Sleep:
            send(pending);
            std::this_thread::sleep_for(std::chrono::milliseconds(step.milliseconds));
            break;
        case TKeyStepKind::CharacterDown:
        case TKeyStepKind::CharacterUp:
            for (const char16_t unit : unitsOf(step.character)) {
                pending.push_back(unicodeInput(unit, step.kind == TKeyStepKind::CharacterUp));
            }
            break;
        case TKeyStepKind::EnterDown:
        case TKeyStepKind::EnterUp:
            pending.push_back(enterInput(step.kind == TKeyStepKind::EnterUp));
            break;
        }
    }
    send(pending);
}

} // namespace pavonis::win32
