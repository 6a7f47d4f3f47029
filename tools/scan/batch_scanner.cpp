// Multi-threaded batch scanning with in-order reporting.
#include "tools/scan/batch_scanner.h"

#include "tools/scan/image_loader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace pavonis::scan {

// Builds a new manager on each call and passes ownership to the caller. scanFiles calls it inside
// each worker, so no two threads share a manager or its hints.
std::unique_ptr<TScanManager> makeScanManager(const TScanOptions& options) {
    auto hints = std::make_unique<TDecodeHints>(hintsFor(options));
    const TBarcodeFormat format = options.formats.empty() ? TBarcodeFormat::CODABAR : TBarcodeFormat::NONE;
    auto manager = std::make_unique<TScanManager>(format, std::move(hints));
    manager->setFirstPassOnly(options.firstPassOnly);
    // An empty list skips the call, leaving the manager with the attempts it was constructed with.
    if (!options.attempts.empty()) {
        manager->setAttempts(options.attempts);
    }
    return manager;
}

namespace {

// Loads and scans one file; exceptions pass through.
void loadAndScan(TScanManager& manager, const TScanOptions& options, TFileOutcome& outcome) {
    auto loaded = loadImage(outcome.file, options.maxPixels);
    if (auto* error = std::get_if<TLoadError>(&loaded)) {
        outcome.error = error->reason;
        return;
    }
    const TBitmap& frame = std::get<TBitmap>(loaded);

    // Starts at infinity so that the first measured round always replaces it.
    double fastest = std::numeric_limits<double>::infinity();
    std::vector<std::unique_ptr<TReadResult>> all;
    outcome.all = options.all;
    try {
        // A repeat of 0 or less still gives one round; without it nothing would be scanned and the
        // time would stay infinite. Each round overwrites the previous result, so rounds of 9, 7
        // and 8 ms report 7 ms together with the third round's result.
        for (int32_t attempt = 0; attempt < std::max(options.repeat, 1); ++attempt) {
            const auto start = std::chrono::steady_clock::now();
            if (options.all) {
                all = manager.ScanAll(frame);
            } else {
                outcome.result = manager.Scan(frame);
            }
            const auto stop = std::chrono::steady_clock::now();
            fastest = std::min(fastest, std::chrono::duration<double, std::milli>(stop - start).count());
        }
        // With options.all set, outcome.result is still empty here, so no attempt name is recorded
        // in that mode.
        if (outcome.result && manager.lastAttempt() != "first-pass") {
            outcome.attempt = manager.lastAttempt();
        }
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so it has to be caught first; rethrowing lets
        // scanFile report it as running out of memory.
        throw;
    } catch (const std::exception& exception) {
        // An earlier round may already have stored a result; an error outcome must not carry one.
        outcome.result.reset();
        outcome.error = std::string("scan failed: ") + exception.what();
        return;
    }
    outcome.ms = fastest;

    // The engine falls back to every reader when no requested format has one
    // (CODABAR, for instance); a format nobody asked for is not reported.
    const auto unasked = [&](const std::unique_ptr<TReadResult>& result) {
        return !options.formats.empty() && std::find(options.formats.begin(), options.formats.end(),
                                                     result->BarcodeFormat()) == options.formats.end();
    };
    if (outcome.result && unasked(outcome.result)) {
        outcome.result.reset();
    }
    std::erase_if(all, unasked);
    // The first result that survives the filter becomes the main one and the rest follow in engine
    // order: of A, B and C with A unasked, B is the result and C the only other. After a single
    // scan the list is empty and the loop does nothing.
    for (auto& result : all) {
        if (!outcome.result) {
            outcome.result = std::move(result);
        } else {
            outcome.otherResults.push_back(std::move(result));
        }
    }
}

} // namespace

TFileOutcome scanFile(TScanManager& manager, const TScanOptions& options, const std::string& file) {
    TFileOutcome outcome;
    outcome.file = file;
    try {
        loadAndScan(manager, options, outcome);
    } catch (const std::bad_alloc&) {
        // The frame (or the engine's buffers for it) did not fit in memory:
        // this file's error; the frame is gone, the next file starts afresh.
        outcome.result.reset();
        outcome.error = "out of memory";
    }
    return outcome;
}

TBatchSummary scanFiles(const TScanOptions& options, const std::function<void(const TFileOutcome&)>& report,
                        const std::function<void(int32_t, int32_t)>& progress) {
    const auto total = static_cast<int32_t>(options.files.size());
    int32_t jobs =
        options.jobs > 0 ? options.jobs : static_cast<int32_t>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, which the lower bound turns into 1. The inner max keeps
    // the upper bound from dropping below the lower one when there are no files.
    jobs = std::clamp(jobs, 1, std::max(total, 1));

    // One slot per input file, empty until its worker fills it. The vector never changes size, and
    // slots are touched only under the mutex.
    std::vector<std::optional<TFileOutcome>> outcomes(options.files.size());
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<size_t> nextFile{0};

    auto worker = [&]() {
        const auto manager = makeScanManager(options);
        // The atomic increment gives each index to exactly one worker; a worker stops once it
        // draws an index past the end.
        for (size_t index = nextFile++; index < options.files.size(); index = nextFile++) {
            TFileOutcome outcome = scanFile(*manager, options, options.files[index]);
            {
                const std::lock_guard lock(mutex);
                outcomes[index] = std::move(outcome);
            }
            ready.notify_one();
        }
    };
    // Declared after the state the workers reference, so it is destroyed first: the jthread
    // destructors join before the slots, mutex and counter go away, even when report throws.
    std::vector<std::jthread> threads;
    threads.reserve(static_cast<size_t>(jobs));
    for (int32_t i = 0; i < jobs; ++i) {
        threads.emplace_back(worker);
    }

    TBatchSummary summary;
    for (size_t index = 0; index < outcomes.size(); ++index) {
        TFileOutcome outcome;
        {
            std::unique_lock lock(mutex);
            // Waits for this particular slot, so a later file that finishes early stays stored
            // until its turn, and a wake-up for another file just resumes the wait.
            ready.wait(lock, [&] { return outcomes[index].has_value(); });
            outcome = std::move(*outcomes[index]);
            outcomes[index].reset();
        }
        if (outcome.error) {
            ++summary.errors;
        } else if (outcome.result) {
            ++summary.found;
        } else {
            ++summary.notFound;
        }
        // Called without the lock, so a slow report does not keep workers from storing their
        // outcomes.
        report(outcome);
        progress(static_cast<int32_t>(index) + 1, total);
    }
    return summary;
}

} // namespace pavonis::scan
