// IGenericGFPoly / TGenericGFPoly: immutable polynomials over a TGenericGF.
//
// Coefficients run from the highest degree down to the constant term. The
// array is never empty and starts with a non-zero entry, except for the zero
// polynomial, which is exactly [0]. No operation changes a polynomial: every
// result is a new polynomial or one of the operands, shared by reference
// (TGenericGFPolyPtr). A polynomial refers to its field without owning it; the
// field must outlive it (the predefined fields live until the program ends).
//
// Operations on two polynomials require the same field instance and throw
// std::invalid_argument("GenericGFPolys do not have same GenericGF field")
// otherwise.
#pragma once

#include "engine/common/generic_gf.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pavonis {

class IGenericGFPoly {
public:
    virtual ~IGenericGFPoly() = default;

    // Number of coefficients - 1 (0 for constants, the zero polynomial included).
    virtual int32_t get_Degree() const = 0;
    virtual bool get_isZero() const = 0;
    virtual const TGenericGF& get_field() const = 0;
    virtual const std::vector<int32_t>& get_coefficients() const = 0;

    // The sum, which is also the difference.
    virtual TGenericGFPolyPtr addOrSubtract(const TGenericGFPolyPtr& other) const = 0;
    // Long division: {quotient, remainder}. Throws std::invalid_argument("Divide by 0").
    virtual std::pair<TGenericGFPolyPtr, TGenericGFPolyPtr> divide(const TGenericGFPolyPtr& other) const = 0;
    // The value at the field element a.
    virtual int32_t evaluateAt(int32_t a) const = 0;
    // Coefficient of x^degree; degree must lie in 0 ... get_Degree() (not checked).
    virtual int32_t getCoefficient(int32_t degree) const = 0;
    // Every coefficient times scalar.
    virtual TGenericGFPolyPtr multiply(int32_t scalar) const = 0;
    virtual TGenericGFPolyPtr multiply(const TGenericGFPolyPtr& other) const = 0;
    // this * coefficient * x^degree. Throws std::invalid_argument("Wrong arguments") for degree < 0.
    virtual TGenericGFPolyPtr multiplyByMonomial(int32_t degree, int32_t coefficient) const = 0;
    // Terms as powers of alpha, for example "x^2 + a^25x + a".
    virtual std::string ToString() const = 0;
};

class TGenericGFPoly final : public IGenericGFPoly, public std::enable_shared_from_this<TGenericGFPoly> {
public:
    // Strips leading zero coefficients ([0, 0, 5, 1] becomes [5, 1], [0, 0, 0]
    // becomes [0]). Throws std::invalid_argument("Wrong arguments") for an empty array.
    TGenericGFPoly(const TGenericGF& field, std::vector<int32_t> coefficients);

    int32_t get_Degree() const override { return static_cast<int32_t>(Fcoefficients.size()) - 1; }
    bool get_isZero() const override { return Fcoefficients[0] == 0; }
    const TGenericGF& get_field() const override { return Ffield; }
    const std::vector<int32_t>& get_coefficients() const override { return Fcoefficients; }

    TGenericGFPolyPtr addOrSubtract(const TGenericGFPolyPtr& other) const override;
    std::pair<TGenericGFPolyPtr, TGenericGFPolyPtr> divide(const TGenericGFPolyPtr& other) const override;
    int32_t evaluateAt(int32_t a) const override;
    int32_t getCoefficient(int32_t degree) const override {
        return Fcoefficients[Fcoefficients.size() - 1 - static_cast<size_t>(degree)];
    }
    TGenericGFPolyPtr multiply(int32_t scalar) const override;
    TGenericGFPolyPtr multiply(const TGenericGFPolyPtr& other) const override;
    TGenericGFPolyPtr multiplyByMonomial(int32_t degree, int32_t coefficient) const override;
    std::string ToString() const override;

private:
    TGenericGFPolyPtr self() const { return shared_from_this(); }
    void requireSameField(const IGenericGFPoly& other) const;

    std::vector<int32_t> Fcoefficients;
    const TGenericGF& Ffield;
};

} // namespace pavonis
