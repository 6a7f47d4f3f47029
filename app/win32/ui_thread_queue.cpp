// TUiThreadQueue: calls from other threads run on the window's thread (see ui_thread_queue.h).
#include "app/win32/ui_thread_queue.h"

namespace pavonis::win32 {

void TUiThreadQueue::Post(std::function<void()> call) {
    {
        const std::lock_guard lock(FLock);
        if (FClosed) {
            return;
        }
        FCalls.push_back(std::move(call));
    }
    PostMessageW(FWindow, FMessage, 0, 0);
}

// Drains the queue, so a later message may find nothing left. Each call is moved out and run with
// the lock released, so it may itself use Post or Close without deadlock; FClosed is checked again
// before the next one.
void TUiThreadQueue::RunPending() {
    for (;;) {
        std::function<void()> call;
        {
            const std::lock_guard lock(FLock);
            if (FClosed || FCalls.empty()) {
                return;
            }
            call = std::move(FCalls.front());
            FCalls.pop_front();
        }
        call();
    }
}

void TUiThreadQueue::Close() {
    const std::lock_guard lock(FLock);
    FClosed = true;
    FCalls.clear();
}

} // namespace pavonis::win32
