// scan_file IMAGE [EXPECTED]: prints the barcode in an image file; with
// EXPECTED, exits 0 only when the text is exactly that.
#include <pavonis/engine/scan/scan_manager.h>
#include <pavonis/engine/common/utf8.h>
#include <stb_image.h>

#include <cstdio>
#include <string>

// Loads the image named by the first argument as RGB, copies it into a blue-green-red bitmap and
// prints the format and UTF-8 text of the barcode found. It exits with 0 on a match or when
// EXPECTED is absent, 1 for no barcode or another text, and 2 for a usage or image error.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scan_file IMAGE [EXPECTED]\n");
        return 2;
    }
    int width = 0, height = 0, channels = 0;
    unsigned char* rgb = stbi_load(argv[1], &width, &height, &channels, 3);
    if (rgb == nullptr) {
        std::fprintf(stderr, "%s: %s\n", argv[1], stbi_failure_reason());
        return 2;
    }
    pavonis::TBitmap frame(width, height); // 24-bit, blue-green-red
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // stb packs its rows: at width 10, pixel (2, 1) starts at byte 3 * (1 * 10 + 2) = 36.
            const unsigned char* in = rgb + 3 * (y * width + x);
            uint8_t* out = frame.ScanLine(y) + 3 * x;
            out[0] = in[2], out[1] = in[1], out[2] = in[0];
        }
    }
    stbi_image_free(rgb);

    pavonis::TScanManager scanner(pavonis::TBarcodeFormat::NONE); // every format
    const auto result = scanner.Scan(frame);
    if (!result) {
        std::printf("no barcode\n");
        return 1;
    }
    const std::string text = pavonis::toUtf8(result->text());
    std::printf("%s: %s\n", std::string(pavonis::barcodeFormatName(result->BarcodeFormat())).c_str(), text.c_str());
    return argc < 3 || text == argv[2] ? 0 : 1;
}
