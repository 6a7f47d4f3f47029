// pavonis-scan's output: UTF-8 conversion, JSON string escaping, and the
// plain and JSON lines of found, not found and unreadable files.
#include "tools/scan/scan_output.h"

#include <gtest/gtest.h>
#include <string>

namespace pavonis::scan {
namespace {

// A surrogate without its partner becomes U+FFFD (EF BF BD) and leaves the next unit alone: D800
// followed by x gives EF BF BD and then x.
TEST(ScanOutput, Utf8) {
    struct TCase {
        std::u16string text;
        std::string expected;
    };
    const TCase cases[] = {
        {u"abc", "abc"},
        {u"\u00e9", "\xc3\xa9"},
        {u"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},                    // surrogate pair
        {std::u16string(1, u'\xD800') + u"x", "\xef\xbf\xbdx"}, // lone high surrogate
        {std::u16string(1, u'\xDC00'), "\xef\xbf\xbd"},         // lone low surrogate
        {std::u16string(1, u'\0'), std::string(1, '\0')},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(toUtf8(testCase.text), testCase.expected);
    }
}

TEST(ScanOutput, JsonStringEscaping) {
    struct TCase {
        std::string text;
        std::string expected;
    };
    // The expected texts are raw strings, so \n in them is a backslash and an n, as in the JSON
    // itself; the last case is an ordinary literal because a raw one would not turn \xc3 into a
    // byte. The NUL case passes its length, 7, since the text would otherwise end at the NUL. DEL
    // (7F) is escaped too, though JSON does not demand it.
    const TCase cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"line1\nline2\r\n", R"("line1\nline2\r\n")"},
        {"tab\there\b\f", R"("tab\there\b\f")"},
        {std::string("nul\0end", 7), R"("nul\u0000end")"},
        {"\x1d\x7f", R"("\u001d\u007f")"},
        {"caf\xc3\xa9 /", "\"caf\xc3\xa9 /\""}, // UTF-8 and '/' pass unchanged
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(jsonString(testCase.text), testCase.expected);
    }
}

TEST(ScanOutput, Lines) {
    TFileOutcome found;
    found.file = "dir/a \"b\".png";
    found.result = std::make_unique<TReadResult>(
        u"x\ny", std::vector<uint8_t>{}, TResultPoints{TResultPoint(1.5f, 2.0f), TResultPoint(30.0f, 2.0f)},
        TBarcodeFormat::CODE_39);
    // ERROR_CORRECTION_LEVEL goes in before BYTE_SEGMENTS but is printed after it: the order in
    // the line is not the order of insertion.
    found.result->putMetadata(TResultMetadataType::ORIENTATION, TResultMetaData::CreateIntegerMetadata(270));
    found.result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                              TResultMetaData::CreateStringMetadata(u"H"));
    auto segments = TByteSegments::Create();
    // A segment prints as one string with two lower-case hex digits per byte, so 00 keeps both its
    // zeros.
    segments->Add({0x00, 0xAB});
    found.result->putMetadata(TResultMetadataType::BYTE_SEGMENTS,
                              TResultMetaData::CreateByteSegmentsMetadata(segments));
    // Times print with three decimals: 1.23449 gives 1.234, and 0.5 below gives 0.500.
    found.ms = 1.23449;
    EXPECT_EQ(jsonLine(found),
              R"({"file": "dir/a \"b\".png", "found": true, "format": "CODE_39", "text": "x\ny", )"
              R"("points": [[1.5, 2], [30, 2]], "metadata": {"ORIENTATION": 270, )"
              R"("BYTE_SEGMENTS": ["00ab"], "ERROR_CORRECTION_LEVEL": "H"}, "ms": 1.234})");
    // The plain line keeps the line break of the text unescaped and leaves out points, metadata
    // and time.
    EXPECT_EQ(plainLine(found), "dir/a \"b\".png: CODE_39: x\ny");

    // Neither result nor error is set: that is what counts as not found.
    TFileOutcome none;
    none.file = "n.png";
    none.ms = 0.5;
    EXPECT_EQ(jsonLine(none), R"({"file": "n.png", "found": false, "ms": 0.500})");
    EXPECT_EQ(plainLine(none), "n.png: no result");

    // With an error the JSON line carries no time.
    TFileOutcome broken;
    broken.file = "gone.png";
    broken.error = "No such file or directory";
    EXPECT_EQ(jsonLine(broken),
              R"({"file": "gone.png", "found": false, "error": "No such file or directory"})");
    EXPECT_EQ(plainLine(broken), "gone.png: error: No such file or directory");
}

} // namespace
} // namespace pavonis::scan
