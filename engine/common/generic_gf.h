// TGenericGF: arithmetic in a finite field GF(2^m), and the predefined fields.
//
// Field elements are plain integers 0 ... size - 1 whose bit k is the
// coefficient of alpha^k; addition is exclusive or, multiplication and
// inversion are single lookups in the exponent and logarithm tables built by
// the constructor. A field never changes after construction, so one instance
// may be shared by any number of decoders on any number of threads.
//
// Polynomials compare fields by identity: two polynomials belong to the same
// field only when they refer to the same instance.
//
//   const pavonis::TGenericGF& gf = pavonis::QRCodeGF256();
//   gf.multiply(2, 128);   // 29
//   gf.inverse(2);         // 142
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pavonis {

class TGenericGFPoly;

class TGenericGF {
public:
    // primitive: the primitive polynomial as a bit mask including the x^m bit
    // (0x11D for x^8 + x^4 + x^3 + x^2 + 1); size: 2^m; genBase: the power of
    // alpha at which the code's generator polynomial starts.
    TGenericGF(int32_t primitive, int32_t size, int32_t genBase);

    TGenericGF(const TGenericGF&) = delete;
    TGenericGF& operator=(const TGenericGF&) = delete;

    int32_t GeneratorBase() const { return FGeneratorBase; }
    int32_t Size() const { return FSize; }
    // The constant polynomials 0 and 1 of this field.
    TGenericGFPoly Zero() const;
    TGenericGFPoly One() const;

    // a + b = a - b = a XOR b in every field of characteristic 2.
    static int32_t addOrSubtract(int32_t a, int32_t b) { return a ^ b; }

    // alpha^a; a must lie in 0 ... size - 1 (not checked).
    int32_t exp(int32_t a) const { return FExpTable[static_cast<size_t>(a)]; }
    // i with alpha^i = a. Throws std::invalid_argument("wrong argument") for 0.
    int32_t log(int32_t a) const;
    // The multiplicative inverse. Throws std::runtime_error("Artithmetic Exception") for 0.
    int32_t inverse(int32_t a) const;
    // The product; 0 when either factor is 0.
    int32_t multiply(int32_t a, int32_t b) const;

    // coefficient * x^degree; the zero polynomial for coefficient 0.
    // Throws std::invalid_argument("Wrong argument") for a negative degree.
    TGenericGFPoly buildMonomial(int32_t degree, int32_t coefficient) const;

    // "GF(0x11d,256)".
    std::string ToString() const;

private:
    std::vector<int32_t> FExpTable;
    int32_t FGeneratorBase;
    std::vector<int32_t> FLogTable;
    int32_t FPrimitive;
    int32_t FSize;
};

// The eight predefined fields, built on first use and never changed or
// released before the program ends. Only QRCodeGF256 (QR Code) and
// DataMatrixGF256 (Data Matrix) are used by a reader; GF64B and GF256B are
// separate instances equal in value to GF64 and DataMatrixGF256.
const TGenericGF& GF1024();          // x^10 + x^3 + 1, base 1
const TGenericGF& GF4096();          // x^12 + x^6 + x^5 + x^3 + 1, base 1
const TGenericGF& GF64();            // x^6 + x + 1, base 1
const TGenericGF& GF16();            // x^4 + x + 1, base 1
const TGenericGF& DataMatrixGF256(); // x^8 + x^5 + x^3 + x^2 + 1, base 1
const TGenericGF& QRCodeGF256();     // x^8 + x^4 + x^3 + x^2 + 1, base 0
const TGenericGF& GF64B();           // x^6 + x + 1, base 1
const TGenericGF& GF256B();          // x^8 + x^5 + x^3 + x^2 + 1, base 1

} // namespace pavonis
