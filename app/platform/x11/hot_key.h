// TX11HotKey: the hot key (F10 unless chosen otherwise) grabbed globally on the
// root window of an xcb connection.
//
// The identifier is the X atom interned from the given name (the same name
// gives the same atom for the life of the server, so deleting is a no-op).
// The key is grabbed with exactly its modifiers and with the CapsLock/NumLock
// variants of them, so lock keys do not hide it. A grab refused by the server
// (BadAccess: another client holds the key) gives Taken; a keyboard without
// the function key gives NoSuchKey. The owner feeds every xcb event to
// HotKeyPressed, which tells whether it is a press of our key: other
// modifiers held (Shift+F10 while our own window has the focus) do not count.
#pragma once

#include "app/cycle/cycle_services.h"
#include "app/cycle/settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <xcb/xcb.h>

namespace pavonis::x11 {

class TX11HotKey : public IHotKeyService {
public:
    TX11HotKey(xcb_connection_t* connection, xcb_window_t root);
    ~TX11HotKey() override;
    TX11HotKey(const TX11HotKey&) = delete;
    TX11HotKey& operator=(const TX11HotKey&) = delete;

    uint32_t AddAtom(const std::u16string& name) override;
    void DeleteAtom(uint32_t atom) override;
    THotKeyRegistration RegisterHotKey(uint32_t id, const THotKey& key) override;
    void UnregisterHotKey(uint32_t id) override;

    // The registered identifier when the event is a press of the grabbed F10.
    std::optional<uint32_t> HotKeyPressed(const xcb_generic_event_t* event) const;

    // The key code of the registered key (0 when none is registered).
    xcb_keycode_t HotKeyCode() const { return FKeyCode; }

private:
    void Ungrab();

    xcb_connection_t* FConnection;
    xcb_window_t FRoot;
    xcb_keycode_t FKeyCode = 0;
    uint16_t FModifiers = 0;
    uint16_t FNumLockMask = 0;
    uint32_t FRegisteredID = 0;
};

} // namespace pavonis::x11
