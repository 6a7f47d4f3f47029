// TKeyTypist: a queue of keystroke plans and the thread that types them (see key_typist.h).
#include "app/cycle/key_typist.h"

#include <exception>

namespace pavonis {

// Runs one thread that takes plans from the front of FQueue and passes them to the injector, while
// SendKeys just appends and wakes it. FLock guards the queue and both flags but is released during
// typing, so a long plan does not hold up SendKeys or Idle.
TKeyTypist::TKeyTypist(IKeyInjector& injector, TErrorHandler onError)
    : FInjector(injector), FOnError(std::move(onError)), FThread([this] { Run(); }) {}

TKeyTypist::~TKeyTypist() {
    {
        std::lock_guard lock(FLock);
        // Set under the lock so that the thread cannot miss it between testing the condition and
        // going to sleep.
        FStopping = true;
        FQueue.clear();
    }
    FWake.notify_all();
    FThread.join();
}

void TKeyTypist::SendKeys(const std::vector<TKeyStep>& plan) {
    {
        std::lock_guard lock(FLock);
        FQueue.push_back(plan);
    }
    FWake.notify_all();
}

bool TKeyTypist::Idle() const {
    std::lock_guard lock(FLock);
    return FQueue.empty() && !FTyping;
}

void TKeyTypist::Run() {
    for (;;) {
        std::vector<TKeyStep> plan;
        {
            std::unique_lock lock(FLock);
            FTyping = false;
            FWake.wait(lock, [this] { return FStopping || !FQueue.empty(); });
            if (FStopping) {
                return;
            }
            plan = std::move(FQueue.front());
            FQueue.pop_front();
            // Set in the same locked section as the pop; otherwise Idle could report true with a
            // plan in hand.
            FTyping = true;
        }
        // An exception leaving the thread's function would terminate the program.
        try {
            FInjector.SendKeys(plan);
        } catch (const std::exception& error) {
            if (FOnError) {
                FOnError(error.what());
            }
        } catch (...) {
            if (FOnError) {
                FOnError("Unknown error while typing.");
            }
        }
    }
}

} // namespace pavonis
