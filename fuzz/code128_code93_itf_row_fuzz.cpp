// Fuzz target: arbitrary rows through the Code 128, Code 93 and Interleaved
// 2 of 5 readers.
//
// Input: the first byte picks the pixels per run unit (1-4), each further byte
// is one run of 1 + byte mod 16 units, colours alternating from white, so that
// start, stop and guard patterns are easy to reach. Each reader's decodeRow
// runs on the row; a result must keep the reader's promises (Code 128: raw code
// values from a start code to 106; Code 93: non-empty ASCII text; Interleaved
// 2 of 5: an even, non-zero number of digits), two points left to right, and
// the row must be unchanged afterwards. A violation aborts; memory faults are
// left to the sanitizers.
#include "engine/common/bit_array.h"
#include "engine/common/decode_hints.h"
#include "engine/linear/code128_reader.h"
#include "engine/linear/code93_reader.h"
#include "engine/linear/itf_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace pavonis;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkPoints(const TReadResult& result) {
    const auto& points = result.resultPoints();
    check(points.size() == 2);
    check(points[0].x() <= points[1].x());
}

void checkCode128(const TReadResult* result) {
    if (result == nullptr) {
        return;
    }
    const auto& raw = result->rawBytes();
    check(raw.size() >= 3);
    check(raw.front() >= TCode128Reader::CODE_START_A && raw.front() <= TCode128Reader::CODE_START_C);
    check(raw.back() == TCode128Reader::CODE_STOP);
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
        check(raw[i] < TCode128Reader::CODE_START_A);
    }
    for (const char16_t c : result->text()) {
        check(c < 256);
    }
    checkPoints(*result);
}

void checkCode93(const TReadResult* result) {
    if (result == nullptr) {
        return;
    }
    check(!result->text().empty());
    for (const char16_t c : result->text()) {
        check(c < 128);
    }
    checkPoints(*result);
}

void checkITF(const TReadResult* result) {
    if (result == nullptr) {
        return;
    }
    const std::u16string& text = result->text();
    check(!text.empty() && text.size() % 2 == 0);
    for (const char16_t c : text) {
        check(c >= u'0' && c <= u'9');
    }
    checkPoints(*result);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const int32_t unit = 1 + data[0] % 4;
    int32_t width = 0;
    for (size_t i = 1; i < size; ++i) {
        width += (1 + data[i] % 16) * unit;
    }
    if (width > 40000) {
        return 0;
    }
    auto row = TBitArrayHelpers::CreateBitArray(width);
    int32_t x = 0;
    for (size_t i = 1; i < size; ++i) {
        const int32_t run = (1 + data[i] % 16) * unit;
        if (i % 2 == 0) {
            row->setRange(x, x + run);
        }
        x += run;
    }
    const std::vector<int32_t> before = row->Bits();

    static TCode128Reader code128;
    static TCode93Reader code93;
    static TITFReader itf;
    TDecodeHints gs1;
    gs1.put(TDecodeHintType::ASSUME_GS1);
    TDecodeHints anyLength;
    anyLength.put(TDecodeHintType::ALLOWED_LENGTHS, std::vector<int32_t>{0, 2, 4});

    checkCode128(code128.decodeRow(0, *row, nullptr).get());
    checkCode128(code128.decodeRow(0, *row, &gs1).get());
    checkCode93(code93.decodeRow(0, *row, nullptr).get());
    checkITF(itf.decodeRow(0, *row, nullptr).get());
    checkITF(itf.decodeRow(0, *row, &anyLength).get());
    check(row->Bits() == before);
    return 0;
}
