// pavonis-scan's argument parsing: accepted forms, usage errors, and the
// hints the options turn into.
#include "tools/scan/scan_options.h"

#include "pavonis/version.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pavonis::scan {
namespace {

// Checks the command line from arguments to options, and from options to decode hints. parse
// forwards to parseScanArguments, which returns either options or a usage error; the tests look at
// which one came back before they read it. Error messages are compared in full, so their wording
// is fixed here as well. The hint test starts from parsed arguments too, and so covers both steps
// together.
std::variant<TScanOptions, TUsageError> parse(std::vector<std::string_view> arguments) {
    return parseScanArguments(arguments);
}

TEST(ScanOptions, AcceptedForms) {
    // Options and file names may be mixed, and a value may follow an equals sign or stand as the
    // next argument. After "--" everything is a file name, so "--pure" and "-" end up in files.
    const auto parsed = parse({"--json", "--formats", "QR_CODE,CODE_39", "--jobs=3", "--repeat", "5", "a.png",
                               "--try-harder", "--charset=Shift_JIS", "--", "--pure", "-"});
    ASSERT_TRUE(std::holds_alternative<TScanOptions>(parsed)) << std::get<TUsageError>(parsed).message;
    const auto& options = std::get<TScanOptions>(parsed);
    EXPECT_TRUE(options.json);
    // Vectors compare in order, so the formats have to stay in the order they were given.
    EXPECT_EQ(options.formats,
              (std::vector<TBarcodeFormat>{TBarcodeFormat::QR_CODE, TBarcodeFormat::CODE_39}));
    EXPECT_EQ(options.jobs, 3);
    EXPECT_EQ(options.repeat, 5);
    EXPECT_TRUE(options.tryHarder);
    EXPECT_FALSE(options.pure); // after "--" it is a file name
    EXPECT_EQ(options.charset, "Shift_JIS");
    EXPECT_EQ(options.files, (std::vector<std::string>{"a.png", "--pure", "-"}));
    EXPECT_FALSE(options.all);
    EXPECT_TRUE(std::get<TScanOptions>(parse({"--all", "a.png"})).all);
    // A switch with a value is refused, even when the value looks like a yes.
    EXPECT_TRUE(std::holds_alternative<TUsageError>(parse({"--all=yes", "a.png"})));

    // Every format name is accepted, including those without a reader.
    for (const TBarcodeFormat format : allBarcodeFormats()) {
        const std::string name(barcodeFormatName(format));
        const auto one = parse({"--formats", name, "x.png"});
        ASSERT_TRUE(std::holds_alternative<TScanOptions>(one)) << name;
        // The name from barcodeFormatName has to lead back to the same format, so the two
        // directions cannot drift apart.
        EXPECT_EQ(std::get<TScanOptions>(one).formats, std::vector<TBarcodeFormat>{format});
    }

    const auto limit = parse({"--max-pixels=60000000000", "a.png"});
    ASSERT_TRUE(std::holds_alternative<TScanOptions>(limit));
    EXPECT_EQ(std::get<TScanOptions>(limit).maxPixels, 60'000'000'000); // beyond 32 bits
    EXPECT_EQ(std::get<TScanOptions>(parse({"a.png"})).maxPixels, DEFAULT_MAX_PIXELS);

    const auto help = parse({"-h"});
    // Accepted although no image is given, which without -h is a usage error.
    ASSERT_TRUE(std::holds_alternative<TScanOptions>(help));
    EXPECT_TRUE(std::get<TScanOptions>(help).help);

    // --version needs no image and names the project version.
    const auto version = parse({"--version"});
    ASSERT_TRUE(std::holds_alternative<TScanOptions>(version));
    EXPECT_TRUE(std::get<TScanOptions>(version).version);
    EXPECT_FALSE(std::get<TScanOptions>(version).help);
    EXPECT_EQ(versionText(), std::string("pavonis-scan ") + PAVONIS_VERSION + "\n");
    // Guards against a version macro that is empty or has no dotted number, which the comparison
    // above would not notice as it uses the same macro.
    EXPECT_NE(std::string(PAVONIS_VERSION).find('.'), std::string::npos);
}

TEST(ScanOptions, UsageErrors) {
    struct TCase {
        std::vector<std::string_view> arguments;
        std::string message;
    };
    // Several cases sit on an edge. A trailing comma leaves an empty last name, which is refused
    // and not skipped. Format names are case-sensitive. "2x" fails because the whole value must be
    // a number. "-3" is taken as the value of --jobs, not as an option of its own. 3000000000 is
    // above the 32-bit maximum of 2147483647 and gets the same message instead of wrapping.
    // "--charset=" has a value, but an empty one, so its message differs from that for a missing
    // value.
    const TCase cases[] = {
        {{}, "no image given"},
        {{"--json"}, "no image given"},
        {{"--formats", "QR", "a.png"}, "unknown format 'QR' in --formats"},
        {{"--formats", "QR_CODE,", "a.png"}, "unknown format '' in --formats"},
        {{"--formats=qr_code", "a.png"}, "unknown format 'qr_code' in --formats"},
        {{"a.png", "--formats"}, "option --formats needs a value"},
        {{"--jobs", "0", "a.png"}, "option --jobs needs a whole number of at least 1, not '0'"},
        {{"--repeat=2x", "a.png"}, "option --repeat needs a whole number of at least 1, not '2x'"},
        {{"--jobs", "-3", "a.png"}, "option --jobs needs a whole number of at least 1, not '-3'"},
        {{"--jobs", "3000000000", "a.png"}, "option --jobs needs a whole number of at least 1, not '3000000000'"},
        {{"--max-pixels", "0", "a.png"}, "option --max-pixels needs a whole number of at least 1, not '0'"},
        {{"a.png", "--max-pixels"}, "option --max-pixels needs a value"},
        {{"--charset=", "a.png"}, "option --charset needs a character set name"},
        {{"--json=yes", "a.png"}, "option --json takes no value"},
        {{"--version=2", "a.png"}, "option --version takes no value"},
        {{"--fast", "a.png"}, "unknown option --fast"},
        {{"-x", "a.png"}, "unknown option -x"},
    };
    for (const auto& testCase : cases) {
        const auto parsed = parse(testCase.arguments);
        ASSERT_TRUE(std::holds_alternative<TUsageError>(parsed)) << testCase.message;
        EXPECT_EQ(std::get<TUsageError>(parsed).message, testCase.message);
    }
}

TEST(ScanOptions, HintsForTheOptions) {
    const auto parsed = parse({"--try-harder", "--pure", "--invert", "--code39-check", "--code39-extended",
                               "--gs1", "--charset", "UTF-8", "--formats", "EAN_13", "a.png"});
    const TDecodeHints hints = hintsFor(std::get<TScanOptions>(parsed));
    // These hints are switches, so only their presence is checked.
    for (const auto key : {TDecodeHintType::TRY_HARDER, TDecodeHintType::PURE_BARCODE,
                           TDecodeHintType::ENABLE_INVERSION, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT,
                           TDecodeHintType::USE_CODE_39_EXTENDED_MODE, TDecodeHintType::ASSUME_GS1}) {
        EXPECT_TRUE(hints.contains(key)) << static_cast<int>(key);
    }
    // Character set and formats carry data, so their values are compared and not just their
    // presence.
    EXPECT_EQ(*hints.getIf<std::string>(TDecodeHintType::CHARACTER_SET), "UTF-8");
    EXPECT_EQ(*hints.getIf<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS),
              TBarcodeFormatList{TBarcodeFormat::EAN_13});

    const TDecodeHints none = hintsFor(std::get<TScanOptions>(parse({"a.png"})));
    // Options left at their defaults must add no entries at all, not even ones set to false.
    EXPECT_TRUE(none.Empty());
}

} // namespace
} // namespace pavonis::scan
