// TX11SoundPlayer: libcanberra event sounds with the X bell as fallback (see sound_player.h).
#include "app/platform/x11/sound_player.h"

#include <X11/Xlib.h>
#include <canberra.h>

namespace pavonis::x11 {

// Neither failure throws: the member concerned stays null, and the other methods test it before
// use.
TX11SoundPlayer::TX11SoundPlayer(TObserver observer) : FObserver(std::move(observer)) {
    if (ca_context_create(&FContext) != CA_SUCCESS) {
        FContext = nullptr;
    } else {
        ca_context_change_props(FContext, CA_PROP_APPLICATION_NAME, "Pavonis", nullptr);
    }
    FDisplay = XOpenDisplay(nullptr);
}

TX11SoundPlayer::~TX11SoundPlayer() {
    if (FContext != nullptr) {
        ca_context_destroy(FContext);
    }
    if (FDisplay != nullptr) {
        XCloseDisplay(FDisplay);
    }
}

// Any type other than MB_ICONERROR gets the success sound.
const char* TX11SoundPlayer::EventId(TBeepType type) {
    return type == TBeepType::MB_ICONERROR ? "dialog-error" : "complete";
}

void TX11SoundPlayer::MessageBeep(TBeepType type) {
    const char* eventId = EventId(type);
    const bool played =
        FContext != nullptr && ca_context_play(FContext, 0, CA_PROP_EVENT_ID, eventId, nullptr) == CA_SUCCESS;
    // The bell rings only when the theme sound did not start, and must be flushed to leave Xlib's
    // buffer.
    if (!played && FDisplay != nullptr) {
        XBell(FDisplay, 0);
        XFlush(FDisplay);
    }
    // Called last, with played false both when the bell rang and when nothing could sound.
    if (FObserver) {
        FObserver(eventId, played);
    }
}

} // namespace pavonis::x11
