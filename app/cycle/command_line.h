// The scanner window's command line: settings for one run, a virtual camera,
// --help and --version.
//
//   pavonis [--hot-key KEY] [--suffix enter|tab|none] [--line-breaks on|off]
//           [--sounds on|off] [--formats LIST] [--virtual-camera DIR]...
//
// Each option also takes the form --name=value. What is given overrides the
// saved settings for this run only; nothing is saved.
//
//   const TCommandLine line = ParseCommandLine({"--hot-key", "F9", "--suffix", "tab"});
//   if (!line.error.empty()) { print(line.error); print(UsageText()); return 2; }
//   TSettings settings = saved; line.ApplyTo(settings);
#pragma once

#include "app/cycle/settings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavonis {

struct TCommandLine {
    std::optional<THotKey> hotKey;
    std::optional<TSuffix> suffix;
    std::optional<bool> lineBreaksAndTabs;
    std::optional<bool> sounds;
    std::optional<std::vector<TBarcodeFormat>> formats;
    std::vector<std::string> virtualCameras; // folders, in the order given
    bool help = false;
    bool version = false;
    std::string error; // the first usage error, empty when the line is fine

    // Writes the given choices over `settings`.
    void ApplyTo(TSettings& settings) const;
};

// The arguments after the program name.
TCommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

// The --help text (ends with a newline).
std::string_view UsageText();

// "pavonis VERSION\n", the version of the build.
std::string VersionText();

} // namespace pavonis
