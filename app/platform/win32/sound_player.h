// TWin32SoundPlayer: the system sounds through MessageBeep (MB_OK for a
// success, MB_ICONERROR for a failure). Each request is also handed to an
// optional observer, which the window uses to publish what it played.
#pragma once

#include "app/cycle/cycle_services.h"

#include <functional>
#include <utility>

namespace pavonis::win32 {

class TWin32SoundPlayer : public ISoundPlayer {
public:
    using TObserver = std::function<void(TBeepType type)>;

    explicit TWin32SoundPlayer(TObserver observer = {}) : FObserver(std::move(observer)) {}
    void MessageBeep(TBeepType type) override;

private:
    TObserver FObserver;
};

} // namespace pavonis::win32
