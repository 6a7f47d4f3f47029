// Row and frame fixtures for the linear reader tests.
#include "support/row_fixture.h"

#include <stdexcept>
#include <string>
#include <zint.h>

namespace pavonis::test {

// Makes the inputs of the linear reader tests: bar patterns from libzint or from given widths,
// laid out as a single bit row or as a full frame. A pattern is a list of modules, true for a bar,
// which rowOfModules and frameOfModules scale to pixels and surround with quiet zones.
// turnClockwise then turns a frame, and TBinaryFrame wraps one for readers that take a binary
// image.
std::vector<bool> zintModules(int symbology, std::string_view data, int option2) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    symbol->option_2 = option2;
    const int error = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()),
                                      static_cast<int>(data.size()));
    if (error >= ZINT_ERROR) {
        // The text lives inside the symbol, so it is copied before the symbol is deleted.
        const std::string message = symbol->errtxt;
        ZBarcode_Delete(symbol);
        throw std::runtime_error("zint: " + message);
    }
    // zint keeps each row bit-packed, least significant bit first.
    std::vector<bool> modules(static_cast<size_t>(symbol->width));
    // Only row 0 is read, which is enough for a linear symbol but would drop the further rows of a
    // stacked one.
    for (int column = 0; column < symbol->width; ++column) {
        modules[static_cast<size_t>(column)] =
            ((symbol->encoded_data[0][column >> 3] >> (column & 7)) & 1) != 0;
    }
    ZBarcode_Delete(symbol);
    return modules;
}

std::vector<bool> modulesOfWidths(const std::vector<int32_t>& widths) {
    std::vector<bool> modules;
    // Widths start with a bar and alternate, so 2, 1, 3 gives 110111. A width of 0 adds no module
    // but still switches the colour.
    bool bar = true;
    for (const int32_t width : widths) {
        modules.insert(modules.end(), static_cast<size_t>(width), bar);
        bar = !bar;
    }
    return modules;
}

std::shared_ptr<TBitArray> rowOfModules(const std::vector<bool>& modules, int32_t pixelsPerModule,
                                        int32_t quietLeft, int32_t quietRight) {
    const auto count = static_cast<int32_t>(modules.size());
    // The quiet zones are given in pixels, not modules, and are not scaled by pixelsPerModule.
    auto row = TBitArrayHelpers::CreateBitArray(quietLeft + count * pixelsPerModule + quietRight);
    for (int32_t i = 0; i < count; ++i) {
        if (modules[static_cast<size_t>(i)]) {
            row->setRange(quietLeft + i * pixelsPerModule, quietLeft + (i + 1) * pixelsPerModule);
        }
    }
    return row;
}

TBitmap frameOfModules(const std::vector<bool>& modules, int32_t pixelsPerModule, int32_t quiet,
                       int32_t height) {
    const auto count = static_cast<int32_t>(modules.size());
    TBitmap frame(2 * quiet + count * pixelsPerModule, height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* line = frame.ScanLine(y);
        for (int32_t x = 0; x < frame.Width(); ++x) {
            const int32_t module = (x - quiet) / pixelsPerModule;
            // The test against quiet has to come first: division rounds towards zero, so with
            // quiet 30 and 2 pixels a module, x = 29 would also give module 0. The test against
            // count covers the right quiet zone and keeps the index within the list.
            const bool bar = x >= quiet && module < count && modules[static_cast<size_t>(module)];
            const uint8_t value = bar ? 0 : 255;
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = value;
        }
    }
    return frame;
}

TBitmap turnClockwise(const TBitmap& frame, int quarterTurns) {
    TBitmap turned = frame;
    for (int turn = 0; turn < quarterTurns; ++turn) {
        // Each turn reads from a copy, since turned is replaced by a new frame with width and
        // height swapped. Zero turns return the frame unchanged.
        const TBitmap source = turned;
        // Clockwise: source pixel (x, y) lands at (height - 1 - y, x).
        turned = TBitmap(source.Height(), source.Width());
        for (int32_t y = 0; y < source.Height(); ++y) {
            for (int32_t x = 0; x < source.Width(); ++x) {
                const uint8_t* from = source.ScanLine(y) + 3 * x;
                // In a source 4 wide and 3 high, the top-left pixel lands at (2, 0), the top right
                // of the turned frame.
                uint8_t* to = turned.ScanLine(x) + 3 * (source.Height() - 1 - y);
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
            }
        }
    }
    return turned;
}

// Each member is built from a plain pointer to the one before it. Members are initialised in the
// order of their declaration, so the class has to declare source, binarizer and image in this
// order.
TBinaryFrame::TBinaryFrame(const TBitmap& frame)
    : source(TRGBLuminanceSource::CreateFromBitmap(frame, frame.Width(), frame.Height())),
      binarizer(std::make_unique<THybridBinarizer>(source.get())),
      image(std::make_unique<TBinaryBitmap>(binarizer.get())) {}

} // namespace pavonis::test
