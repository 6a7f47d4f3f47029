// pavonis-scan: decodes the barcodes in image files with the recognition
// engine. See scan_options.cpp for the options and scan_output.h for the
// output forms.
#include "tools/scan/batch_scanner.h"
#include "tools/scan/debug_image.h"
#include "tools/scan/image_loader.h"
#include "tools/scan/platform_io.h"
#include "tools/scan/scan_options.h"
#include "tools/scan/scan_output.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Batches at least this long show a progress line on a terminal.
constexpr int32_t LONG_BATCH = 20;

// Keeps one line on standard error up to date, at most ten times a second,
// and clears it before anything else is written there.
class TProgressLine {
public:
    // When disabled, update returns before setting FShown, so clear writes nothing either and
    // callers can use both without testing for a terminal. No lock guards the fields, so calls
    // must not overlap.
    explicit TProgressLine(bool enabled) : FEnabled(enabled) {}

    void update(int32_t done, int32_t total) {
        if (!FEnabled) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        // The last update (done equal to total) skips the time limit, so the final count is shown.
        // With updates at 0, 40 and 120 ms, the one at 40 ms is dropped.
        if (done < total && now - FLastShown < std::chrono::milliseconds(100)) {
            return;
        }
        FLastShown = now;
        std::fprintf(stderr, "\r%d/%d images", done, total);
        std::fflush(stderr);
        FShown = true;
    }

    void clear() {
        if (FShown) {
            // Returns to the first column and erases to the end of the line. Resetting FShown
            // makes a second clear write nothing until the next update.
            std::fputs("\r\033[K", stderr);
            FShown = false;
        }
    }

private:
    bool FEnabled;
    bool FShown = false;
    std::chrono::steady_clock::time_point FLastShown{};
};

} // namespace

int main(int argc, char** argv) {
    using namespace pavonis::scan;
    using pavonis::TScanTrace;

    // Must come before the first output, because the help and version texts go to standard output
    // too.
    useBinaryStandardOutput();
    const std::vector<std::string> argumentTexts = commandLineArguments(argc, argv);
    // These views point into argumentTexts, which therefore has to stay alive and unchanged while
    // they are parsed.
    const std::vector<std::string_view> arguments(argumentTexts.begin(), argumentTexts.end());
    auto parsed = parseScanArguments(arguments);
    if (const auto* error = std::get_if<TUsageError>(&parsed)) {
        std::cerr << "pavonis-scan: " << error->message << "\n"
                  << "Try 'pavonis-scan --help'.\n";
        return 2;
    }
    const auto& options = std::get<TScanOptions>(parsed);
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.version) {
        std::cout << versionText();
        return 0;
    }

    if (options.debugImage) {
        // One image, scanned on this thread with a trace of what the engine saw.
        const auto manager = makeScanManager(options);
        TScanTrace trace;
        manager->setTrace(&trace);
        // front() is valid here because parseScanArguments rejects --debug-image unless exactly
        // one file was given.
        const TFileOutcome outcome = scanFile(*manager, options, options.files.front());
        if (outcome.error) {
            std::cerr << "pavonis-scan: " << outcome.file << ": " << *outcome.error << "\n";
            return 2;
        }
        std::cout << (options.json ? jsonLine(outcome) : plainLine(outcome)) << "\n";
        const auto loaded = loadImage(options.files.front());
        const auto& frame = std::get<pavonis::TBitmap>(loaded);
        if (auto error = writeDebugImage(*options.debugImage, trace, frame.Width(), frame.Height(),
                                         outcome.result.get())) {
            std::cerr << "pavonis-scan: --debug-image: " << *error << "\n";
            return 2;
        }
        // Goes to standard error so that standard output carries only the result line.
        std::cerr << "pavonis-scan: " << *options.debugImage << ": attempt " << trace.attempt << "\n";
        return outcome.result ? 0 : 1;
    }

    const auto total = static_cast<int32_t>(options.files.size());
    // 20 files on a terminal show progress; 19 files, or a redirected standard error, show none.
    TProgressLine progress(total >= LONG_BATCH && standardErrorIsTerminal());
    const TBatchSummary summary = scanFiles(
        options,
        [&](const TFileOutcome& outcome) {
            // A failed file is reported on standard error and still gets its line on standard
            // output. The progress line is cleared first so the message doesn't run on from the
            // count.
            if (outcome.error) {
                progress.clear();
                std::cerr << "pavonis-scan: " << outcome.file << ": " << *outcome.error << "\n";
            }
            std::cout << (options.json ? jsonLine(outcome) : plainLine(outcome)) << "\n";
        },
        [&](int32_t done, int32_t count) { progress.update(done, count); });
    progress.clear();
    std::cout.flush();

    // Errors outrank misses: one unreadable file and three without a result give 2, not 1.
    if (summary.errors > 0) {
        return 2;
    }
    return summary.notFound > 0 ? 1 : 0;
}
