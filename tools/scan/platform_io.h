// What pavonis-scan needs from the operating system, one implementation per
// platform: platform_io_posix.cpp and platform_io_win32.cpp.
//
// File names travel through the program as UTF-8. On Windows the command line
// is read as UTF-16 (so any file name arrives intact, whatever the ANSI code
// page) and files are opened by their UTF-16 names.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace pavonis::scan {

// The program's arguments after its name, as UTF-8.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Opens a file for reading bytes. nullptr on failure, with errno telling
// why; a directory fails with EISDIR on every platform.
std::FILE* openFileForReading(const std::string& utf8Path);

// Puts standard output in binary mode, so a line ends in "\n" alone.
void useBinaryStandardOutput();

// True when standard error is a terminal (where the progress line shows).
bool standardErrorIsTerminal();

} // namespace pavonis::scan
