// pavonis-scan's operating-system calls on POSIX systems (see platform_io.h).
#include "tools/scan/platform_io.h"

#include <unistd.h>

namespace pavonis::scan {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::FILE* openFileForReading(const std::string& utf8Path) {
    // A directory opens here and fails on the first read with EISDIR.
    return std::fopen(utf8Path.c_str(), "rb");
}

void useBinaryStandardOutput() {}

bool standardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

} // namespace pavonis::scan
