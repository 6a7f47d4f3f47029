// TScanWorker: one scanner on one thread (see scan_worker.h).
#include "app/cycle/scan_worker.h"

#include <exception>
#include <stdexcept>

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

void TScanWorker::Submit(TBitmap frame) {
    {
        std::lock_guard lock(FLock);
        FPending = std::move(frame);
    }
    FWake.notify_all();
}

void TScanWorker::Rebuild(TScannerFactory factory) {
    std::lock_guard lock(FLock);
    FFactory = std::move(factory);
}

void TScanWorker::Run() {
    std::unique_ptr<IFrameScanner> scanner;
    for (;;) {
        TBitmap frame;
        TScannerFactory factory;
        {
            std::unique_lock lock(FLock);
            FWake.wait(lock, [this] { return FStopping || FPending.has_value(); });
            if (FStopping) {
                return;
            }
            frame = std::move(*FPending);
            FPending.reset();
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
        FOnAnswer(std::move(answer));
    }
}

} // namespace pavonis
