// TKeyTypist: typing on a thread of its own, so the window never waits for it.
//
// SendKeys queues the plan and returns at once; the typist thread hands the
// plans, in the order queued, to the platform's injector, whose SendKeys
// blocks until the last key is up (paced by its sleeps). The injector is used
// on the typist thread only. An error the injector raises goes to the error
// handler (on the typist thread; the platform posts it to the user-interface
// thread) and typing goes on with the next plan. The destructor lets the plan
// being typed finish, drops the plans still queued and joins the thread.
#pragma once

#include "app/cycle/cycle_services.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pavonis {

class TKeyTypist : public IKeyInjector {
public:
    using TErrorHandler = std::function<void(const std::string& message)>;

    // The injector must outlive the typist.
    TKeyTypist(IKeyInjector& injector, TErrorHandler onError);
    ~TKeyTypist() override;
    TKeyTypist(const TKeyTypist&) = delete;
    TKeyTypist& operator=(const TKeyTypist&) = delete;

    void SendKeys(const std::vector<TKeyStep>& plan) override;

    // True when nothing is queued or being typed.
    bool Idle() const;

private:
    void Run();

    IKeyInjector& FInjector;
    TErrorHandler FOnError;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::vector<TKeyStep>> FQueue;
    bool FTyping = false;
    bool FStopping = false;
    std::thread FThread; // last: starts after everything above exists
};

} // namespace pavonis
