// Error types of the engine that the standard library does not offer.
//
// Argument errors are std::invalid_argument and general errors std::runtime_error;
// an operation a class does not provide throws NotImplementedError.
#pragma once

#include <stdexcept>
#include <string>

namespace pavonis {

// Thrown by an operation that a class declares but does not provide (for
// example rotating a luminance source that cannot rotate). Its message says
// which operation is missing.
class NotImplementedError : public std::logic_error {
public:
    explicit NotImplementedError(const std::string& message) : std::logic_error(message) {}
    explicit NotImplementedError(const char* message) : std::logic_error(message) {}
};

} // namespace pavonis
