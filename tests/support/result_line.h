// A scan result as one comparable line: tests that read the same frames with
// a kept and a new reader compare these lines.
#pragma once

#include "engine/common/read_result.h"

#include <memory>
#include <string>

namespace pavonis::test {

// The text's code units and the points, or "nothing" for no result.
std::string resultLine(const std::unique_ptr<TReadResult>& result);

} // namespace pavonis::test
