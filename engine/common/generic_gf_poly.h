// TGenericGFPoly: polynomials over a TGenericGF, as plain values.
//
// Coefficients run from the highest degree down to the constant term. The
// array is never empty and starts with a non-zero entry, except for the zero
// polynomial, which is exactly [0]. No operation changes its operands: every
// result is a new polynomial (a copy of an operand where nothing changes). A
// polynomial refers to its field without owning it; the field must outlive it
// (the predefined fields live until the program ends).
//
// Operations on two polynomials require the same field instance and throw
// std::invalid_argument("GenericGFPolys do not have same GenericGF field")
// otherwise. Two polynomials are equal when they have the same field instance
// and the same coefficients.
//
//   const pavonis::TGenericGF& gf = pavonis::QRCodeGF256();
//   const pavonis::TGenericGFPoly p(gf, {1, 3, 2}); // x^2 + 3x + 2
//   p.evaluateAt(1);                                // 1 ^ 3 ^ 2 = 0
#pragma once

#include "engine/common/generic_gf.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pavonis {

class TGenericGFPoly {
public:
    // Strips leading zero coefficients ([0, 0, 5, 1] becomes [5, 1], [0, 0, 0]
    // becomes [0]). Throws std::invalid_argument("Wrong arguments") for an empty array.
    TGenericGFPoly(const TGenericGF& field, std::vector<int32_t> coefficients);

    // Number of coefficients - 1 (0 for constants, the zero polynomial included).
    int32_t get_Degree() const { return static_cast<int32_t>(FCoefficients.size()) - 1; }
    bool get_isZero() const { return FCoefficients[0] == 0; }
    const TGenericGF& get_field() const { return *Ffield; }
    const std::vector<int32_t>& get_coefficients() const { return FCoefficients; }

    // The sum, which is also the difference.
    TGenericGFPoly addOrSubtract(const TGenericGFPoly& other) const;
    // Long division: {quotient, remainder}. Throws std::invalid_argument("Divide by 0").
    std::pair<TGenericGFPoly, TGenericGFPoly> divide(const TGenericGFPoly& other) const;
    // The value at the field element a.
    int32_t evaluateAt(int32_t a) const;
    // Coefficient of x^degree; degree must lie in 0 ... get_Degree() (not checked).
    int32_t getCoefficient(int32_t degree) const {
        return FCoefficients[FCoefficients.size() - 1 - static_cast<size_t>(degree)];
    }
    // Every coefficient times scalar.
    TGenericGFPoly multiply(int32_t scalar) const;
    TGenericGFPoly multiply(const TGenericGFPoly& other) const;
    // this * coefficient * x^degree. Throws std::invalid_argument("Wrong arguments") for degree < 0.
    TGenericGFPoly multiplyByMonomial(int32_t degree, int32_t coefficient) const;
    // Terms as powers of alpha, for example "x^2 + a^25x + a".
    std::string ToString() const;

    friend bool operator==(const TGenericGFPoly& a, const TGenericGFPoly& b) {
        return a.Ffield == b.Ffield && a.FCoefficients == b.FCoefficients;
    }

private:
    void requireSameField(const TGenericGFPoly& other) const;

    std::vector<int32_t> FCoefficients;
    const TGenericGF* Ffield; // never null; a pointer so that polynomials can be assigned
};

} // namespace pavonis
