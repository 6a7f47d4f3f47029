// Publishes a text as a UTF-8 property of an X window.
//
// The window uses it to expose its log pane and its sound requests to
// automation tools (xprop, the end-to-end test) without reading pixels.
#pragma once

#include <string>
#include <xcb/xcb.h>

namespace pavonis::x11 {

void PublishWindowText(xcb_connection_t* connection, xcb_window_t window, const std::string& name,
                       const std::string& utf8);

} // namespace pavonis::x11
