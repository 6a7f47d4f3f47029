// Time per frame on the shared corpus, per format and for frames without a
// symbol, at 640 x 480 and 1280 x 720 (frames without a symbol also at
// 1920 x 1080): images of the categories clean, frame and none, scanned by a
// scan manager made as the application makes it. Each group has two rows:
// ".../first-pass" scans with the first pass alone (setFirstPassOnly), and
// ".../cascade" with the fallback cascade as the application runs it. The
// rows "corpus/NONE/SIZE/grey" time the grey conversion of the frames
// without a symbol alone, the floor under every scan. Set PAVONIS_CORPUS to use another corpus
// folder; without a corpus every benchmark is skipped with a message.
//
// Each scan benchmark also reports the heap allocations per frame
// ("allocs_per_frame") and their bytes ("bytes_per_frame"), counted by the
// replacement operator new below. Every frame of the group is scanned once
// before counting starts, so the figures are those of a scanner in steady
// state: one that has already seen these frames, its buffers grown to what
// they need.
#include "engine/common/rgb_luminance_source.h"
#include "engine/scan/scan_manager.h"
#include "tests/corpus/corpus_manifest.h"
#include "tools/scan/image_loader.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every allocation of the process, counted (relaxed: only the totals matter).
std::atomic<int64_t> allocationCount{0};
std::atomic<int64_t> allocatedBytes{0};

void* countedAllocation(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return countedAllocation(size);
}
void* operator new[](std::size_t size) {
    return countedAllocation(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using namespace pavonis;

std::string corpusDirectory() {
    const char* overridden = std::getenv("PAVONIS_CORPUS");
    return overridden != nullptr ? overridden : PAVONIS_CORPUS_DIR;
}

// The frames of one group, loaded when the group first runs.
struct TGroup {
    std::vector<std::string> files;
    std::vector<TBitmap> frames;
};

// Loads the group's frames on first use; false (and the benchmark skipped)
// when none loads.
bool loadGroup(benchmark::State& state, TGroup& group) {
    if (group.frames.empty()) {
        for (const auto& file : group.files) {
            auto loaded = scan::loadImage(file);
            if (auto* frame = std::get_if<TBitmap>(&loaded)) {
                group.frames.push_back(std::move(*frame));
            }
        }
    }
    if (group.frames.empty()) {
        state.SkipWithError("no loadable frames");
        return false;
    }
    return true;
}

void runGroup(benchmark::State& state, TGroup& group, bool firstPassOnly) {
    if (!loadGroup(state, group)) {
        return;
    }
    TScanManager scanner(TBarcodeFormat::CODABAR);
    scanner.setFirstPassOnly(firstPassOnly);
    for (const TBitmap& frame : group.frames) {
        benchmark::DoNotOptimize(scanner.Scan(frame)); // warm-up: buffers grown for these frames
    }
    size_t next = 0;
    int64_t found = 0;
    const int64_t allocationsBefore = allocationCount.load(std::memory_order_relaxed);
    const int64_t bytesBefore = allocatedBytes.load(std::memory_order_relaxed);
    for (auto _ : state) {
        auto result = scanner.Scan(group.frames[next]);
        found += result ? 1 : 0;
        benchmark::DoNotOptimize(result);
        next = (next + 1) % group.frames.size();
    }
    // Both read before any counter is stored: the counters' own map entries
    // are allocations too.
    const int64_t allocations = allocationCount.load(std::memory_order_relaxed) - allocationsBefore;
    const int64_t bytes = allocatedBytes.load(std::memory_order_relaxed) - bytesBefore;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    state.counters["frames"] = static_cast<double>(group.frames.size());
    state.counters["found"] =
        benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

// The grey conversion alone, frame after frame of the group.
void runGrey(benchmark::State& state, TGroup& group) {
    if (!loadGroup(state, group)) {
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        const TBitmap& frame = group.frames[next];
        auto source = TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height());
        benchmark::DoNotOptimize(source->Matrix().data());
        next = (next + 1) % group.frames.size();
    }
}

// Registers two benchmarks per (format, size) group found in the manifest,
// and one grey conversion per size on the frames without a symbol.
int registerCorpusBenchmarks() {
    static std::map<std::string, TGroup> groups;
    const std::string directory = corpusDirectory();
    const auto entries = corpus::readManifest(directory + "/manifest.jsonl");
    if (entries.empty()) {
        benchmark::RegisterBenchmark("corpus", [directory](benchmark::State& state) {
            const std::string message = "no corpus at " + directory;
            state.SkipWithError(message.c_str());
            for (auto _ : state) {
            }
        });
        return 0;
    }
    for (const auto& entry : entries) {
        const std::string category = entry.field("category");
        const std::string size = entry.field("width") + "x" + entry.field("height");
        const bool commonSize = size == "640x480" || size == "1280x720";
        if ((category != "clean" && category != "frame" && category != "none") ||
            !(commonSize || (category == "none" && size == "1920x1080"))) {
            continue;
        }
        groups["corpus/" + entry.field("format") + "/" + size].files.push_back(directory + "/" +
                                                                               entry.field("file"));
    }
    for (auto& [name, group] : groups) {
        TGroup* target = &group;
        for (const bool firstPassOnly : {true, false}) {
            const std::string row = name + (firstPassOnly ? "/first-pass" : "/cascade");
            benchmark::RegisterBenchmark(row.c_str(), [target, firstPassOnly](benchmark::State& state) {
                runGroup(state, *target, firstPassOnly);
            })->Unit(benchmark::kMillisecond);
        }
        if (name.starts_with("corpus/NONE/")) {
            const std::string row = name + "/grey";
            benchmark::RegisterBenchmark(row.c_str(), [target](benchmark::State& state) {
                runGrey(state, *target);
            })->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}

const int registered = registerCorpusBenchmarks();

} // namespace
