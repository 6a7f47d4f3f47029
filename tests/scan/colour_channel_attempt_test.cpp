// The colour-channel attempt of the cascade: a symbol drawn light blue on
// dark blue, whose grey image has almost no contrast, is read from the blue
// channel; the same symbol in grey gives the attempt nothing to do, and a
// grey scan (no colour frame) never runs it.
#include "engine/scan/scan_manager.h"
#include "support/zint_render.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <zint.h>

namespace pavonis {
namespace {

using F = TBarcodeFormat;

// The black-on-white frame with dark pixels painted `ink` and light ones
// `ground` (blue, green, red).
TBitmap recoloured(const TBitmap& frame, std::array<uint8_t, 3> ink, std::array<uint8_t, 3> ground) {
    TBitmap out(frame.Width(), frame.Height());
    for (int32_t y = 0; y < frame.Height(); ++y) {
        for (int32_t x = 0; x < frame.Width(); ++x) {
            const bool dark = frame.ScanLine(y)[3 * x] < 128;
            const auto& colour = dark ? ink : ground;
            for (int32_t c = 0; c < 3; ++c) {
                out.ScanLine(y)[3 * x + c] = colour[static_cast<size_t>(c)];
            }
        }
    }
    return out;
}

TEST(ColourChannelAttempt, ReadsLightBlueOnDarkBlue) {
    struct TCase {
        int symbology;
        const char* data;
        F format;
    };
    const TCase cases[] = {
        {BARCODE_QRCODE, "Pavonis blue", F::QR_CODE},
        {BARCODE_CODE128, "BLUE-128", F::CODE_128},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.data);
        test::TZintOptions options;
        options.pixelsPerModule = 4;
        const TBitmap plain = test::padBitmap(test::renderZint(c.symbology, c.data, options), 40);
        // Modules 255, 20, 0 and ground 90, 20, 0 (blue, green, red): grey levels 33 and 21.
        const TBitmap blue = recoloured(plain, {255, 20, 0}, {90, 20, 0});

        TScanManager withoutIt(F::CODABAR);
        withoutIt.setAttempts({"downscale-2", "grey-rows", "grey-rows-2", "downscale-4", "slanted-rows",
                               "invert", "two-dimensional", "edge-distances"});
        EXPECT_EQ(withoutIt.Scan(blue), nullptr) << "the fixture no longer needs the attempt";

        TScanManager scanner(F::CODABAR);
        const auto result = scanner.Scan(blue);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->BarcodeFormat(), c.format);
        EXPECT_EQ(result->text(), std::u16string(c.data, c.data + std::char_traits<char>::length(c.data)));
        EXPECT_EQ(scanner.lastAttempt(), "colour-channel");

        // Grey symbols are the first pass's.
        ASSERT_NE(scanner.Scan(plain), nullptr);
        EXPECT_EQ(scanner.lastAttempt(), "first-pass");
    }
}

} // namespace
} // namespace pavonis
