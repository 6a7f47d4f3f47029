#include "support/result_line.h"

namespace pavonis::test {

std::string resultLine(const std::unique_ptr<TReadResult>& result) {
    if (!result) {
        return "nothing";
    }
    std::string line;
    for (const char16_t c : result->text()) {
        line += std::to_string(static_cast<uint32_t>(c));
        line += ',';
    }
    // Appended piece by piece: the Windows cross compiler warns (restrict) on
    // chains of string concatenations here.
    for (const auto& point : result->resultPoints()) {
        line += " (";
        line += std::to_string(point.x());
        line += ' ';
        line += std::to_string(point.y());
        line += ')';
    }
    return line;
}

} // namespace pavonis::test
