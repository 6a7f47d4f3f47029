// Polynomial arithmetic over GF(2^m): normalisation, evaluation, sums,
// products and long division.
#include "engine/common/generic_gf_poly.h"

#include <stdexcept>

namespace pavonis {

// Does polynomial arithmetic on coefficient vectors and leaves multiplication, inversion and
// logarithms of single elements to the field object. Computed coefficient arrays go through this
// constructor, which strips leading zeros, so the degree can be read from the array length and the
// zero test from the first entry. Operations on two polynomials first check that both share a
// field. Division is built from the other operations and relies on that stripping to shorten its
// remainder at each step.
TGenericGFPoly::TGenericGFPoly(const TGenericGF& field, std::vector<int32_t> coefficients)
    : FCoefficients(std::move(coefficients)), Ffield(&field) {
    if (FCoefficients.empty()) {
        throw std::invalid_argument("Wrong arguments");
    }
    if (FCoefficients.size() > 1 && FCoefficients[0] == 0) {
        size_t firstNonZero = 1;
        while (firstNonZero < FCoefficients.size() && FCoefficients[firstNonZero] == 0) {
            ++firstNonZero;
        }
        // All entries were zero: one must stay, because get_isZero reads FCoefficients[0].
        if (firstNonZero == FCoefficients.size()) {
            FCoefficients.assign(1, 0);
        } else {
            FCoefficients.erase(FCoefficients.begin(),
                                FCoefficients.begin() + static_cast<std::ptrdiff_t>(firstNonZero));
        }
    }
}

void TGenericGFPoly::requireSameField(const TGenericGFPoly& other) const {
    // Compares addresses, so two separately built fields with equal parameters still count as
    // different.
    if (other.Ffield != Ffield) {
        throw std::invalid_argument("GenericGFPolys do not have same GenericGF field");
    }
}

int32_t TGenericGFPoly::evaluateAt(int32_t a) const {
    if (a == 0) {
        return getCoefficient(0);
    }
    if (a == 1) {
        // Every power of 1 is 1: the value is the sum of the coefficients.
        int32_t sum = 0;
        for (const int32_t c : FCoefficients) {
            // XOR is addition in GF(2^m), so equal coefficients cancel in pairs.
            sum ^= c;
        }
        return sum;
    }
    // Horner's rule from the highest coefficient.
    int32_t result = FCoefficients[0];
    for (size_t i = 1; i < FCoefficients.size(); ++i) {
        // For [1, 3, 2] at a = 2: 2 * 1 ^ 3 = 1, then 2 * 1 ^ 2 = 0, so 2 is a root.
        result = Ffield->multiply(a, result) ^ FCoefficients[i];
    }
    return result;
}

TGenericGFPoly TGenericGFPoly::addOrSubtract(const TGenericGFPoly& other) const {
    requireSameField(other);
    if (get_isZero()) {
        return other;
    }
    if (other.get_isZero()) {
        return *this;
    }
    const std::vector<int32_t>* larger = &FCoefficients;
    const std::vector<int32_t>* smaller = &other.FCoefficients;
    // Only the pointers are swapped; both operands keep their contents.
    if (smaller->size() > larger->size()) {
        std::swap(larger, smaller);
    }
    // Align the constant terms: the longer array's extra high-degree terms are copied.
    std::vector<int32_t> sum(*larger);
    const size_t lengthDiff = larger->size() - smaller->size();
    for (size_t i = lengthDiff; i < larger->size(); ++i) {
        // [1, 3, 2] plus [5, 1] has lengthDiff 1 and gives [1, 3 ^ 5, 2 ^ 1] = [1, 6, 3].
        sum[i] = (*smaller)[i - lengthDiff] ^ (*larger)[i];
    }
    // Operands of equal length can cancel their leading terms: [1, 3] plus [1, 2] gives [0, 1],
    // which the constructor shortens to [1].
    return TGenericGFPoly(*Ffield, std::move(sum));
}

TGenericGFPoly TGenericGFPoly::multiply(const TGenericGFPoly& other) const {
    requireSameField(other);
    if (get_isZero() || other.get_isZero()) {
        return Ffield->Zero();
    }
    const std::vector<int32_t>& a = FCoefficients;
    const std::vector<int32_t>& b = other.FCoefficients;
    std::vector<int32_t> product(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t j = 0; j < b.size(); ++j) {
            // Terms of equal degree land on the same index and are summed there: [1, 1] times [1,
            // 2] gives [1, 2 ^ 1, 2] = [1, 3, 2].
            product[i + j] ^= Ffield->multiply(a[i], b[j]);
        }
    }
    return TGenericGFPoly(*Ffield, std::move(product));
}

TGenericGFPoly TGenericGFPoly::multiply(int32_t scalar) const {
    if (scalar == 0) {
        return Ffield->Zero();
    }
    if (scalar == 1) {
        return *this;
    }
    std::vector<int32_t> product(FCoefficients.size());
    for (size_t i = 0; i < FCoefficients.size(); ++i) {
        product[i] = Ffield->multiply(FCoefficients[i], scalar);
    }
    return TGenericGFPoly(*Ffield, std::move(product));
}

TGenericGFPoly TGenericGFPoly::multiplyByMonomial(int32_t degree, int32_t coefficient) const {
    // Tested before the coefficient, so a negative degree throws even when the product would be
    // zero.
    if (degree < 0) {
        throw std::invalid_argument("Wrong arguments");
    }
    if (coefficient == 0) {
        return Ffield->Zero();
    }
    // Trailing zeros shift every term up by degree.
    std::vector<int32_t> product(FCoefficients.size() + static_cast<size_t>(degree), 0);
    for (size_t i = 0; i < FCoefficients.size(); ++i) {
        product[i] = Ffield->multiply(FCoefficients[i], coefficient);
    }
    return TGenericGFPoly(*Ffield, std::move(product));
}

std::pair<TGenericGFPoly, TGenericGFPoly> TGenericGFPoly::divide(const TGenericGFPoly& other) const {
    requireSameField(other);
    if (other.get_isZero()) {
        throw std::invalid_argument("Divide by 0");
    }
    TGenericGFPoly quotient = Ffield->Zero();
    TGenericGFPoly remainder = *this;
    // The divisor is normalised and not zero, so its leading coefficient has an inverse; one
    // inversion serves every step.
    const int32_t inverseDenominatorLeadingTerm = Ffield->inverse(other.getCoefficient(other.get_Degree()));
    // The zero test is needed besides the degree test: the zero polynomial has degree 0, so a
    // constant divisor would otherwise keep the loop running forever.
    while (remainder.get_Degree() >= other.get_Degree() && !remainder.get_isZero()) {
        const int32_t degreeDifference = remainder.get_Degree() - other.get_Degree();
        const int32_t scale =
            Ffield->multiply(remainder.getCoefficient(remainder.get_Degree()), inverseDenominatorLeadingTerm);
        quotient = quotient.addOrSubtract(Ffield->buildMonomial(degreeDifference, scale));
        // Both leading terms are equal and cancel, so the degree falls or the remainder becomes
        // zero. For [1, 3, 2] by [1, 1], the remainder goes to [2, 2] and then [0], while the
        // quotient grows from [1, 0] to [1, 2].
        remainder = remainder.addOrSubtract(other.multiplyByMonomial(degreeDifference, scale));
    }
    return {std::move(quotient), std::move(remainder)};
}

std::string TGenericGFPoly::ToString() const {
    std::string text;
    for (int32_t degree = get_Degree(); degree >= 0; --degree) {
        const int32_t coefficient = getCoefficient(degree);
        // Zero has no logarithm, so it must not reach log below. The zero polynomial therefore
        // yields an empty string.
        if (coefficient == 0) {
            continue;
        }
        if (!text.empty()) {
            text += " + ";
        }
        // A coefficient of 1 is left out before a power of x, but a constant term of 1 must still
        // be printed.
        if (degree == 0 || coefficient != 1) {
            const int32_t alphaPower = Ffield->log(coefficient);
            if (alphaPower == 0) {
                text += '1';
            } else if (alphaPower == 1) {
                text += 'a';
            } else {
                text += "a^" + std::to_string(alphaPower);
            }
        }
        if (degree == 1) {
            text += 'x';
        } else if (degree > 1) {
            text += "x^" + std::to_string(degree);
        }
    }
    return text;
}

} // namespace pavonis
