// TX11HotKey: the global hot-key grab through xcb (see hot_key.h).
#include "app/platform/x11/hot_key.h"

#include "app/platform/x11/hot_key_modifiers.h"

#include <X11/keysym.h>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb_keysyms.h>

namespace pavonis::x11 {

namespace {

// Replies and keycode lists from xcb are allocated with malloc, so they must be released with
// free, not delete.
template <typename T>
struct TFreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using TReply = std::unique_ptr<T, TFreeDeleter<T>>;

// The modifier bit that NumLock sets on this server (it differs between keymaps).
uint16_t findNumLockMask(xcb_connection_t* connection, xcb_key_symbols_t* symbols) {
    std::unique_ptr<xcb_keycode_t, TFreeDeleter<xcb_keycode_t>> numLockCodes(
        xcb_key_symbols_get_keycode(symbols, XK_Num_Lock));
    if (!numLockCodes) {
        return 0;
    }
    TReply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!map) {
        return 0;
    }
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int32_t perModifier = map->keycodes_per_modifier;
    // The mapping is eight rows of perModifier codes, and the row number is the bit number:
    // NumLock found in row 4 gives 1 << 4 = 16, which is Mod2.
    for (int32_t modifier = 0; modifier < 8; ++modifier) {
        for (int32_t i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            // Code 0 marks an unused slot in a row; the list of NumLock codes ends with
            // XCB_NO_SYMBOL.
            for (const xcb_keycode_t* n = numLockCodes.get(); code != 0 && *n != XCB_NO_SYMBOL; ++n) {
                if (*n == code) {
                    return static_cast<uint16_t>(1u << modifier);
                }
            }
        }
    }
    return 0;
}

// Ctrl (4) with NumLock on 16 gives 4, 6, 20 and 22; without a NumLock bit only the first two
// remain. Grabbing and ungrabbing both take their masks from here, so each grab has its matching
// release.
std::vector<uint16_t> lockVariants(uint16_t modifiers, uint16_t numLockMask) {
    std::vector<uint16_t> masks = {modifiers, static_cast<uint16_t>(modifiers | XCB_MOD_MASK_LOCK)};
    if (numLockMask != 0) {
        masks.push_back(static_cast<uint16_t>(modifiers | numLockMask));
        masks.push_back(static_cast<uint16_t>(modifiers | numLockMask | XCB_MOD_MASK_LOCK));
    }
    return masks;
}

// The key code of function key F1..F12 on this keyboard, 0 when there is none.
xcb_keycode_t functionKeyCode(xcb_connection_t* connection, int32_t number) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (symbols == nullptr) {
        return 0;
    }
    // The function keysyms are consecutive, so number 10 gives XK_F1 + 9 = XK_F10. When several
    // keys carry the symbol, the first code is used.
    std::unique_ptr<xcb_keycode_t, TFreeDeleter<xcb_keycode_t>> codes(
        xcb_key_symbols_get_keycode(symbols, static_cast<xcb_keysym_t>(XK_F1 + number - 1)));
    xcb_key_symbols_free(symbols);
    return codes ? *codes : 0;
}

} // namespace

// The NumLock bit is looked up once, here. If it cannot be found it stays 0, and only the CapsLock
// variant is grabbed besides the plain one.
TX11HotKey::TX11HotKey(xcb_connection_t* connection, xcb_window_t root)
    : FConnection(connection), FRoot(root) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (symbols != nullptr) {
        FNumLockMask = findNumLockMask(connection, symbols);
        xcb_key_symbols_free(symbols);
    }
}

// Sends requests on FConnection, so the connection must outlive this object.
TX11HotKey::~TX11HotKey() {
    Ungrab();
}

uint32_t TX11HotKey::AddAtom(const std::u16string& name) {
    std::string ascii;
    for (const char16_t c : name) {
        ascii.push_back(static_cast<char>(c & 0x7F));
    }
    // The 0 asks the server to create the atom if it does not exist. Without a reply the result is
    // 0, the value that FRegisteredID uses for "nothing registered".
    TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        FConnection, xcb_intern_atom(FConnection, 0, static_cast<uint16_t>(ascii.size()), ascii.c_str()),
        nullptr));
    return reply ? reply->atom : 0;
}

void TX11HotKey::DeleteAtom(uint32_t /*atom*/) {}

// Ungrab comes first because it needs the old key code and modifiers, which the next lines
// overwrite. An earlier hot key is therefore gone even when the new one is refused.
THotKeyRegistration TX11HotKey::RegisterHotKey(uint32_t id, const THotKey& key) {
    Ungrab();
    FKeyCode = functionKeyCode(FConnection, key.functionKey);
    FModifiers = ModifierMask(key);
    if (FKeyCode == 0) {
        return THotKeyRegistration::NoSuchKey;
    }
    for (const uint16_t mask : lockVariants(FModifiers, FNumLockMask)) {
        // The checked request and xcb_request_check wait for the server's answer, so a refusal is
        // known here and does not turn up later as an event.
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(FConnection, 1, FRoot, mask, FKeyCode,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        TReply<xcb_generic_error_t> error(xcb_request_check(FConnection, cookie));
        if (error) {
            // Release the variants taken so far: a partial grab would be worse than none.
            FRegisteredID = id;
            // Ungrab does nothing while FRegisteredID is 0, hence the assignment just before it.
            // It also names variants not yet grabbed, which has no effect.
            Ungrab();
            FKeyCode = 0;
            return THotKeyRegistration::Taken;
        }
    }
    FRegisteredID = id;
    return THotKeyRegistration::Registered;
}

// An identifier other than the current one is ignored, so a late call cannot drop a newer
// registration.
void TX11HotKey::UnregisterHotKey(uint32_t id) {
    if (id == FRegisteredID) {
        Ungrab();
    }
}

// Rebuilds the masks from FModifiers and FNumLockMask, so these and FKeyCode must still hold the
// values used for the grab.
void TX11HotKey::Ungrab() {
    if (FRegisteredID == 0) {
        return;
    }
    for (const uint16_t mask : lockVariants(FModifiers, FNumLockMask)) {
        xcb_ungrab_key(FConnection, FKeyCode, FRoot, mask);
    }
    xcb_flush(FConnection);
    FRegisteredID = 0;
}

std::optional<uint32_t> TX11HotKey::HotKeyPressed(const xcb_generic_event_t* event) const {
    // The top bit of response_type only marks events sent by another client, so it is masked off
    // before comparing.
    if (FRegisteredID == 0 || (event->response_type & 0x7F) != XCB_KEY_PRESS) {
        return std::nullopt;
    }
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // For plain F10 with NumLock on 16, state 16 leaves 0 and matches; Shift adds 1, state 17
    // leaves 1 and does not.
    if (press->detail != FKeyCode || press->root != FRoot ||
        !ModifiersMatch(press->state, FModifiers, FNumLockMask)) {
        return std::nullopt;
    }
    return FRegisteredID;
}

} // namespace pavonis::x11
