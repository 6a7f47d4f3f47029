// TResultPoint and TResultPointHelpers: text form, equality, hash, distance
// and the ordering of three patterns.
#include "engine/common/result_point.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>

namespace pavonis {
namespace {

TEST(ResultPoint, ToStringFormatsTheCoordinates) {
    struct TCase {
        float x;
        float y;
        std::u16string expected;
    };
    const TCase cases[] = {
        {1.5f, -2.0f, u"(1.5),(-2)"},
        {0.0f, 0.0f, u"(0),(0)"},
        {123456.0f, 7.25f, u"(123456),(7.25)"},
        {0.1f, 3.0f, u"(0.100000001490116),(3)"}, // the float widened, 15 significant digits
    };
    for (const auto& testCase : cases) {
        TResultPoint point(testCase.x, testCase.y);
        EXPECT_EQ(point.ToString(), testCase.expected);
    }
    TResultPoint point(1.5f, -2.0f);
    EXPECT_EQ(point.ToString(), u"(1.5),(-2)");
    point = TResultPoint(3.0f, point.y());
    EXPECT_EQ(point.x(), 3.0f);
    EXPECT_EQ(point.ToString(), u"(3),(-2)"); // a value: the text follows the coordinates
}

TEST(ResultPoint, EqualityAndHash) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct TCase {
        TResultPoint a;
        TResultPoint b;
        bool equal;
        bool sameHash;
    };
    const TCase cases[] = {
        {{1.0f, 2.0f}, {1.0f, 2.0f}, true, true},
        {{1.0f, 2.0f}, {2.0f, 1.0f}, false, false},
        {{0.0f, 0.0f}, {-0.0f, 0.0f}, true, false}, // equal under IEEE, different bits
        {{nan, 0.0f}, {nan, 0.0f}, false, true},    // NaN equals nothing
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.a == testCase.b, testCase.equal);
        EXPECT_EQ(testCase.a.GetHashCode() == testCase.b.GetHashCode(), testCase.sameHash);
    }

    // 1.0f is 0x3F800000, stored little-endian as 00 00 80 3F; read back in
    // reversed byte order that is 0x0000803F = 32831.
    EXPECT_EQ(TResultPoint(1.0f, 0.0f).GetHashCode(), 31 * 32831);
    EXPECT_EQ(TResultPoint(0.0f, 1.0f).GetHashCode(), 32831);
    // -0 is 0x80000000: bytes 00 00 00 80, reversed 0x00000080.
    EXPECT_EQ(TResultPoint(-0.0f, 0.0f).GetHashCode(), 31 * 128);
}

TEST(ResultPoint, TheHashFollowsTheStoredBits) {
    TResultPoint point(0.0f, 0.0f);
    const int32_t hash = point.GetHashCode();
    point = TResultPoint(-0.0f, 0.0f); // equal to +0, other bits
    EXPECT_EQ(point, TResultPoint(0.0f, 0.0f));
    EXPECT_NE(point.GetHashCode(), hash);
    point = TResultPoint(1.0f, 0.0f);
    EXPECT_EQ(point.GetHashCode(), 31 * 32831);
}

TEST(ResultPointHelpers, Distance) {
    const TResultPoint a(1.0f, 1.0f);
    const TResultPoint b(4.0f, 5.0f);
    EXPECT_EQ(TResultPointHelpers::distance(a, b), 5.0f);
    EXPECT_EQ(TResultPointHelpers::distance(a, a), 0.0f);
    const TResultPoint origin;
    EXPECT_EQ(origin.x(), 0.0f);
    EXPECT_EQ(origin.y(), 0.0f);
}

TEST(ResultPointHelpers, OrderBestPatterns) {
    struct TXY {
        float x;
        float y;
    };
    struct TCase {
        const char* name;
        TXY in[3];
        TXY out[3];
    };
    const TCase cases[] = {
        // Corner (0,0) from step 2; z = -100, so A and C are swapped.
        {"corner first", {{0, 0}, {10, 0}, {0, 10}}, {{0, 10}, {0, 0}, {10, 0}}},
        // The same triangle with the corner last (step 4).
        {"corner last", {{10, 0}, {0, 10}, {0, 0}}, {{0, 10}, {0, 0}, {10, 0}}},
        // Corner in the middle (step 3); z = 100 already, no swap.
        {"corner middle", {{0, 10}, {0, 0}, {10, 0}}, {{0, 10}, {0, 0}, {10, 0}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TResultPoints points;
        for (const auto& p : testCase.in) {
            points.push_back(TResultPoint(p.x, p.y));
        }
        TResultPointHelpers::orderBestPatterns(points);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(points[i].x(), testCase.out[i].x) << i;
            EXPECT_EQ(points[i].y(), testCase.out[i].y) << i;
        }
    }
    // All distances tie: step 2 wins, p0 is the corner B; z = 0 keeps A = p1, C = p2.
    const TResultPoint origin;
    EXPECT_EQ(TResultPointHelpers::bestPatternOrder(origin, origin, origin),
              (std::array<size_t, 3>{1, 0, 2}));
    TResultPoints same{origin, origin, origin};
    TResultPointHelpers::orderBestPatterns(same);
    EXPECT_EQ(same, (TResultPoints{origin, origin, origin}));
    // The two longest sides tie (p1-p2 and p0-p2): the earlier case wins, p0 is B;
    // z = -20 then swaps A and C.
    EXPECT_EQ(TResultPointHelpers::bestPatternOrder({0, 0}, {2, 0}, {1, 10}),
              (std::array<size_t, 3>{2, 0, 1}));

    TResultPoints two{origin, origin};
    EXPECT_THROW(TResultPointHelpers::orderBestPatterns(two), std::invalid_argument);
}

TEST(ResultPointEventObject, KeepsTheCallback) {
    int calls = 0;
    const TResultPointEventObject event([&](const TResultPoint&) { ++calls; });
    event.Event()(TResultPoint());
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace pavonis
