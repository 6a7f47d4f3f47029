/*
 * Checks finite field arithmetic and the polynomials built on it. The listed fields are compared
 * with a slow bitwise multiplication that needs no tables, and two of them also with literal
 * values. The polynomial tests then rely on that arithmetic: they check the stored form, sums,
 * products, division, evaluation and text against algebraic identities. A polynomial is tied to
 * the field instance it was made with, so the error tests mix instances on purpose, including two
 * with equal parameters.
 */
#include "engine/common/generic_gf.h"
#include "engine/common/generic_gf_poly.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pavonis {
namespace {

// Expected parameters of one field. The field is held as a function pointer, so it is fetched when
// a test runs and not while the static data is set up.
struct FieldCase {
    const char* name;
    const TGenericGF& (*field)();
    int32_t primitive;
    int32_t size;
    int32_t generatorBase;
};

// In each row the primitive has its highest bit at the value of size (0x11D has bit 256 set),
// which slowMultiply needs for its reduction.
const FieldCase kFields[] = {
    {"GF1024", GF1024, 0x409, 1024, 1},
    {"GF4096", GF4096, 0x1069, 4096, 1},
    {"GF64", GF64, 0x43, 64, 1},
    {"GF16", GF16, 0x13, 16, 1},
    {"DataMatrixGF256", DataMatrixGF256, 0x12D, 256, 1},
    {"QRCodeGF256", QRCodeGF256, 0x11D, 256, 0},
    {"GF64B", GF64B, 0x43, 64, 1},
    {"GF256B", GF256B, 0x12D, 256, 1},
};

// Carry-less multiplication reduced by the primitive polynomial: the slow
// definition the table lookups must agree with.
int32_t slowMultiply(int32_t a, int32_t b, int32_t primitive, int32_t size) {
    // Adds up the shifted copies of a chosen by the bits of b, with XOR as the sum. For 2 * 128
    // with 0x11D, seven doublings take a from 2 to 256, which reduces to 256 ^ 285 = 29; the one
    // set bit of b then adds 29 to the product.
    int32_t product = 0;
    while (b != 0) {
        if (b & 1) {
            product ^= a;
        }
        b >>= 1;
        a <<= 1;
        // One XOR is enough: a was below size before the shift, so it is now below 2 * size, and
        // the primitive's top bit clears the overflow bit.
        if (a >= size) {
            a ^= primitive;
        }
    }
    return product;
}

TEST(GenericGF, TablesAndArithmeticAgreeWithTheFieldDefinition) {
    for (const FieldCase& c : kFields) {
        const TGenericGF& gf = c.field();
        EXPECT_EQ(gf.Size(), c.size) << c.name;
        EXPECT_EQ(gf.GeneratorBase(), c.generatorBase) << c.name;
        EXPECT_EQ(gf.exp(0), 1) << c.name;
        // The powers repeat after size - 1 steps, so this exponent wraps round to 1, the same
        // value as exp(0).
        EXPECT_EQ(gf.exp(c.size - 1), 1) << c.name;
        EXPECT_EQ(gf.log(1), 0) << c.name;
        EXPECT_EQ(gf.inverse(1), 1) << c.name;
        // alpha is primitive: its powers run through every non-zero element once.
        std::vector<bool> seen(static_cast<size_t>(c.size), false);
        // There are size - 1 exponents and as many non-zero elements, so staying in range without
        // a repeat proves that all of them are reached. The range checks are ASSERTs because e
        // indexes the vector right after them.
        for (int32_t i = 0; i < c.size - 1; ++i) {
            const int32_t e = gf.exp(i);
            ASSERT_GT(e, 0) << c.name;
            ASSERT_LT(e, c.size) << c.name;
            ASSERT_FALSE(seen[static_cast<size_t>(e)]) << c.name << " repeats at " << i;
            seen[static_cast<size_t>(e)] = true;
            ASSERT_EQ(gf.log(e), i) << c.name;
        }
        // All pairs are tried up to size 256. Larger fields are sampled: 4096 elements at step 37
        // give 111 values per operand, about 12,000 products where the full set would be over 16
        // million.
        const int32_t step = c.size > 256 ? 37 : 1;
        for (int32_t a = 0; a < c.size; a += step) {
            for (int32_t b = 0; b < c.size; b += step) {
                ASSERT_EQ(gf.multiply(a, b), slowMultiply(a, b, c.primitive, c.size))
                    << c.name << " " << a << "*" << b;
            }
            // Zero has no inverse; asking for it throws, as the argument error test shows.
            if (a != 0) {
                ASSERT_EQ(gf.multiply(a, gf.inverse(a)), 1) << c.name << " " << a;
            }
        }
    }
}

TEST(GenericGF, KnownValuesOfTheTwoFieldsInUse) {
    const TGenericGF& qr = QRCodeGF256();
    // Powers of 2: doubling 128 gives 256, and 256 ^ 0x11D = 29 is the first reduced value.
    const std::vector<int32_t> qrStart{1, 2, 4, 8, 16, 32, 64, 128, 29, 58, 116};
    for (size_t i = 0; i < qrStart.size(); ++i) {
        EXPECT_EQ(qr.exp(static_cast<int32_t>(i)), qrStart[i]);
    }
    EXPECT_EQ(qr.multiply(2, 128), 29);
    // 2 * 142 = 284 = 0x11C, and 0x11C ^ 0x11D = 1.
    EXPECT_EQ(qr.inverse(2), 142);
    EXPECT_EQ(qr.ToString(), "GF(0x11d,256)");

    const TGenericGF& dm = DataMatrixGF256();
    // The same doubling with the other primitive: 256 ^ 0x12D = 45, so the two sequences part at
    // the ninth entry.
    const std::vector<int32_t> dmStart{1, 2, 4, 8, 16, 32, 64, 128, 45, 90, 180};
    for (size_t i = 0; i < dmStart.size(); ++i) {
        EXPECT_EQ(dm.exp(static_cast<int32_t>(i)), dmStart[i]);
    }
    EXPECT_EQ(dm.multiply(2, 128), 45);
    // 2 * 150 = 300 = 0x12C, and 0x12C ^ 0x12D = 1.
    EXPECT_EQ(dm.inverse(2), 150);
    EXPECT_EQ(TGenericGF::addOrSubtract(0x5A, 0xFF), 0xA5);
    // Zero has no logarithm, so a product with zero on either side cannot come from adding
    // logarithms and is checked in both positions.
    EXPECT_EQ(dm.multiply(0, 77), 0);
    EXPECT_EQ(dm.multiply(77, 0), 0);
}

// Exception is named by the caller and Call is deduced. Classes derived from Exception are
// accepted too, but std::invalid_argument and std::runtime_error are unrelated, so neither passes
// for the other. The message must match letter for letter, spelling included.
template <typename Exception, typename Call>
void expectThrowsWithMessage(Call call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), message);
    } catch (...) {
        ADD_FAILURE() << "wrong exception class for \"" << message << "\"";
    }
}

TEST(GenericGF, ArgumentErrorsCarryTheirMessagesAndClasses) {
    const TGenericGF& gf = QRCodeGF256();
    const TGenericGFPoly poly(gf, {3, 1});
    const TGenericGFPoly otherFieldPoly(GF256B(), {3, 1});
    // DataMatrixGF256 and GF256B have the same primitive, size and base in kFields, which makes
    // them the pair to show that fields are compared by instance and not by value.
    const TGenericGFPoly sameValueOtherInstance(DataMatrixGF256(), {1});
    expectThrowsWithMessage<std::invalid_argument>([&] { gf.log(0); }, "wrong argument");
    expectThrowsWithMessage<std::runtime_error>([&] { gf.inverse(0); }, "Artithmetic Exception");
    expectThrowsWithMessage<std::invalid_argument>([&] { gf.buildMonomial(-1, 1); }, "Wrong argument");
    expectThrowsWithMessage<std::invalid_argument>([&] { TGenericGFPoly(gf, {}); }, "Wrong arguments");
    expectThrowsWithMessage<std::invalid_argument>([&] { poly.multiplyByMonomial(-1, 1); },
                                                   "Wrong arguments");
    expectThrowsWithMessage<std::invalid_argument>([&] { poly.divide(gf.Zero()); }, "Divide by 0");
    const std::string fieldMessage = "GenericGFPolys do not have same GenericGF field";
    expectThrowsWithMessage<std::invalid_argument>([&] { poly.addOrSubtract(otherFieldPoly); }, fieldMessage);
    expectThrowsWithMessage<std::invalid_argument>([&] { poly.multiply(otherFieldPoly); }, fieldMessage);
    expectThrowsWithMessage<std::invalid_argument>([&] { poly.divide(otherFieldPoly); }, fieldMessage);
    // Equal fields are still different instances.
    const TGenericGFPoly gf256bPoly(GF256B(), {1});
    expectThrowsWithMessage<std::invalid_argument>([&] { gf256bPoly.addOrSubtract(sameValueOtherInstance); },
                                                   fieldMessage);
}

TEST(GenericGFPoly, NormalisesLeadingZeros) {
    const TGenericGF& gf = QRCodeGF256();
    // Coefficients run from the highest power down to the constant term.
    struct Case {
        std::vector<int32_t> given;
        std::vector<int32_t> stored;
        int32_t degree;
        bool isZero;
    };
    // Leading zeros are dropped, so {0, 0, 5, 1} becomes 5x + 1 with degree 1. An all-zero list
    // keeps a single 0, and trailing zeros stay because they carry the degree.
    const Case cases[] = {
        {{0, 0, 5, 1}, {5, 1}, 1, false},
        {{0, 0, 0}, {0}, 0, true},
        {{0}, {0}, 0, true},
        {{7}, {7}, 0, false},
        {{1, 0, 0}, {1, 0, 0}, 2, false},
    };
    for (const Case& c : cases) {
        const TGenericGFPoly poly(gf, c.given);
        EXPECT_EQ(poly.get_coefficients(), c.stored);
        EXPECT_EQ(poly.get_Degree(), c.degree);
        EXPECT_EQ(poly.get_isZero(), c.isZero);
    }
    const TGenericGFPoly poly(gf, {0, 0, 5, 1});
    // The index here is the power, the reverse of the vector order: 0 is the constant term, stored
    // last.
    EXPECT_EQ(poly.getCoefficient(0), 1);
    EXPECT_EQ(poly.getCoefficient(1), 5);
}

TEST(GenericGFPoly, SumsProductsAndDivisionAgree) {
    const TGenericGF& gf = QRCodeGF256();
    const auto make = [&](std::vector<int32_t> c) { return TGenericGFPoly(gf, std::move(c)); };
    const auto a = make({1, 3, 2});     // x^2 + 3x + 2
    const auto b = make({5, 0, 17, 9}); // 5x^3 + 17x + 9
    // Addition is XOR, so each polynomial is its own negative.
    EXPECT_TRUE(a.addOrSubtract(a).get_isZero());
    // The shorter operand is lined up at the constant term: 5 is carried over from b, then 1 ^ 0,
    // 3 ^ 17 and 2 ^ 9.
    EXPECT_EQ(a.addOrSubtract(b).get_coefficients(), (std::vector<int32_t>{5, 1, 3 ^ 17, 2 ^ 9}));
    EXPECT_EQ(a.addOrSubtract(gf.Zero()), a);
    EXPECT_EQ(gf.Zero().addOrSubtract(b), b);
    // Leading terms that cancel disappear.
    EXPECT_EQ(b.addOrSubtract(make({5, 0, 0, 0})).get_coefficients(), (std::vector<int32_t>{17, 9}));

    // (x + 1)(x + 2) = x^2 + 3x + 2 in characteristic 2.
    EXPECT_EQ(make({1, 1}).multiply(make({1, 2})).get_coefficients(), a.get_coefficients());
    EXPECT_TRUE(a.multiply(gf.Zero()).get_isZero());
    EXPECT_EQ(a.multiply(1), a);
    EXPECT_TRUE(a.multiply(0).get_isZero());
    EXPECT_EQ(a.multiply(2).get_coefficients(), (std::vector<int32_t>{2, 6, 4}));
    // Multiplying by x^2 appends two zero coefficients.
    EXPECT_EQ(a.multiplyByMonomial(2, 1).get_coefficients(), (std::vector<int32_t>{1, 3, 2, 0, 0}));
    EXPECT_EQ(gf.buildMonomial(3, 9).get_coefficients(), (std::vector<int32_t>{9, 0, 0, 0}));
    EXPECT_EQ(gf.buildMonomial(3, 0), gf.Zero());

    // a * b + r divided by b gives back a and r.
    const auto r = make({200, 31});
    // r has degree 1, below the degree 3 of b, so it is a valid remainder and the division has
    // exactly one answer.
    const auto dividend = a.multiply(b).addOrSubtract(r);
    const auto [quotient, remainder] = dividend.divide(b);
    EXPECT_EQ(quotient.get_coefficients(), a.get_coefficients());
    EXPECT_EQ(remainder.get_coefficients(), r.get_coefficients());

    // Evaluation: at 0 the constant term, at 1 the sum, elsewhere Horner.
    EXPECT_EQ(b.evaluateAt(0), 9);
    EXPECT_EQ(b.evaluateAt(1), 5 ^ 17 ^ 9);
    const int32_t x = 77;
    EXPECT_EQ(b.evaluateAt(x), gf.multiply(5, gf.multiply(x, gf.multiply(x, x))) ^ gf.multiply(17, x) ^ 9);
    // Evaluating a product must equal multiplying the two evaluations, which ties polynomial and
    // field multiplication together.
    EXPECT_EQ(a.multiply(b).evaluateAt(x), gf.multiply(a.evaluateAt(x), b.evaluateAt(x)));
}

TEST(GenericGFPoly, TextFormWritesPowersOfAlpha) {
    const TGenericGF& gf = QRCodeGF256();
    // Coefficients are written as powers of a: 3 is a^25 in this field and 2 is plain a. A
    // coefficient of 1 is left out except in the constant term, and zero terms are skipped.
    EXPECT_EQ(TGenericGFPoly(gf, {1, 3, 2}).ToString(), "x^2 + a^25x + a");
    EXPECT_EQ(TGenericGFPoly(gf, {4, 0, 1}).ToString(), "a^2x^2 + 1");
    EXPECT_EQ(TGenericGFPoly(gf, {1, 0}).ToString(), "x");
}

} // namespace
} // namespace pavonis
