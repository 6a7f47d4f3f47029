// TX11KeyInjector: layout keys and remapped spare keycodes driven through XTest (see key_injector.h).
#include "app/platform/x11/key_injector.h"

#include "app/platform/x11/keysym_for_character.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

namespace pavonis::x11 {

namespace {

using namespace std::chrono_literals;

// A newly remapped keycode is read by the receiving client only when it processes the
// MappingNotify; pressing at once loses characters. Restoring too early has the same effect.
constexpr auto MAPPING_SETTLE = 50ms;
constexpr auto RESTORE_DELAY = 200ms;
constexpr auto HOT_KEY_RELEASE_LIMIT = 2000ms;

struct TKeyboard {
    std::map<KeySym, KeyCode> firstLevel; // keysym -> key of the current group, level 1
    std::vector<KeyCode> spare;           // keycodes without any symbol
};

// Sorts the keycodes in two: those with no symbol in any column are spare, the others offer the
// symbol they give unshifted in the given group.
TKeyboard readKeyboard(Display* display, int group) {
    TKeyboard keyboard;
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    int perCode = 0;
    KeySym* syms =
        XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    for (int code = minCode; code <= maxCode; ++code) {
        bool empty = true;
        for (int i = 0; i < perCode && syms != nullptr; ++i) {
            // The table has perCode symbols per keycode, starting at minCode: with minCode 8 and
            // perCode 7, the symbols of code 10 start at index 14.
            empty = empty && syms[(code - minCode) * perCode + i] == NoSymbol;
        }
        if (empty) {
            keyboard.spare.push_back(static_cast<KeyCode>(code));
            continue;
        }
        const KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), group, 0);
        if (sym != NoSymbol) {
            // emplace keeps the first entry, so a symbol found on two keys is typed with the lower
            // keycode.
            keyboard.firstLevel.emplace(sym, static_cast<KeyCode>(code));
        }
    }
    if (syms != nullptr) {
        XFree(syms);
    }
    return keyboard;
}

// Also called with NoSymbol, which empties the keycode again.
void mapKeycode(Display* display, KeyCode code, KeySym sym) {
    // Both levels carry the symbol: a single symbol would be read as a lower/upper case pair.
    KeySym pair[2] = {sym, sym};
    XChangeKeyboardMapping(display, code, 2, pair, 1);
}

// One stretch of the plan typed with one set of remapped keycodes.
struct TChunk {
    // Steps begin up to but not including end; each chunk begins where the one before it ends.
    size_t begin = 0;
    size_t end = 0;
    std::map<char32_t, KeyCode> remapped;
};

// Starts a new chunk when a character needs a spare keycode and all are in use. With two spare
// codes and the unmapped characters α, β, γ, the first chunk holds α and β, and the second begins
// at the press of γ. Breaks fall only before a CharacterDown, so the plan must release a character
// before pressing the next; otherwise its release would land in a chunk that does not know it.
std::vector<TChunk> splitIntoChunks(const std::vector<TKeyStep>& plan, const TKeyboard& keyboard) {
    std::vector<TChunk> chunks(1);
    for (size_t i = 0; i < plan.size(); ++i) {
        const TKeyStep& step = plan[i];
        if (step.kind == TKeyStepKind::CharacterDown &&
            !keyboard.firstLevel.contains(KeysymForCharacter(step.character)) &&
            !chunks.back().remapped.contains(step.character)) {
            if (keyboard.spare.empty()) {
                throw std::runtime_error("No spare keycode to type characters outside the keyboard layout.");
            }
            if (chunks.back().remapped.size() == keyboard.spare.size()) {
                chunks.back().end = i;
                chunks.push_back({i, i, {}});
            }
            TChunk& chunk = chunks.back();
            // The number of characters already remapped is the index of the next unused spare
            // code; the split above keeps it below spare.size().
            chunk.remapped.emplace(step.character, keyboard.spare[chunk.remapped.size()]);
        }
    }
    chunks.back().end = plan.size();
    return chunks;
}

} // namespace

TX11KeyInjector::TX11KeyInjector(uint8_t hotKeyCode) : FHotKeyCode(hotKeyCode) {
    FDisplay = XOpenDisplay(nullptr);
    if (FDisplay == nullptr) {
        throw std::runtime_error("Cannot open the X display for typing.");
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(FDisplay, &eventBase, &errorBase, &major, &minor)) {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here.
        XCloseDisplay(FDisplay);
        throw std::runtime_error("The X server has no XTEST extension: cannot type.");
    }
}

TX11KeyInjector::~TX11KeyInjector() {
    XCloseDisplay(FDisplay);
}

std::vector<uint8_t> TX11KeyInjector::WatchedKeys() {
    // The hot key and the keys of every modifier except Lock (Shift, Control, Mod1..Mod5).
    std::vector<uint8_t> watched;
    // Reads the atomic once, so the value tested is the value stored even if SetHotKeyCode runs in
    // between.
    if (const uint8_t hotKey = FHotKeyCode; hotKey != 0) {
        watched.push_back(hotKey);
    }
    if (XModifierKeymap* modifiers = XGetModifierMapping(FDisplay)) {
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < modifiers->max_keypermod && modifier != LockMapIndex; ++i) {
                const KeyCode code = modifiers->modifiermap[modifier * modifiers->max_keypermod + i];
                // Unused slots in the modifier map hold 0.
                if (code != 0) {
                    watched.push_back(code);
                }
            }
        }
        XFreeModifiermap(modifiers);
    }
    return watched;
}

// The server reports 256 keys as one bit each in 32 bytes: code 37 is bit 5 of byte 4.
bool TX11KeyInjector::AnyDown(const std::vector<uint8_t>& watched) {
    char keys[32] = {};
    XQueryKeymap(FDisplay, keys);
    bool down = false;
    for (const uint8_t code : watched) {
        down = down || (keys[code / 8] & (1 << (code % 8))) != 0;
    }
    return down;
}

// Gives up silently at the limit, and SendKeys then goes on with typing.
void TX11KeyInjector::WaitForRelease(const std::vector<uint8_t>& watched) {
    const auto deadline = std::chrono::steady_clock::now() + HOT_KEY_RELEASE_LIMIT;
    while (AnyDown(watched) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
}

// Polls until no watched key is down, then presses code. After the limit it presses anyway, so a
// stuck key slows the typing but cannot block it for good.
void TX11KeyInjector::PressWhenReleased(uint8_t code, const std::vector<uint8_t>& watched) {
    // The server is held while looking and pressing, so that a hot-key press of another client cannot
    // come in between.
    const auto deadline = std::chrono::steady_clock::now() + HOT_KEY_RELEASE_LIMIT;
    for (;;) {
        XGrabServer(FDisplay);
        const bool down = AnyDown(watched);
        if (!down || std::chrono::steady_clock::now() >= deadline) {
            XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
            XUngrabServer(FDisplay);
            // Xlib buffers requests: without the flush the ungrab could stay unsent and the server
            // remain held for all other clients.
            XFlush(FDisplay);
            return;
        }
        // The server is let go between two looks, so that other clients keep working during the
        // wait.
        XUngrabServer(FDisplay);
        XFlush(FDisplay);
        std::this_thread::sleep_for(10ms);
    }
}

// Everything that can reject the plan comes before the wait, the CapsLock change and the first
// remapping, so a throw from splitIntoChunks leaves the keyboard as it was.
void TX11KeyInjector::SendKeys(const std::vector<TKeyStep>& plan) {
    XkbStateRec state{};
    XkbGetState(FDisplay, XkbUseCoreKbd, &state);
    const TKeyboard keyboard = readKeyboard(FDisplay, state.group);
    const std::vector<TChunk> chunks = splitIntoChunks(plan, keyboard);
    const KeyCode enter = XKeysymToKeycode(FDisplay, XK_Return);
    const KeyCode tab = XKeysymToKeycode(FDisplay, XK_Tab);

    // Collected once per call: a hot key set while typing is watched from the next SendKeys on.
    const std::vector<uint8_t> watched = WatchedKeys();
    WaitForRelease(watched);
    const bool capsLocked = (state.locked_mods & LockMask) != 0;
    if (capsLocked) {
        // Clears only the Lock bit. With it set, the key for "a" would type "A", since keys are
        // chosen by their unshifted symbol.
        XkbLockModifiers(FDisplay, XkbUseCoreKbd, LockMask, 0);
    }

    for (const TChunk& chunk : chunks) {
        for (const auto& [character, code] : chunk.remapped) {
            mapKeycode(FDisplay, code, KeysymForCharacter(character));
        }
        // Waits until the server has handled the remapping, so that the settling time counts from
        // then.
        XSync(FDisplay, False);
        if (!chunk.remapped.empty()) {
            std::this_thread::sleep_for(MAPPING_SETTLE);
        }
        for (size_t i = chunk.begin; i < chunk.end; ++i) {
            const TKeyStep& step = plan[i];
            KeyCode code = 0;
            switch (step.kind) {
            case TKeyStepKind::Sleep:
                // Sends the key releases still in the buffer, which would otherwise reach the
                // window only after the pause.
                XFlush(FDisplay);
                std::this_thread::sleep_for(std::chrono::milliseconds(step.milliseconds));
                // Continues the loop over the steps: a pause has no key to press or release.
                continue;
            case TKeyStepKind::EnterDown:
            case TKeyStepKind::EnterUp:
                code = enter;
                break;
            case TKeyStepKind::TabDown:
            case TKeyStepKind::TabUp:
                code = tab;
                break;
            case TKeyStepKind::CharacterDown:
            case TKeyStepKind::CharacterUp: {
                const auto remapped = chunk.remapped.find(step.character);
                // The remapped codes are searched first; a character not among them was found on
                // the layout when the plan was split.
                code = remapped != chunk.remapped.end()
                           ? remapped->second
                           : keyboard.firstLevel.at(KeysymForCharacter(step.character));
                break;
            }
            }
            const bool press = step.kind == TKeyStepKind::CharacterDown ||
                               step.kind == TKeyStepKind::EnterDown || step.kind == TKeyStepKind::TabDown;
            if (press) {
                // The hot key pressed again while typing would route this key to our own window.
                PressWhenReleased(code, watched);
            } else {
                // A release needs no check of the watched keys. It goes out with the next flush or
                // the next request that waits for a reply.
                XTestFakeKeyEvent(FDisplay, code, False, CurrentTime);
            }
        }
        // All key events must have reached the server before the delay starts, and the receiving
        // window needs that delay to look up the symbols before they vanish.
        XSync(FDisplay, False);
        if (!chunk.remapped.empty()) {
            std::this_thread::sleep_for(RESTORE_DELAY);
            for (const auto& [character, code] : chunk.remapped) {
                // Makes the keycodes spare again, both for the next chunk and for readKeyboard in
                // a later call.
                mapKeycode(FDisplay, code, NoSymbol);
            }
            XSync(FDisplay, False);
        }
    }

    if (capsLocked) {
        // Sets the Lock bit again; the sync makes sure this is done before SendKeys returns.
        XkbLockModifiers(FDisplay, XkbUseCoreKbd, LockMask, LockMask);
        XSync(FDisplay, False);
    }
}

} // namespace pavonis::x11
