// TWin32SoundPlayer: MessageBeep (see sound_player.h).
#include "app/platform/win32/sound_player.h"

#include <windows.h>

namespace pavonis::win32 {

void TWin32SoundPlayer::MessageBeep(TBeepType type) {
    ::MessageBeep(static_cast<UINT>(type));
    if (FObserver) {
        FObserver(type);
    }
}

} // namespace pavonis::win32
