// The binarizer base: holds the source it reads.
#include "engine/common/binarizer.h"

#include <stdexcept>

namespace pavonis {

TBinarizer::TBinarizer(TLuminanceSource* source) : FSource(source) {
    if (source == nullptr) {
        throw std::invalid_argument("Source must be non-null.");
    }
}

void TBinarizer::setSource(TLuminanceSource* source) {
    if (source == nullptr) {
        throw std::invalid_argument("Source must be non-null.");
    }
    forgetSource();
    FSource = source;
}

} // namespace pavonis
