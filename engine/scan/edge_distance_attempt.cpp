// The cascade attempt that reads EAN/UPC digits from like-edge distances
// (see readEdgeDistances in scan_attempt.h).
#include "engine/linear/upc_ean_edge_reader.h"
#include "engine/scan/scan_attempt.h"

#include <algorithm>
#include <array>
#include <memory>

namespace pavonis {

// Ink spread and heavy blur: EAN-13, UPC-A, EAN-8 and UPC-E read from the
// distances between like edges (upc_ean_edge_reader.h) on the grey rows of
// the frame, for the EAN/UPC formats the scanner reads.
std::unique_ptr<TReadResult> readEdgeDistances(TScanFrame& frame) {
    // Made on the first frame that needs it and kept (with its edge list):
    // the formats come from the scanner's hints, which keep their formats.
    if (!frame.work.edgeReader) {
        const std::vector<TBarcodeFormat> order = TMultiFormatReader::readerOrder(frame.hints);
        const auto reads = [&](TBarcodeFormat format) {
            return std::find(order.begin(), order.end(), format) != order.end();
        };
        frame.work.edgeReader = std::make_unique<TUPCEANEdgeReader>(
            TUPCEANEdgeReader::TFormats{.ean13 = reads(TBarcodeFormat::EAN_13),
                                        .upcA = reads(TBarcodeFormat::UPC_A),
                                        .ean8 = reads(TBarcodeFormat::EAN_8),
                                        .upcE = reads(TBarcodeFormat::UPC_E)});
    }
    TUPCEANEdgeReader& reader = *frame.work.edgeReader;
    if (!reader.Formats().any()) {
        return nullptr;
    }
    const std::array<TOneDReader*, 1> readers{&reader};
    const std::vector<uint8_t>& grey = frame.grey.Matrix();
    auto result = frame.work.greyRows.scan(grey.data(), frame.grey.Width(), frame.grey.Height(), readers,
                                           frame.hints, &frame.work.rowWork);
    if (frame.trace != nullptr) {
        frame.trace->width = frame.grey.Width();
        frame.trace->height = frame.grey.Height();
        frame.trace->scale = 1.0f;
        frame.trace->pixels = grey;
        frame.trace->rows = frame.work.greyRows.Rows();
    }
    return result;
}

} // namespace pavonis
