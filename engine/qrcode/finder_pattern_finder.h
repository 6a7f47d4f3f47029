// TFinderPatternFinder: finds the three finder patterns of a QR symbol in a
// binarized image.
//
// A finder pattern reads dark-light-dark-light-dark in widths 1:1:3:1:1 along
// any line through its centre. Rows are scanned for runs in that ratio; each
// candidate is confirmed by vertical, horizontal and diagonal cross checks
// through its centre; repeated sightings merge into one centre. Rows are
// visited every few rows (every third when TRY_HARDER is given or the image
// is small); once two centres are confirmed the scan jumps towards the third
// one, and it ends early when three confirmed centres agree in module size.
//
// Every sighting is compared with every distinct centre found before it, so
// the work grows with the square of their number: a frame full of
// finder-like squares (a chequered textile, a tiled floor) would hold tens of
// thousands. The search therefore stops scanning once MAX_POSSIBLE_CENTERS
// distinct centres are known and picks the best three among those; webcam
// frames hold a few dozen at most.
//
// find() returns the three most plausible centres ordered bottom-left,
// top-left, top-right, or nothing when fewer than three were found. It never
// reads outside the image. A finder serves one search; the image is not
// owned and must not change meanwhile.
#pragma once

#include "engine/common/bit_matrix.h"
#include "engine/common/decode_hints.h"
#include "engine/common/result_point.h"
#include "engine/qrcode/finder_pattern.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace pavonis::qrcode {

class TFinderPatternFinder {
public:
    // The number of distinct centres after which the row scan stops.
    static constexpr size_t MAX_POSSIBLE_CENTERS = 128;

    explicit TFinderPatternFinder(const TBitMatrix& image,
                                  TResultPointCallback resultPointCallback = nullptr);

    std::optional<TFinderPatternInfo> find(const TDecodeHints* hints);

    // Every distinct centre found so far, in order of first discovery.
    const TFinderPatterns& PossibleCenters() const { return FPossibleCenters; }

    // Lets a caller that searches frame after frame keep the capacity of the
    // centre list: useStorage() takes an emptied list (its capacity stays),
    // takeStorage() hands the list back after find().
    void useStorage(TFinderPatterns&& storage) {
        FPossibleCenters = std::move(storage);
        FPossibleCenters.clear();
    }
    TFinderPatterns takeStorage() { return std::move(FPossibleCenters); }

private:
    using TStateCount = std::array<int32_t, 5>;

    static bool hasFinderRatio(const TStateCount& counts);
    static float centerAtEnd(const TStateCount& counts, int32_t end);
    std::optional<float> checkVertical(int32_t i0, int32_t j0, int32_t limit, int32_t rowTotal);
    std::optional<float> checkHorizontal(int32_t j0, int32_t i0, int32_t limit, int32_t rowTotal);
    bool checkDiagonal(int32_t i0, int32_t j0, int32_t limit, int32_t rowTotal);
    bool examineCandidate(const TStateCount& counts, int32_t i, int32_t j);
    int32_t estimateRowSkip();
    bool confirmedCentersAgree() const;
    // Leaves the three best centres at the front of FPossibleCenters; false
    // with fewer than three.
    bool pickBestPatterns();

    const TBitMatrix& FImage;
    TFinderPatterns FPossibleCenters;
    bool FHasSkipped = false;
    bool FCentersFull = false;
    TStateCount FCrossCheckStateCount{};
    TResultPointCallback FResultPointCallback;
};

} // namespace pavonis::qrcode
