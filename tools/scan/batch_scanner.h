// Scans a list of image files on several threads, one scan manager per
// thread, and hands the outcomes back in input order.
//
// Each file is loaded (loading is not timed), then scanned `repeat` times;
// the outcome keeps the fastest scan time. With requested formats, a result
// of another format counts as nothing found. A file that cannot be loaded,
// or whose scan throws (running out of memory included), gets an error
// outcome; the other files are scanned all the same.
#pragma once

#include "engine/scan/scan_manager.h"
#include "tools/scan/scan_options.h"
#include "tools/scan/scan_output.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace pavonis::scan {

struct TBatchSummary {
    int32_t found = 0;
    int32_t notFound = 0;
    int32_t errors = 0;
};

// The scan manager the options ask for: the application's (CODABAR, every
// reader) unless formats were requested.
std::unique_ptr<TScanManager> makeScanManager(const TScanOptions& options);

// Loads and scans one file with `manager`.
TFileOutcome scanFile(TScanManager& manager, const TScanOptions& options, const std::string& file);

// Scans options.files on options.jobs threads (0: one per core, never more
// than files). `report` is called on the calling thread, once per file, in
// input order; `progress(done, total)` after each report.
TBatchSummary scanFiles(const TScanOptions& options, const std::function<void(const TFileOutcome&)>& report,
                        const std::function<void(int32_t, int32_t)>& progress);

} // namespace pavonis::scan
