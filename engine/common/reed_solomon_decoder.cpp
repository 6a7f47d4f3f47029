// Reed-Solomon decoding: syndromes, the Euclidean algorithm for the error
// locator and evaluator, Chien search for the locations and Forney's formula
// for the magnitudes.
//
// Every polynomial of one decode has a degree of at most twoS, so the work
// runs on coefficient arrays of twoS + 1 entries: on the stack for the block
// sizes of the symbologies (no heap allocation per block), in one scratch
// vector for larger ones.
#include "engine/common/reed_solomon_decoder.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <utility>

namespace pavonis {
namespace {

// Coefficients up to this degree live on the stack (GF(256) blocks have at
// most 255 codewords).
constexpr size_t STACK_COEFFICIENTS = 256;

// A polynomial over the decoder's field in a borrowed array: c[i] is the
// coefficient of x^i, degree the highest non-zero term (0 for constants, the
// zero polynomial included), as in TGenericGFPoly.
struct TPoly {
    std::span<int32_t> c;
    int32_t degree = 0;

    bool isZero() const { return degree == 0 && c[0] == 0; }
    int32_t lead() const { return c[static_cast<size_t>(degree)]; }
    int32_t at(int32_t power) const { return c[static_cast<size_t>(power)]; }

    void setConstant(int32_t value) {
        c[0] = value;
        degree = 0;
    }
    // Lowers degree past leading zero terms, from `top` down.
    void normalise(int32_t top) {
        degree = top;
        while (degree > 0 && c[static_cast<size_t>(degree)] == 0) {
            --degree;
        }
    }
    int32_t evaluateAt(const TGenericGF& field, int32_t a) const {
        if (a == 0) {
            return c[0];
        }
        int32_t result = c[static_cast<size_t>(degree)];
        for (int32_t i = degree - 1; i >= 0; --i) {
            result = field.multiply(a, result) ^ c[static_cast<size_t>(i)];
        }
        return result;
    }
};

void swapPolys(TPoly& a, TPoly& b) {
    std::swap(a.c, b.c);
    std::swap(a.degree, b.degree);
}

// Horner's rule over the block as a polynomial, first codeword highest.
int32_t evaluateBlock(const TGenericGF& field, std::span<const int32_t> block, int32_t a) {
    int32_t result = 0;
    for (const int32_t codeword : block) {
        result = field.multiply(a, result) ^ codeword;
    }
    return result;
}

} // namespace

bool TReedSolomonDecoder::decode(std::vector<int32_t>& received, int32_t twoS) const {
    return decode(std::span<int32_t>(received), twoS);
}

bool TReedSolomonDecoder::decode(std::span<int32_t> received, int32_t twoS) const {
    if (twoS <= 0) {
        return true;
    }
    if (received.empty()) {
        throw std::invalid_argument("Wrong arguments"); // no polynomial without coefficients
    }

    // Eight arrays of twoS + 1 coefficients: five polynomials, a product and
    // the error locations with their magnitudes.
    const auto length = static_cast<size_t>(twoS) + 1;
    std::array<int32_t, 8 * STACK_COEFFICIENTS> onStack;
    std::vector<int32_t> onHeap;
    std::span<int32_t> storage(onStack);
    if (length > STACK_COEFFICIENTS) {
        onHeap.resize(8 * length);
        storage = onHeap;
    }
    auto array = [&](size_t index) { return storage.subspan(index * length, length); };

    // S_i = R(alpha^(i + base)), the coefficient of x^i.
    TPoly syndromes{array(0)};
    bool noError = true;
    for (int32_t i = 0; i < twoS; ++i) {
        const int32_t syndrome = evaluateBlock(field, received, field.exp(i + field.GeneratorBase()));
        syndromes.c[static_cast<size_t>(i)] = syndrome;
        noError = noError && syndrome == 0;
    }
    if (noError) {
        return true;
    }
    syndromes.normalise(twoS - 1);

    // The Euclidean algorithm on x^twoS and the syndromes, until the
    // remainder's degree drops below twoS / 2: the remainder is then the
    // evaluator and t the locator (both up to a common factor).
    TPoly rLast{array(1)};
    std::fill(rLast.c.begin(), rLast.c.end(), 0);
    rLast.c[static_cast<size_t>(twoS)] = 1;
    rLast.degree = twoS;
    TPoly r = syndromes;
    TPoly tLast{array(2)};
    tLast.setConstant(0);
    TPoly t{array(3)};
    t.setConstant(1);
    TPoly q{array(4)};
    TPoly product{array(5)};

    while (r.degree >= twoS / 2) {
        // Shift: (rLastLast, rLast, r) = (rLast, r, rLastLast), the same for t.
        swapPolys(rLast, r);
        swapPolys(tLast, t);
        if (rLast.isZero()) {
            return false;
        }
        // Divide rLastLast (now in r) by rLast, keeping the quotient q and the remainder r.
        std::fill(q.c.begin(), q.c.end(), 0);
        q.degree = 0;
        const int32_t dltInverse = field.inverse(rLast.lead());
        while (r.degree >= rLast.degree && !r.isZero()) {
            const int32_t degreeDiff = r.degree - rLast.degree;
            const int32_t scale = field.multiply(r.lead(), dltInverse);
            q.c[static_cast<size_t>(degreeDiff)] ^= scale;
            q.normalise(std::max(q.degree, degreeDiff));
            for (int32_t i = 0; i <= rLast.degree; ++i) {
                r.c[static_cast<size_t>(i + degreeDiff)] ^= field.multiply(rLast.at(i), scale);
            }
            r.normalise(r.degree);
        }
        // t = q * tLast + tLastLast (tLastLast is in t after the shift).
        std::fill(product.c.begin(), product.c.end(), 0);
        int32_t productDegree = 0;
        if (!q.isZero() && !tLast.isZero()) {
            productDegree = q.degree + tLast.degree;
            for (int32_t i = 0; i <= q.degree; ++i) {
                for (int32_t j = 0; j <= tLast.degree; ++j) {
                    product.c[static_cast<size_t>(i + j)] ^= field.multiply(q.at(i), tLast.at(j));
                }
            }
        }
        const int32_t top = std::max(productDegree, t.degree);
        for (int32_t i = 0; i <= t.degree; ++i) {
            product.c[static_cast<size_t>(i)] ^= t.at(i);
        }
        product.normalise(top);
        swapPolys(t, product);
        if (r.degree >= rLast.degree) {
            return false;
        }
    }

    const int32_t sigmaTildeAtZero = t.at(0);
    if (sigmaTildeAtZero == 0) {
        return false;
    }
    // Scale so that sigma(0) = 1: sigma = t * inv, omega = r * inv.
    const int32_t inv = field.inverse(sigmaTildeAtZero);
    for (int32_t i = 0; i <= t.degree; ++i) {
        t.c[static_cast<size_t>(i)] = field.multiply(t.at(i), inv);
    }
    for (int32_t i = 0; i <= r.degree; ++i) {
        r.c[static_cast<size_t>(i)] = field.multiply(r.at(i), inv);
    }
    t.normalise(t.degree);
    r.normalise(r.degree);
    const TPoly& sigma = t;
    const TPoly& omega = r;
    // A locator of degree 0 claims no error although the syndromes say there is
    // one: the block is beyond repair, not clean.
    if (sigma.degree == 0) {
        return false;
    }

    // Chien search: the error locations X_k (inverses of sigma's roots); sigma
    // must have as many distinct roots as its degree.
    const int32_t numErrors = sigma.degree;
    const std::span<int32_t> locations = array(6).first(static_cast<size_t>(numErrors));
    if (numErrors == 1) {
        // sigma(x) = 1 + X x: the location is the x coefficient itself.
        locations[0] = sigma.at(1);
    } else {
        int32_t found = 0;
        for (int32_t i = 1; i < field.Size() && found < numErrors; ++i) {
            if (sigma.evaluateAt(field, i) == 0) {
                locations[static_cast<size_t>(found++)] = field.inverse(i);
            }
        }
        if (found != numErrors) {
            return false;
        }
    }

    // Forney's formula: the error value at each location, applied at once.
    const std::span<int32_t> magnitudes = array(7).first(static_cast<size_t>(numErrors));
    const size_t s = locations.size();
    for (size_t i = 0; i < s; ++i) {
        const int32_t xiInverse = field.inverse(locations[i]);
        // The derivative of sigma at X_i^-1, written as the product of (1 + X_j / X_i).
        int32_t denominator = 1;
        for (size_t j = 0; j < s; ++j) {
            if (i != j) {
                const int32_t term = field.multiply(locations[j], xiInverse);
                denominator = field.multiply(denominator, term ^ 1);
            }
        }
        int32_t magnitude = field.multiply(omega.evaluateAt(field, xiInverse), field.inverse(denominator));
        if (field.GeneratorBase() != 0) {
            magnitude = field.multiply(magnitude, xiInverse);
        }
        magnitudes[i] = magnitude;
    }
    const auto blockLength = static_cast<int32_t>(received.size());
    for (size_t k = 0; k < s; ++k) {
        const int32_t position = blockLength - 1 - field.log(locations[k]);
        if (position < 0) {
            return false;
        }
        received[static_cast<size_t>(position)] ^= magnitudes[k];
    }
    return true;
}

} // namespace pavonis
