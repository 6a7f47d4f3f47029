// The 2-D fallback attempts: other black images of the frame, read by the QR
// Code reader, the centre-out Data Matrix reader and the whole-frame locator.
#include "engine/scan/two_dimensional_attempts.h"

#include "engine/common/barcode_format.h"
#include "engine/common/grid_sampler.h"
#include "engine/common/hybrid_binarizer.h"
#include "engine/common/level_histogram.h"
#include "engine/common/perspective_transform.h"
#include "engine/qrcode/corner_search.h"
#include "engine/scan/level_range.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace pavonis {

namespace {

// A binarizer that hands out a matrix made elsewhere (the inverse of the first
// pass's matrix); rows are cut from it.
class TFixedMatrixBinarizer final : public TBinarizer {
public:
    TFixedMatrixBinarizer(TLuminanceSource* source, const TBitMatrix& matrix)
        : TBinarizer(source), FMatrix(std::shared_ptr<const TBitMatrix>(), &matrix) {}

    std::shared_ptr<TBitArray> GetBlackRow(int32_t y, std::shared_ptr<TBitArray> row) override {
        return FMatrix->getRow(y, std::move(row));
    }
    std::shared_ptr<const TBitMatrix> BlackMatrix() override { return FMatrix; }
    std::unique_ptr<TBinarizer> createBinarizer(TLuminanceSource* source) const override {
        return std::make_unique<THybridBinarizer>(source);
    }

private:
    std::shared_ptr<const TBitMatrix> FMatrix; // aliasing pointer: not owned
};

// A grey image made by an attempt, adopted without a copy.
class TGreySource final : public TBaseLuminanceSource {
public:
    TGreySource(std::vector<uint8_t> grey, int32_t width, int32_t height)
        : TBaseLuminanceSource(TAdoptTag{}, std::move(grey), width, height) {}
    std::unique_ptr<TBaseLuminanceSource> CreateLuminanceSource(std::vector<uint8_t> grey, int32_t width,
                                                                int32_t height) const override {
        return std::make_unique<TGreySource>(std::move(grey), width, height);
    }
    // Hands the grey bytes back for reuse.
    std::vector<uint8_t> release() { return std::move(luminances); }
};

// 3 x 3 box mean: salt-and-pepper noise and sensor grain fade, module edges stay.
// `rows` is the caller's buffer for the horizontal sums of three rows.
void smooth(const std::vector<uint8_t>& grey, int32_t width, int32_t height, std::vector<uint8_t>& out,
            std::vector<uint16_t>& rows) {
    out.resize(grey.size());
    rows.resize(static_cast<size_t>(width) * 3);
    const auto horizontal = [&](int32_t y, uint16_t* sum) {
        const uint8_t* line = grey.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t left = line[std::max(x - 1, 0)];
            const int32_t right = line[std::min(x + 1, width - 1)];
            sum[x] = static_cast<uint16_t>(left + line[x] + right);
        }
    };
    for (int32_t y = 0; y < height; ++y) {
        const int32_t above = std::max(y - 1, 0);
        const int32_t below = std::min(y + 1, height - 1);
        horizontal(above, rows.data());
        horizontal(y, rows.data() + width);
        horizontal(below, rows.data() + 2 * width);
        uint8_t* target = out.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t total = rows[static_cast<size_t>(x)] + rows[static_cast<size_t>(width + x)] +
                                  rows[static_cast<size_t>(2 * width + x)];
            target[x] = static_cast<uint8_t>((total + 4) / 9);
        }
    }
}

// Stretches the grey levels between the darkest and the lightest percent of
// the pixels onto 0 ... 255: a dim or washed-out frame gets the contrast the
// binarizer's flat-block rule asks for. False when the frame is flat.
bool stretch(const std::vector<uint8_t>& grey, std::vector<uint8_t>& out) {
    std::array<int64_t, 256> histogram{};
    countLevels<0>(grey.data(), grey.size(), histogram);
    const auto [low, high] = percentLevelRange(histogram, static_cast<int64_t>(grey.size()));
    if (high - low < 8 || high - low > 160) {
        return false; // flat, or contrast enough already
    }
    std::array<uint8_t, 256> map{};
    for (int32_t v = 0; v < 256; ++v) {
        map[static_cast<size_t>(v)] =
            static_cast<uint8_t>(std::clamp((v - low) * 255 / (high - low), 0, 255));
    }
    out.resize(grey.size());
    for (size_t k = 0; k < grey.size(); ++k) {
        out[k] = map[grey[k]];
    }
    return true;
}

// The mean of each 2 x 2 block.
void halve(const std::vector<uint8_t>& grey, int32_t width, int32_t height, std::vector<uint8_t>& out) {
    const int32_t w = width / 2;
    const int32_t h = height / 2;
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* top = grey.data() + static_cast<size_t>(2 * y) * static_cast<size_t>(width);
        const uint8_t* bottom = top + width;
        uint8_t* target = out.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int32_t x = 0; x < w; ++x) {
            target[x] = static_cast<uint8_t>((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) / 4);
        }
    }
}

// Twice the size, bilinear: pixel centres of the new image fall a quarter
// pixel inside the old ones.
void twice(const std::vector<uint8_t>& grey, int32_t width, int32_t height, std::vector<uint8_t>& out) {
    const int32_t w = 2 * width;
    const int32_t h = 2 * height;
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    const auto at = [&](int32_t x, int32_t y) {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return static_cast<int32_t>(grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
    };
    for (int32_t y = 0; y < h; ++y) {
        // New row y sits at old row (y - 0.5) / 2: between y0 and y0 + 1 with weights 3:1 or 1:3.
        const int32_t y0 = (y - 1) >> 1;
        const int32_t wy = (y & 1) != 0 ? 1 : 3; // weight of y0 + 1, of 4
        uint8_t* target = out.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t x0 = (x - 1) >> 1;
            const int32_t wx = (x & 1) != 0 ? 1 : 3;
            const int32_t top = at(x0, y0) * (4 - wx) + at(x0 + 1, y0) * wx;
            const int32_t bottom = at(x0, y0 + 1) * (4 - wx) + at(x0 + 1, y0 + 1) * wx;
            target[x] = static_cast<uint8_t>((top * (4 - wy) + bottom * wy + 8) / 16);
        }
    }
}

// Maps points of an attempt's image back onto the frame.
void scalePoints(TReadResult& result, float scale, float offsetX, float offsetY) {
    if (scale == 1.0f && offsetX == 0 && offsetY == 0) {
        return;
    }
    for (TResultPoint& point : result.resultPoints()) {
        point = TResultPoint(point.x() * scale + offsetX, point.y() * scale + offsetY);
    }
}

} // namespace

TTwoDimensionalAttempts::TTwoDimensionalAttempts(bool readQRCode, bool readDataMatrix)
    : FReadQRCode(readQRCode), FReadDataMatrix(readDataMatrix) {}

const std::vector<std::string>& TTwoDimensionalAttempts::attemptNames() {
    static const std::vector<std::string> names{
        "2d-locate",   "2d-inverted",        "2d-inverted-grey", "2d-halved",         "2d-stretched",
        "2d-smoothed", "2d-doubled-regions", "2d-doubled",       "2d-finder-triples", "2d-dots"};
    return names;
}

void TTwoDimensionalAttempts::run(TLuminanceSource& source, TBinaryBitmap& firstPass, const TSink& sink) {
    bool stop = false;
    FFirstDots.clear();
    FInvertedDots.clear();
    // Attempt names are literals: a std::string parameter would copy the
    // longer ones to the heap on every call.
    const auto give = [&](std::unique_ptr<TReadResult> result, const char* attempt, float scale) {
        scalePoints(*result, scale, FOffsetX, FOffsetY);
        FLastAttempt = attempt;
        stop = sink(std::move(result));
        return stop;
    };
    // Decodes a grid sampled for a located candidate; a result only within
    // the correction margin.
    const auto giveDataMatrix = [&](const TBitMatrix& bits, const datamatrix::TFrameCandidate& candidate,
                                    const char* attempt, float scale) {
        std::unique_ptr<TDecoderResult> decoded = FDataMatrixDecoder.decode(bits);
        if (!decoded || !decoded->withinCorrectionMargin()) {
            return false;
        }
        TResultPoints points;
        for (const datamatrix::TFramePoint& corner : candidate.Corners) {
            points.push_back(TResultPoint(corner.X, corner.Y));
        }
        auto result = std::make_unique<TReadResult>(decoded->Text, decoded->RawBytes, std::move(points),
                                                    TBarcodeFormat::DATA_MATRIX);
        result->putDecoderMetadata(*decoded);
        return give(std::move(result), attempt, scale);
    };
    // Reads one binary image with every 2-D reader; `readers` false skips the
    // QR Code and centre-out readers (the first pass ran them on this image).
    const auto readImage = [&](TBinaryBitmap& image, bool readers, const char* attempt, float scale) {
        const TBitMatrix* matrix = image.BlackMatrix();
        if (matrix == nullptr) {
            return false;
        }
        if (readers && FReadQRCode) {
            if (auto result = FQRReader.decode(image, nullptr)) {
                if (give(std::move(result), attempt, scale)) {
                    return true;
                }
            }
        }
        if (FReadQRCode) {
            if (auto result = qrcode::readWithCornerSearch(*matrix, FQRDecoder, FCornerSearch)) {
                if (give(std::move(result), attempt, scale)) {
                    return true;
                }
            }
        }
        if (readers && FReadDataMatrix) {
            if (auto result = FDataMatrixReader.decode(image, nullptr)) {
                if (give(std::move(result), attempt, scale)) {
                    return true;
                }
            }
        }
        if (FReadDataMatrix) {
            // Handed over by reference: a std::function would copy a lambda
            // of this many captures to the heap.
            const auto visit = [&](const datamatrix::TFrameCandidate& candidate) {
                return giveDataMatrix(candidate.Bits, candidate, attempt, scale);
            };
            FLocator.locate(*matrix, std::cref(visit));
        }
        return stop;
    };
    // One binarizer for every derived image, kept between frames for its
    // buffers (setSource forgets what it decided for the previous image).
    // With onlyWithFlatGround, the image is read only when its black matrix
    // has some flat ground (see invertedGrey).
    const auto readGreyImage = [&](std::vector<uint8_t>& grey, int32_t width, int32_t height,
                                   const char* attempt, float scale, bool onlyWithFlatGround = false) {
        TGreySource greySource(std::move(grey), width, height);
        if (FBinarizer) {
            FBinarizer->setSource(&greySource);
        } else {
            FBinarizer = std::make_unique<THybridBinarizer>(&greySource);
        }
        bool done = false;
        {
            TBinaryBitmap image(FBinarizer.get());
            if (!onlyWithFlatGround || (image.BlackMatrix() != nullptr && FBinarizer->flatSquares() > 0)) {
                done = readImage(image, true, attempt, scale);
            }
        }
        grey = greySource.release();
        return done;
    };

    const TBitMatrix* matrix = firstPass.BlackMatrix();
    if (matrix == nullptr) {
        return;
    }
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    const std::vector<uint8_t>& grey = source.Matrix();
    const int64_t pixels = static_cast<int64_t>(width) * height;

    // The attempts in the order of attemptNames(), each a lambda called in
    // turn until one stops the run (no std::function: nothing to allocate).

    // The first pass's own matrix: only the locator is new there.
    const auto locate = [&] {
        const bool done = readImage(firstPass, false, "2d-locate", 1.0f);
        FFirstBoxes = FLocator.quadrilateralRegions();
        FFirstDots = FLocator.dotRegions();
        return done;
    };
    // Light modules on a dark ground: the first pass's matrix inverted.
    const auto inverted = [&] {
        datamatrix::TFrameLocator::invertInto(*matrix, FInverted);
        TFixedMatrixBinarizer binarizer(&source, FInverted);
        TBinaryBitmap image(&binarizer);
        const bool done = readImage(image, true, "2d-inverted", 1.0f);
        FInvertedDots = FLocator.dotRegions();
        return done;
    };
    // Light modules on a dark ground, thresholded anew. The binarizer takes
    // a flat block (one that spans few grey levels) for ground, light, at
    // any level: a flat dark surround is light in the first pass's matrix,
    // so its inverse is dark right up to the symbol and the finder patterns
    // lose their quiet zone. The inverted grey frame, binarized on its own,
    // keeps that surround light. Without flat blocks its matrix is the
    // inverse already read (but for pixels exactly at a threshold), and a
    // flat block alone (a speck in noise) is no surround: it is read only
    // when it has a 2 x 2 square of flat blocks.
    const auto invertedGrey = [&] {
        FWork.resize(grey.size());
        for (size_t i = 0; i < grey.size(); ++i) {
            FWork[i] = static_cast<uint8_t>(255 - grey[i]);
        }
        return readGreyImage(FWork, width, height, "2d-inverted-grey", 1.0f, true);
    };
    // Half the size: large modules, noise and grain average out.
    const auto halved = [&] {
        if (width < 160 || height < 160) {
            return false;
        }
        halve(grey, width, height, FWork);
        return readGreyImage(FWork, width / 2, height / 2, "2d-halved", 2.0f);
    };
    // A dim or washed-out frame, its grey levels stretched.
    const auto stretched = [&] {
        if (!stretch(grey, FStretched)) {
            return false;
        }
        const bool done = readGreyImage(FStretched, width, height, "2d-stretched", 1.0f);
        const std::vector<datamatrix::TFrameBox>& boxes = FLocator.quadrilateralRegions();
        FFirstBoxes.insert(FFirstBoxes.end(), boxes.begin(), boxes.end());
        return done;
    };
    // Noise smoothed away at full size, for frames up to 640 x 480: in
    // larger frames the halved image has already averaged it, at a
    // quarter of the cost.
    const auto smoothed = [&] {
        if (pixels > SMALL_FRAME_PIXELS) {
            return false;
        }
        smooth(grey, width, height, FWork, FSmoothRows);
        return readGreyImage(FWork, width, height, "2d-smoothed", 1.0f);
    };
    // Small modules in a larger frame: the quadrilateral dark regions the
    // locator met on the first pass's matrix, cut out with a margin and
    // doubled.
    const auto doubledRegions = [&] {
        // Only QR Codes have gained from it on the corpus (a Data
        // Matrix's locator works at two pixels a module already).
        if (pixels <= SMALL_FRAME_PIXELS || !FReadQRCode) {
            return false; // the whole frame is doubled below
        }
        // The boxes met at full size (the first pass's and the stretched
        // image's).
        FBoxes = FFirstBoxes;
        int64_t budget = MAX_DOUBLED_PIXELS;
        for (const datamatrix::TFrameBox& box : FBoxes) {
            const int32_t side = std::max(box.Right - box.Left, box.Bottom - box.Top) + 1;
            const int32_t margin = std::max(8, side / 6);
            const int32_t left = std::max(0, box.Left - margin);
            const int32_t top = std::max(0, box.Top - margin);
            const int32_t right = std::min(width - 1, box.Right + margin);
            const int32_t bottom = std::min(height - 1, box.Bottom + margin);
            const int32_t cropWidth = right - left + 1;
            const int32_t cropHeight = bottom - top + 1;
            const int64_t cost = 4 * static_cast<int64_t>(cropWidth) * cropHeight;
            if (side > MAX_DOUBLED_SIDE || cost > budget) {
                continue;
            }
            budget -= cost;
            FCrop.resize(static_cast<size_t>(cropWidth) * static_cast<size_t>(cropHeight));
            for (int32_t y = 0; y < cropHeight; ++y) {
                std::copy_n(grey.begin() + static_cast<ptrdiff_t>((top + y) * width + left), cropWidth,
                            FCrop.begin() + static_cast<ptrdiff_t>(y * cropWidth));
            }
            // Stretched on its own: the symbol may be dim in a frame of
            // full contrast.
            // (Into a buffer of its own: swapping buffers would trade their
            // storage back and forth and grow them again.)
            const std::vector<uint8_t>& crop = stretch(FCrop, FCropStretched) ? FCropStretched : FCrop;
            twice(crop, cropWidth, cropHeight, FWork);
            FOffsetX = static_cast<float>(left);
            FOffsetY = static_cast<float>(top);
            const bool done = readGreyImage(FWork, 2 * cropWidth, 2 * cropHeight, "2d-doubled-regions", 0.5f);
            FOffsetX = 0;
            FOffsetY = 0;
            if (done) {
                return true;
            }
        }
        return false;
    };
    // Small modules: twice the size (whole frames up to 640 x 480).
    const auto doubled = [&] {
        if (pixels > SMALL_FRAME_PIXELS) {
            return false;
        }
        twice(grey, width, height, FWork);
        return readGreyImage(FWork, 2 * width, 2 * height, "2d-doubled", 0.5f);
    };
    // QR Codes whose finder rings the binarizer thinned to a pixel, or
    // whose first three finder centres were not the symbol's: every
    // plausible triple of centres on the first pass's matrix and on the
    // grey frame thresholded at its local mean (which keeps the rings of
    // a dim symbol), each grid sampled from the grey frame and from that
    // image (qrcode/finder_triples.h).
    const auto finderTriples = [&] {
        if (!FReadQRCode) {
            return false;
        }
        const TGreyView view{grey.data(), width, height, width};
        if (auto result = FTripleReader.read(*matrix, view, FQRDecoder)) {
            if (give(std::move(result), "2d-finder-triples", 1.0f)) {
                return true;
            }
        }
        // The local-mean image costs a pass over every pixel: frames up
        // to 1280 x 720 only, so that a 1920 x 1080 frame busy
        // everywhere stays within its time budget.
        if (pixels > MAX_LOCAL_MEAN_PIXELS) {
            return false;
        }
        if (auto result = FTripleReader.readAtLocalMean(view, FQRDecoder)) {
            return give(std::move(result), "2d-finder-triples", 1.0f);
        }
        return false;
    };
    // A Data Matrix printed as separate dots, dark or light: crops around
    // groups of like dots of the first pass's matrix and of its inverse,
    // the dots joined into modules for the locator, the grid sampled on
    // the joined crop and, failing that, on the crop thresholded but not
    // joined (where each module centre falls on its dot).
    const auto dots = [&] {
        if (!FReadDataMatrix) {
            return false;
        }
        const auto readPatch = [&](const datamatrix::TDotPatch& patch) {
            FOffsetX = static_cast<float>(patch.Left);
            FOffsetY = static_cast<float>(patch.Top);
            const auto visit = [&](const datamatrix::TFrameCandidate& candidate) {
                if (giveDataMatrix(candidate.Bits, candidate, "2d-dots", 1.0f)) {
                    return true;
                }
                const datamatrix::TFramePoint& topLeft = candidate.Corners[0];
                const datamatrix::TFramePoint& bottomLeft = candidate.Corners[1];
                const datamatrix::TFramePoint& bottomRight = candidate.Corners[2];
                const datamatrix::TFramePoint& topRight = candidate.Corners[3];
                const auto columns = static_cast<float>(candidate.Bits.Width());
                const auto rows = static_cast<float>(candidate.Bits.Height());
                const TPerspectiveTransform transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
                    0, 0, columns, 0, columns, rows, 0, rows, topLeft.X, topLeft.Y, topRight.X, topRight.Y,
                    bottomRight.X, bottomRight.Y, bottomLeft.X, bottomLeft.Y);
                return DefaultGridSampler::sampleModuleGrid(patch.Original, candidate.Bits.Width(),
                                                            candidate.Bits.Height(), transform, FDotGrid,
                                                            FSamplerRow) &&
                       giveDataMatrix(FDotGrid, candidate, "2d-dots", 1.0f);
            };
            const bool done = FLocator.locate(patch.Joined, std::cref(visit));
            FOffsetX = 0;
            FOffsetY = 0;
            return done;
        };
        if (FDotJoiner.join(*matrix, grey, false, FFirstDots, std::cref(readPatch))) {
            return true;
        }
        return FDotJoiner.join(FInverted, grey, true, FInvertedDots, std::cref(readPatch));
    };
    static_cast<void>(locate() || inverted() || invertedGrey() || halved() || stretched() || smoothed() ||
                      doubledRegions() || doubled() || finderTriples() || dots());
}

std::unique_ptr<TReadResult> TTwoDimensionalAttempts::tryTwoDimensionalAttempts(TLuminanceSource& source,
                                                                                TBinaryBitmap& firstPass) {
    FLastAttempt.clear();
    if (!FReadQRCode && !FReadDataMatrix) {
        return nullptr;
    }
    std::unique_ptr<TReadResult> found;
    run(source, firstPass, [&](std::unique_ptr<TReadResult> result) {
        found = std::move(result);
        return true;
    });
    return found;
}

std::vector<std::unique_ptr<TReadResult>> TTwoDimensionalAttempts::findAll(TLuminanceSource& source,
                                                                          TBinaryBitmap& firstPass) {
    FLastAttempt.clear();
    std::vector<std::unique_ptr<TReadResult>> all;
    if (!FReadQRCode && !FReadDataMatrix) {
        return all;
    }
    run(source, firstPass, [&](std::unique_ptr<TReadResult> result) {
        const bool known = std::any_of(all.begin(), all.end(), [&](const auto& kept) {
            return kept->BarcodeFormat() == result->BarcodeFormat() && kept->text() == result->text();
        });
        if (!known) {
            all.push_back(std::move(result));
        }
        return false;
    });
    return all;
}

} // namespace pavonis
