// TFrameStore: the latest camera frame, handed from a capture thread to the
// user-interface thread.
//
// The capture thread calls Put with each new frame; the window calls Latest
// to paint the preview and the scan cycle grabs a copy. Safe across threads.
#pragma once

#include "engine/common/bitmap.h"

#include <mutex>

namespace pavonis::win32 {

class TFrameStore {
public:
    void Put(TBitmap frame) {
        const std::lock_guard lock(FMutex);
        FFrame = std::move(frame);
    }

    // A copy of the latest frame; empty (0 x 0) before the first one.
    TBitmap Latest() const {
        const std::lock_guard lock(FMutex);
        return FFrame;
    }

    void Clear() { Put(TBitmap()); }

private:
    mutable std::mutex FMutex;
    TBitmap FFrame;
};

} // namespace pavonis::win32
