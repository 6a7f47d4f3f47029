// PublishWindowText: one ChangeProperty request of type UTF8_STRING (see window_properties.h).
#include "app/platform/x11/window_properties.h"

#include <cstdlib>

namespace pavonis::x11 {

namespace {

// Waits for the server's reply. The 0 lets the server create an unknown name, so XCB_ATOM_NONE
// here means that the request failed.
xcb_atom_t internAtom(xcb_connection_t* connection, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

// If either atom cannot be had, the property keeps its former text and the caller is not told.
void PublishWindowText(xcb_connection_t* connection, xcb_window_t window, const std::string& name,
                       const std::string& utf8) {
    const xcb_atom_t property = internAtom(connection, name);
    const xcb_atom_t type = internAtom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE) {
        return;
    }
    // Format 8 makes the length a count of bytes, not characters: "é" counts as 2. Replace mode
    // drops the earlier text.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        static_cast<uint32_t>(utf8.size()), utf8.data());
    xcb_flush(connection);
}

} // namespace pavonis::x11
