// TX11SoundPlayer: the success and error sounds of the desktop's sound theme.
//
// MB_OK plays the event "complete", MB_ICONERROR "dialog-error" through
// libcanberra; when that fails (no sound device, no theme) it rings the X
// bell instead. Playing does not block. An optional observer hears every
// request with its event id and whether the theme sound started.
#pragma once

#include "app/cycle/cycle_services.h"

#include <functional>
#include <string>

struct ca_context;
struct _XDisplay;

namespace pavonis::x11 {

class TX11SoundPlayer : public ISoundPlayer {
public:
    using TObserver = std::function<void(const std::string& eventId, bool played)>;

    explicit TX11SoundPlayer(TObserver observer = {});
    ~TX11SoundPlayer() override;
    TX11SoundPlayer(const TX11SoundPlayer&) = delete;
    TX11SoundPlayer& operator=(const TX11SoundPlayer&) = delete;

    void MessageBeep(TBeepType type) override;

    static const char* EventId(TBeepType type);

private:
    ca_context* FContext = nullptr;
    _XDisplay* FDisplay = nullptr;
    TObserver FObserver;
};

} // namespace pavonis::x11
