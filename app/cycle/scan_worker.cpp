// TScanWorker: one scanner on one thread (see scan_worker.h).
#include "app/cycle/scan_worker.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace pavonis {

TScanWorker::TScanWorker(TScannerFactory factory, TAnswerHandler onAnswer)
    : FOnAnswer(std::move(onAnswer)), FFactory(std::move(factory)), FThread([this] { Run(); }) {}

TScanWorker::~TScanWorker() {
    {
        std::lock_guard lock(FLock);
        FStopping = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TScanWorker::Submit(TCameraFrame& frame) {
    {
        std::lock_guard lock(FLock);
        std::swap(FPending, frame); // a frame still waiting is dropped and comes back
        if (!FHasPending) {
            std::swap(FSpare, frame);
        }
        FHasPending = true;
        frame.Clear();
    }
    FWake.notify_all();
}

void TScanWorker::Rebuild(TScannerFactory factory) {
    std::lock_guard lock(FLock);
    FFactory = std::move(factory);
}

void TScanWorker::Run() {
    std::unique_ptr<IFrameScanner> scanner;
    TCameraFrame frame;
    for (;;) {
        TScannerFactory factory;
        {
            std::unique_lock lock(FLock);
            FWake.wait(lock, [this] { return FStopping || FHasPending; });
            if (FStopping) {
                return;
            }
            std::swap(frame, FPending);
            FHasPending = false;
            factory = std::move(FFactory);
            FFactory = nullptr;
        }
        TScanAnswer answer;
        try {
            if (factory) {
                scanner.reset(); // the old scanner goes before the new one is made
                scanner = factory();
            }
            if (!scanner) {
                throw std::runtime_error("no scanner");
            }
            answer.text = scanner->Scan(frame);
        } catch (const std::exception& error) {
            answer.error = error.what();
        } catch (...) {
            answer.error = "Unknown error while scanning a frame.";
        }
        {
            // The frame just scanned goes back for the next grab before its answer can lead to one.
            std::lock_guard lock(FLock);
            std::swap(FSpare, frame);
        }
        FOnAnswer(std::move(answer));
    }
}

} // namespace pavonis
