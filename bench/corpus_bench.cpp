// Time per frame on the shared corpus, per format and for frames without a
// symbol, at 640 x 480 and 1280 x 720: images of the categories clean, frame
// and none, scanned by a scan manager made as the application makes it.
// Set PAVONIS_CORPUS to use another corpus folder; without a corpus every
// benchmark is skipped with a message.
#include "engine/scan/scan_manager.h"
#include "tests/corpus/corpus_manifest.h"
#include "tools/scan/image_loader.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

void runGroup(benchmark::State& state, TGroup& group) {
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
        return;
    }
    TScanManager scanner(TBarcodeFormat::CODABAR);
    size_t next = 0;
    int64_t found = 0;
    for (auto _ : state) {
        auto result = scanner.Scan(group.frames[next]);
        found += result ? 1 : 0;
        benchmark::DoNotOptimize(result);
        next = (next + 1) % group.frames.size();
    }
    state.counters["frames"] = static_cast<double>(group.frames.size());
    state.counters["found"] =
        benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

// Registers one benchmark per (format, size) group found in the manifest.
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
        if ((category != "clean" && category != "frame" && category != "none") ||
            (size != "640x480" && size != "1280x720")) {
            continue;
        }
        groups["corpus/" + entry.field("format") + "/" + size].files.push_back(directory + "/" +
                                                                               entry.field("file"));
    }
    for (auto& [name, group] : groups) {
        TGroup* target = &group;
        benchmark::RegisterBenchmark(name.c_str(), [target](benchmark::State& state) {
            runGroup(state, *target);
        })->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int registered = registerCorpusBenchmarks();

} // namespace
