// TScanWorker: the window's scans on a thread of their own.
//
// The thread owns the one scanner: it is made there by the factory, used
// only there, and made again by a new factory (new symbologies) before the
// next frame. Submit hands a frame over and returns at once; when a frame is
// still waiting, the newer one replaces it (the older comes back to the
// caller). In exchange the caller gets the frame scanned last, so that two or
// three frames' buffers go round between grab and scan. Each answer (text, nothing, or the
// message of an error the scanner raised) goes to the answer handler, which
// runs on the worker thread: the platform posts it on to the user-interface
// thread (TScanCycle::ScanFinished). The destructor waits for the scan under
// way, drops a waiting frame and joins the thread.
//
//   TScanWorker worker([] { return std::make_unique<TEngineScanner>(); },
//                      [&](TScanAnswer answer) { postToUiThread(std::move(answer)); });
//   worker.Submit(frame);   // frame now holds a spent frame to grab into
#pragma once

#include "app/cycle/cycle_services.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace pavonis {

class TScanWorker : public IScanWorker {
public:
    using TScannerFactory = std::function<std::unique_ptr<IFrameScanner>()>;
    using TAnswerHandler = std::function<void(TScanAnswer answer)>;

    TScanWorker(TScannerFactory factory, TAnswerHandler onAnswer);
    ~TScanWorker() override;
    TScanWorker(const TScanWorker&) = delete;
    TScanWorker& operator=(const TScanWorker&) = delete;

    void Submit(TCameraFrame& frame) override;
    // Frames handed over from now on are scanned by a scanner from this factory.
    void Rebuild(TScannerFactory factory);

private:
    void Run();

    TAnswerHandler FOnAnswer;
    std::mutex FLock;
    std::condition_variable FWake;
    TScannerFactory FFactory; // a factory not used yet, under FLock
    TCameraFrame FPending;
    bool FHasPending = false;
    TCameraFrame FSpare; // the frame scanned last, handed back by the next Submit
    bool FStopping = false;
    std::thread FThread; // last: starts after everything above exists
};

} // namespace pavonis
