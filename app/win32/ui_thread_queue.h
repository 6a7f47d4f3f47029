// TUiThreadQueue: hands work from other threads (the scan worker, the typing
// thread) to the window's user-interface thread.
//
// Post stores the call and posts a message to the window; the window calls
// RunPending when that message arrives, and the calls run there, in the order
// posted. After Close nothing posted runs any more (calls still waiting are
// dropped), so the window closes it before it takes apart what those calls
// use. Post may be called from any thread.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace pavonis::win32 {

class TUiThreadQueue {
public:
    TUiThreadQueue(HWND window, UINT message) : FWindow(window), FMessage(message) {}

    void Post(std::function<void()> call);
    // On the user-interface thread, when the message arrives.
    void RunPending();
    void Close();

private:
    HWND FWindow;
    UINT FMessage;
    std::mutex FLock;
    std::deque<std::function<void()>> FCalls;
    bool FClosed = false;
};

} // namespace pavonis::win32
