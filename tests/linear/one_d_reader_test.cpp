// TOneDReader: the order rows are visited in, the mirrored attempt, the
// rotated retry under TRY_HARDER, recordPattern and patternVariance.
#include "engine/linear/one_d_reader.h"
#include "support/row_fixture.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace pavonis {
namespace {

using test::frameOfModules;
using test::modulesOfWidths;
using test::rowOfModules;
using test::TBinaryFrame;

// A row reader that records every call and "finds" a symbol when `accept`
// says so, with points at the first bar's two edges.
class TRecordingReader : public TOneDReader {
public:
    struct TCall {
        int32_t rowNumber;
        bool hadCallback;
    };

    std::function<bool(const TBitArray& row)> accept = [](const TBitArray&) { return false; };
    std::optional<int32_t> reportOrientation;
    std::vector<TCall> calls;

    std::unique_ptr<TReadResult> decodeRow(int32_t rowNumber, TBitArray& row,
                                           const TDecodeHints* hints) override {
        calls.push_back(
            {rowNumber, TDecodeHints::contains(hints, TDecodeHintType::NEED_RESULT_POINT_CALLBACK)});
        if (!accept(row)) {
            return nullptr;
        }
        const int32_t barStart = row.getNextSet(0);
        const int32_t barEnd = row.getNextUnset(barStart);
        const auto y = static_cast<float>(rowNumber);
        auto result =
            std::make_unique<TReadResult>(u"found", std::vector<uint8_t>{},
                                          TResultPoints{TResultPoint(static_cast<float>(barStart), y),
                                                        TResultPoint(static_cast<float>(barEnd), y)},
                                          // A format with strong checks: its reads need no second line
                                          // (row_agreement_test.cpp covers the ones that do).
                                          TBarcodeFormat::CODE_128);
        if (reportOrientation) {
            result->putMetadata(TResultMetadataType::ORIENTATION, *reportOrientation);
        }
        return result;
    }

    std::vector<int32_t> rowsVisited() const {
        std::vector<int32_t> rows;
        for (const auto& call : calls) {
            rows.push_back(call.rowNumber);
        }
        return rows;
    }
};

// Vertical stripes over the whole frame: every row has contrast.
TBitmap stripes(int32_t height) {
    return frameOfModules(modulesOfWidths({1, 1, 1, 1, 1, 1, 1}), 4, 6, height);
}

// Each row is decoded twice (as it is, then mirrored).
std::vector<int32_t> twice(const std::vector<int32_t>& rows) {
    std::vector<int32_t> doubled;
    for (const int32_t row : rows) {
        doubled.push_back(row);
        doubled.push_back(row);
    }
    return doubled;
}

TEST(OneDReader, VisitsRowsFromTheMiddleOutwardsUntilOneFallsOff) {
    struct TCase {
        int32_t height;
        std::vector<int32_t> rows;
    };
    std::vector<int32_t> hundred{50};
    for (int32_t step = 5; step <= 50; step += 5) {
        hundred.push_back(50 - step);
        if (50 + step < 100) {
            hundred.push_back(50 + step);
        }
    }
    std::vector<int32_t> hundredOne = hundred;
    hundredOne.push_back(100);
    const TCase cases[] = {
        {1, {0}},          // the second position, -5, ends the scan
        {7, {3}},          // -2 ends it
        {12, {6, 1, 11}},  // -4 ends it
        {100, hundred},    // ..., 5, 95, 0, then 100 ends it
        {101, hundredOne}, // row 100 is visited, then -5 ends it
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.height);
        TBinaryFrame frame(stripes(testCase.height));
        TRecordingReader reader;
        EXPECT_EQ(reader.decode(*frame.image, nullptr), nullptr);
        EXPECT_EQ(reader.rowsVisited(), twice(testCase.rows));
    }
    // Spot check of the documented order for height 100.
    EXPECT_THAT(std::vector<int32_t>(hundred.begin(), hundred.begin() + 5),
                ::testing::ElementsAre(50, 45, 55, 40, 60));
    EXPECT_THAT(std::vector<int32_t>(hundred.end() - 3, hundred.end()), ::testing::ElementsAre(5, 95, 0));
}

TEST(OneDReader, RowsWithoutContrastAreSkipped) {
    TBitmap frame = stripes(30);
    // Height 30 visits 15, 10, 20, 5, 25, 0. Rows 10-19 half grey 100, half grey 110: their histogram has no
    // two separate peaks, so they give no black row; the scan goes on past them.
    for (int32_t y = 10; y < 20; ++y) {
        uint8_t* line = frame.ScanLine(y);
        std::fill(line, line + frame.Stride() / 2, uint8_t{100});
        std::fill(line + frame.Stride() / 2, line + frame.Stride(), uint8_t{110});
    }
    TBinaryFrame image(frame);
    TRecordingReader reader;
    EXPECT_EQ(reader.decode(*image.image, nullptr), nullptr);
    EXPECT_EQ(reader.rowsVisited(), twice({20, 5, 25, 0})); // 15 and 10 skipped
}

TEST(OneDReader, MirroredAttemptMapsPointsBackAndHidesTheCallback) {
    // One bar at x 85-94 of a 100-pixel row: the reader accepts a row whose
    // first bar lies in its left quarter, which only the mirrored row has.
    const TBitmap frame = frameOfModules(modulesOfWidths({0, 80, 10}), 1, 5, 40);
    ASSERT_EQ(frame.Width(), 100);
    TBinaryFrame image(frame);
    TRecordingReader reader;
    reader.accept = [](const TBitArray& row) { return row.getNextSet(0) < 25; };

    TDecodeHints hints;
    int32_t reported = 0;
    auto callback = std::make_shared<TResultPointEventObject>([&](const TResultPoint&) { ++reported; });
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK, callback);

    const auto result = reader.decode(*image.image, &hints);
    ASSERT_NE(result, nullptr);
    // Found on the first row (20), second attempt: the mirrored row's bar is
    // at 5-14, i.e. points 5 and 15 there, 94 and 84 in the frame.
    ASSERT_EQ(reader.calls.size(), 2u);
    EXPECT_TRUE(reader.calls[0].hadCallback);
    EXPECT_FALSE(reader.calls[1].hadCallback);
    EXPECT_FLOAT_EQ(result->resultPoints()[0].x(), 94.0f);
    EXPECT_FLOAT_EQ(result->resultPoints()[1].x(), 84.0f);
    EXPECT_FLOAT_EQ(result->resultPoints()[0].y(), 20.0f);
    EXPECT_EQ(result->ResultMetaData(), nullptr);
    // The caller's table holds the same callback object afterwards.
    const auto* kept =
        hints.getIf<std::shared_ptr<TResultPointEventObject>>(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->get(), callback.get());
}

TEST(OneDReader, RotatedRetryUnderTryHarder) {
    // 120 x 80 checkerboard of 10-pixel squares: rows have contrast both ways.
    // The reader accepts only rows 80 pixels long, i.e. rows of the image
    // turned a quarter turn (counter-clockwise, 80 wide and 120 high).
    TBitmap frame(120, 80);
    for (int32_t y = 0; y < 80; ++y) {
        for (int32_t x = 0; x < 120; ++x) {
            const uint8_t value = ((x / 10 + y / 10) % 2 == 0) ? 0 : 255;
            std::fill(frame.ScanLine(y) + 3 * x, frame.ScanLine(y) + 3 * x + 3, value);
        }
    }
    struct TCase {
        const char* name;
        std::vector<TDecodeHintType> hints;
        std::optional<int32_t> reportedOrientation;
        std::optional<int32_t> expectedOrientation; // nothing: no result
    };
    const TCase cases[] = {
        {"no TRY_HARDER", {}, std::nullopt, std::nullopt},
        {"TRY_HARDER", {TDecodeHintType::TRY_HARDER}, std::nullopt, 270},
        {"TRY_HARDER_WITHOUT_ROTATION too",
         {TDecodeHintType::TRY_HARDER, TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION},
         std::nullopt,
         std::nullopt},
        {"reader's own orientation composed", {TDecodeHintType::TRY_HARDER}, 90, 0},
        {"reader's own orientation composed past 360", {TDecodeHintType::TRY_HARDER}, 180, 90},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TBinaryFrame image(frame);
        TRecordingReader reader;
        reader.accept = [](const TBitArray& row) { return row.Size() == 80; };
        reader.reportOrientation = testCase.reportedOrientation;
        TDecodeHints hints;
        for (const auto key : testCase.hints) {
            hints.put(key);
        }
        const auto result = reader.decode(*image.image, &hints);
        if (!testCase.expectedOrientation) {
            EXPECT_EQ(result, nullptr);
            continue;
        }
        ASSERT_NE(result, nullptr);
        const auto* orientation = result->ResultMetaData()->getIf<int32_t>(TResultMetadataType::ORIENTATION);
        ASSERT_NE(orientation, nullptr);
        EXPECT_EQ(*orientation, *testCase.expectedOrientation);
        // Found on rotated row 60 (the middle of 120); rotated (x, 60) is
        // original (120 - 60 - 1, x).
        const auto& points = result->resultPoints();
        ASSERT_EQ(points.size(), 2u);
        for (const auto& point : points) {
            EXPECT_FLOAT_EQ(point.x(), 59.0f);
        }
        EXPECT_LT(points[0].y(), points[1].y());
        EXPECT_FLOAT_EQ(points[1].y() - points[0].y(), 10.0f); // one square
    }
}

TEST(OneDReader, RecordPattern) {
    // 2 white, bar 2, space 3, bar 1, space 4, bar 2, 3 white: 17 pixels.
    const auto row = rowOfModules(modulesOfWidths({2, 3, 1, 4, 2}), 1, 2, 3);
    ASSERT_EQ(row->Size(), 17);
    struct TCase {
        int32_t start;
        std::vector<int32_t> counters; // expected; its size is the number of counters
        bool complete;
    };
    const TCase cases[] = {
        {2, {2, 3, 1, 4}, true},           // stops on the change after the last element
        {2, {2, 3, 1, 4, 2, 3}, true},     // the last space runs to the row's end
        {2, {2, 3, 1, 4, 2, 3, 0}, false}, // the row ends one element early
        {0, {2, 2}, true},                 // the first run may be white
        {16, {1}, true},                   // the last pixel alone
        {17, {0, 0}, false},               // starting at the row's end
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.start);
        std::vector<int32_t> counters(testCase.counters.size(), 99);
        EXPECT_EQ(TOneDReader::recordPattern(*row, testCase.start, counters), testCase.complete);
        EXPECT_EQ(counters, testCase.counters);
    }
}

TEST(OneDReader, PatternVariance) {
    constexpr int32_t noMatch = std::numeric_limits<int32_t>::max();
    struct TCase {
        std::vector<int32_t> counters;
        std::vector<int32_t> pattern;
        int32_t limit;
        int32_t expected;
    };
    const TCase cases[] = {
        {{1, 1, 1}, {2, 2, 2}, 179, noMatch}, // fewer pixels than modules
        {{4, 4, 4}, {2, 2, 2}, 179, 0},       // exact multiple
        {{6, 3, 9}, {2, 1, 3}, 0, 0},
        // unit 384 (1.5 px); deviations 0, 128, 128 -> 256 / 6 pixels = 42
        {{3, 1, 2}, {2, 1, 1}, 179, 42},
        // the same with an individual limit of 64 * 1.5 = 96 < 128
        {{3, 1, 2}, {2, 1, 1}, 64, noMatch},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(TOneDReader::patternVariance(testCase.counters, testCase.pattern, testCase.limit),
                  testCase.expected)
            << ::testing::PrintToString(testCase.counters);
    }
}

} // namespace
} // namespace pavonis
