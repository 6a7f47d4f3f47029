// Exponent/logarithm tables of GF(2^m) and the predefined field instances.
#include "engine/common/generic_gf.h"

#include "engine/common/generic_gf_poly.h"

#include <cstdio>
#include <stdexcept>

namespace pavonis {

TGenericGF::TGenericGF(int32_t primitive, int32_t size, int32_t genBase)
    : FExpTable(static_cast<size_t>(size)), FGeneratorBase(genBase), FLogTable(static_cast<size_t>(size)),
      FPrimitive(primitive), FSize(size) {
    // Successive powers of alpha: multiply by x, and reduce by the primitive
    // polynomial whenever the x^m term appears.
    int32_t x = 1;
    for (size_t i = 0; i < FExpTable.size(); ++i) {
        FExpTable[i] = x;
        x <<= 1;
        if (x >= size) {
            x = (x ^ primitive) & (size - 1);
        }
    }
    // The last exponent entry repeats alpha^0 = 1; leaving it out keeps log(1) = 0.
    for (int32_t i = 0; i < size - 1; ++i) {
        FLogTable[static_cast<size_t>(FExpTable[static_cast<size_t>(i)])] = i;
    }
}

TGenericGFPoly TGenericGF::Zero() const {
    return TGenericGFPoly(*this, {0});
}

TGenericGFPoly TGenericGF::One() const {
    return TGenericGFPoly(*this, {1});
}

int32_t TGenericGF::log(int32_t a) const {
    if (a == 0) {
        throw std::invalid_argument("wrong argument");
    }
    return FLogTable[static_cast<size_t>(a)];
}

int32_t TGenericGF::inverse(int32_t a) const {
    if (a == 0) {
        throw std::runtime_error("Artithmetic Exception");
    }
    return FExpTable[static_cast<size_t>(FSize - 1 - FLogTable[static_cast<size_t>(a)])];
}

int32_t TGenericGF::multiply(int32_t a, int32_t b) const {
    if (a == 0 || b == 0) {
        return 0;
    }
    // Both logarithms lie below size - 1, so one subtraction reduces the sum
    // modulo size - 1 (cheaper than a division in the decoder's inner loops).
    int32_t logSum = FLogTable[static_cast<size_t>(a)] + FLogTable[static_cast<size_t>(b)];
    if (logSum >= FSize - 1) {
        logSum -= FSize - 1;
    }
    return FExpTable[static_cast<size_t>(logSum)];
}

TGenericGFPoly TGenericGF::buildMonomial(int32_t degree, int32_t coefficient) const {
    if (degree < 0) {
        throw std::invalid_argument("Wrong argument");
    }
    if (coefficient == 0) {
        return Zero();
    }
    std::vector<int32_t> coefficients(static_cast<size_t>(degree) + 1, 0);
    coefficients[0] = coefficient;
    return TGenericGFPoly(*this, std::move(coefficients));
}

std::string TGenericGF::ToString() const {
    char text[48];
    std::snprintf(text, sizeof text, "GF(0x%x,%d)", static_cast<unsigned>(FPrimitive), FSize);
    return text;
}

const TGenericGF& GF1024() {
    static const TGenericGF field(0x409, 1024, 1);
    return field;
}

const TGenericGF& GF4096() {
    static const TGenericGF field(0x1069, 4096, 1);
    return field;
}

const TGenericGF& GF64() {
    static const TGenericGF field(0x43, 64, 1);
    return field;
}

const TGenericGF& GF16() {
    static const TGenericGF field(0x13, 16, 1);
    return field;
}

const TGenericGF& DataMatrixGF256() {
    static const TGenericGF field(0x12D, 256, 1);
    return field;
}

const TGenericGF& QRCodeGF256() {
    static const TGenericGF field(0x11D, 256, 0);
    return field;
}

const TGenericGF& GF64B() {
    static const TGenericGF field(0x43, 64, 1);
    return field;
}

const TGenericGF& GF256B() {
    static const TGenericGF field(0x12D, 256, 1);
    return field;
}

} // namespace pavonis
