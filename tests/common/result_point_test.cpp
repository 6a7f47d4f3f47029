// TResultPoint and TResultPointHelpers: text form, equality, hash, distance
// and the ordering of three patterns.
#include "engine/common/result_point.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>

namespace pavonis {
namespace {

TEST(ResultPoint, ToStringFormatsOnceAndKeepsTheText) {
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
    point.setX(3.0f);
    EXPECT_EQ(point.x(), 3.0f);
    EXPECT_EQ(point.ToString(), u"(1.5),(-2)"); // the first text stays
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
        EXPECT_EQ(testCase.a.Equals(&testCase.b), testCase.equal);
        EXPECT_EQ(testCase.a.GetHashCode() == testCase.b.GetHashCode(), testCase.sameHash);
    }
    const TResultPoint point(1.0f, 2.0f);
    EXPECT_FALSE(point.Equals(nullptr));

    // 1.0f is 0x3F800000, stored little-endian as 00 00 80 3F; read back in
    // reversed byte order that is 0x0000803F = 32831.
    EXPECT_EQ(TResultPoint(1.0f, 0.0f).GetHashCode(), 31 * 32831);
    EXPECT_EQ(TResultPoint(0.0f, 1.0f).GetHashCode(), 32831);
    // -0 is 0x80000000: bytes 00 00 00 80, reversed 0x00000080.
    EXPECT_EQ(TResultPoint(-0.0f, 0.0f).GetHashCode(), 31 * 128);
}

TEST(ResultPoint, SettingAnEqualValueKeepsTheStoredBits) {
    TResultPoint point(0.0f, 0.0f);
    const int32_t hash = point.GetHashCode();
    point.setX(-0.0f); // equal to +0: nothing changes, not even the bits
    EXPECT_EQ(point.GetHashCode(), hash);
    point.setX(1.0f);
    EXPECT_EQ(point.GetHashCode(), 31 * 32831);
}

TEST(ResultPointHelpers, Distance) {
    const auto a = TResultPointHelpers::CreateResultPoint(1.0f, 1.0f);
    const auto b = TResultPointHelpers::CreateResultPoint(4.0f, 5.0f);
    EXPECT_EQ(TResultPointHelpers::distance(*a, *b), 5.0f);
    EXPECT_EQ(TResultPointHelpers::distance(*a, *a), 0.0f);
    const auto origin = TResultPointHelpers::CreateResultPoint();
    EXPECT_EQ(origin->x(), 0.0f);
    EXPECT_EQ(origin->y(), 0.0f);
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
            points.push_back(TResultPointHelpers::CreateResultPoint(p.x, p.y));
        }
        TResultPointHelpers::orderBestPatterns(points);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(points[i]->x(), testCase.out[i].x) << i;
            EXPECT_EQ(points[i]->y(), testCase.out[i].y) << i;
        }
    }
    // All distances tie: step 2 wins, p0 is the corner B; z = 0 keeps A = p1, C = p2.
    TResultPoints same{TResultPointHelpers::CreateResultPoint(), TResultPointHelpers::CreateResultPoint(),
                       TResultPointHelpers::CreateResultPoint()};
    const auto before = same;
    TResultPointHelpers::orderBestPatterns(same);
    EXPECT_EQ(same, (TResultPoints{before[1], before[0], before[2]}));

    TResultPoints two{TResultPointHelpers::CreateResultPoint(), TResultPointHelpers::CreateResultPoint()};
    EXPECT_THROW(TResultPointHelpers::orderBestPatterns(two), std::invalid_argument);
}

TEST(ResultPointEventObject, KeepsTheCallback) {
    int calls = 0;
    const TResultPointEventObject event([&](const std::shared_ptr<IResultPoint>&) { ++calls; });
    event.Event()(TResultPointHelpers::CreateResultPoint());
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace pavonis
