// Reed-Solomon decoding: syndromes, the Euclidean algorithm for the error
// locator and evaluator, Chien search for the locations and Forney's formula
// for the magnitudes.
#include "engine/common/reed_solomon_decoder.h"

#include <utility>

namespace pavonis {

bool TReedSolomonDecoder::decode(std::vector<int32_t>& received, int32_t twoS) const {
    if (twoS <= 0) {
        return true;
    }
    const TGenericGFPoly receivedPoly(field, received);

    // S_i = R(alpha^(i + base)); S_0 becomes the constant term.
    std::vector<int32_t> syndromeCoefficients(static_cast<size_t>(twoS));
    bool noError = true;
    for (int32_t i = 0; i < twoS; ++i) {
        const int32_t syndrome = receivedPoly.evaluateAt(field.exp(i + field.GeneratorBase()));
        syndromeCoefficients[static_cast<size_t>(twoS - 1 - i)] = syndrome;
        if (syndrome != 0) {
            noError = false;
        }
    }
    if (noError) {
        return true;
    }

    auto sigmaOmega = euclideanReduce(field.buildMonomial(twoS, 1),
                                      TGenericGFPoly(field, std::move(syndromeCoefficients)), twoS);
    if (!sigmaOmega) {
        return false;
    }
    const auto& [sigma, omega] = *sigmaOmega;
    // A locator of degree 0 claims no error although the syndromes say there is
    // one: the block is beyond repair, not clean.
    if (sigma.get_Degree() == 0) {
        return false;
    }
    const auto errorLocations = chienSearch(sigma);
    if (!errorLocations) {
        return false;
    }
    const std::vector<int32_t> errorMagnitudes = forneyMagnitudes(omega, *errorLocations);
    const int32_t length = static_cast<int32_t>(received.size());
    for (size_t k = 0; k < errorLocations->size(); ++k) {
        const int32_t position = length - 1 - field.log((*errorLocations)[k]);
        if (position < 0) {
            return false;
        }
        received[static_cast<size_t>(position)] ^= errorMagnitudes[k];
    }
    return true;
}

std::optional<std::pair<TGenericGFPoly, TGenericGFPoly>>
TReedSolomonDecoder::euclideanReduce(TGenericGFPoly a, TGenericGFPoly b, int32_t R) const {
    if (a.get_Degree() < b.get_Degree()) {
        std::swap(a, b);
    }
    TGenericGFPoly rLast = std::move(a);
    TGenericGFPoly r = std::move(b);
    TGenericGFPoly tLast = field.Zero();
    TGenericGFPoly t = field.One();

    // Run until r's degree drops below R / 2: r is then the evaluator and t the locator
    // (both up to a common factor).
    while (r.get_Degree() >= R / 2) {
        // Shift: (rLastLast, rLast, r) = (rLast, r, rLastLast), the same for t.
        std::swap(rLast, r);
        std::swap(tLast, t);
        const TGenericGFPoly& tLastLast = t;
        if (rLast.get_isZero()) {
            return std::nullopt;
        }
        // Divide rLastLast (now in r) by rLast, keeping the quotient q and the remainder r.
        TGenericGFPoly q = field.Zero();
        const int32_t dltInverse = field.inverse(rLast.getCoefficient(rLast.get_Degree()));
        while (r.get_Degree() >= rLast.get_Degree() && !r.get_isZero()) {
            const int32_t degreeDiff = r.get_Degree() - rLast.get_Degree();
            const int32_t scale = field.multiply(r.getCoefficient(r.get_Degree()), dltInverse);
            q = q.addOrSubtract(field.buildMonomial(degreeDiff, scale));
            r = r.addOrSubtract(rLast.multiplyByMonomial(degreeDiff, scale));
        }
        t = q.multiply(tLast).addOrSubtract(tLastLast);
        if (r.get_Degree() >= rLast.get_Degree()) {
            return std::nullopt;
        }
    }

    const int32_t sigmaTildeAtZero = t.getCoefficient(0);
    if (sigmaTildeAtZero == 0) {
        return std::nullopt;
    }
    // Scale so that sigma(0) = 1.
    const int32_t inv = field.inverse(sigmaTildeAtZero);
    return std::make_pair(t.multiply(inv), r.multiply(inv));
}

std::optional<std::vector<int32_t>>
TReedSolomonDecoder::chienSearch(const TGenericGFPoly& errorLocator) const {
    const int32_t numErrors = errorLocator.get_Degree();
    if (numErrors == 1) {
        // sigma(x) = 1 + X x: the location is the x coefficient itself.
        return std::vector<int32_t>{errorLocator.getCoefficient(1)};
    }
    std::vector<int32_t> locations;
    locations.reserve(static_cast<size_t>(numErrors));
    for (int32_t i = 1; i < field.size() && static_cast<int32_t>(locations.size()) < numErrors; ++i) {
        if (errorLocator.evaluateAt(i) == 0) {
            locations.push_back(field.inverse(i));
        }
    }
    if (static_cast<int32_t>(locations.size()) != numErrors) {
        return std::nullopt;
    }
    return locations;
}

std::vector<int32_t> TReedSolomonDecoder::forneyMagnitudes(const TGenericGFPoly& errorEvaluator,
                                                           const std::vector<int32_t>& errorLocations) const {
    const size_t s = errorLocations.size();
    std::vector<int32_t> result(s);
    for (size_t i = 0; i < s; ++i) {
        const int32_t xiInverse = field.inverse(errorLocations[i]);
        // The derivative of sigma at X_i^-1, written as the product of (1 + X_j / X_i).
        int32_t denominator = 1;
        for (size_t j = 0; j < s; ++j) {
            if (i != j) {
                const int32_t term = field.multiply(errorLocations[j], xiInverse);
                const int32_t termPlus1 = term ^ 1;
                denominator = field.multiply(denominator, termPlus1);
            }
        }
        result[i] = field.multiply(errorEvaluator.evaluateAt(xiInverse), field.inverse(denominator));
        if (field.GeneratorBase() != 0) {
            result[i] = field.multiply(result[i], xiInverse);
        }
    }
    return result;
}

} // namespace pavonis
