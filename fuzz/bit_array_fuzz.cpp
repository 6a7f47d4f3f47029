// Fuzz target: a script of bit-row operations checked step by step against a
// plain std::vector<bool>. A mismatch aborts.
//
// Input: byte 0 = initial size (0 makes an empty row); then operations of
// three bytes each: opcode, a, b (positions are taken modulo the size).
#include "engine/common/bit_array.h"
#include "engine/common/bit_matrix.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace pavonis;

// Applies each operation to the engine's row and to the model in lockstep. Both carry over from
// one operation to the next, so a later operation starts from whatever the earlier ones left.
// Query results are checked on the spot, and after every operation the whole row is compared with
// the model.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const int32_t initial = data[0];
    std::shared_ptr<TBitArray> row =
        initial == 0 ? TBitArrayHelpers::CreateBitArray() : TBitArrayHelpers::CreateBitArray(initial);
    std::vector<bool> model(static_cast<size_t>(initial), false);
    // The result runs from 0 to the size inclusive, since ranges and searches accept the end
    // position; with 10 bits, byte 21 gives 21 % 11 = 10. Code that touches a single bit must
    // therefore test a < n first.
    const auto bound = [&](uint8_t value) {
        return model.empty() ? 0 : static_cast<int32_t>(value % (model.size() + 1));
    };
    for (size_t i = 1; i + 2 < size; i += 3) {
        const uint8_t op = data[i] % 8;
        int32_t a = bound(data[i + 1]);
        int32_t b = bound(data[i + 2]);
        const int32_t n = static_cast<int32_t>(model.size());
        switch (op) {
        case 0: // set or clear one bit
            if (a < n) {
                row->setBit(a, (b & 1) != 0);
                model[static_cast<size_t>(a)] = (b & 1) != 0;
            }
            break;
        case 1: // setRange
            if (a > b) {
                std::swap(a, b);
            }
            row->setRange(a, b);
            std::fill(model.begin() + a, model.begin() + b, true);
            break;
        case 2: { // searches from a
            // When nothing is found, both searches must return the size, also when they start
            // there.
            int32_t set = a, unset = a;
            while (set < n && !model[static_cast<size_t>(set)]) {
                ++set;
            }
            while (unset < n && model[static_cast<size_t>(unset)]) {
                ++unset;
            }
            check(row->getNextSet(a) == set);
            check(row->getNextUnset(a) == unset);
            break;
        }
        case 3: { // isRange
            if (a > b) {
                std::swap(a, b);
            }
            // Bit 3 is free because the opcode uses only the low three: byte 3 asks for clear
            // bits, byte 11 for set ones. An empty range must hold for both.
            const bool value = (data[i] & 8) != 0;
            const bool expected =
                std::all_of(model.begin() + a, model.begin() + b, [&](bool v) { return v == value; });
            check(row->isRange(a, b, value) == expected);
            break;
        }
        case 4:
            // The cap bounds the full comparison after each operation.
            if (n < 2000) {
                row->appendBit((a & 1) != 0);
                model.push_back((a & 1) != 0);
            }
            break;
        case 5:
            row->Reverse();
            std::reverse(model.begin(), model.end());
            break;
        case 6: // through a matrix row and back
            if (n > 0) {
                TBitMatrix matrix(n, 2);
                matrix.setRow(1, *row);
                // Odd a offers the current row for reuse, even a passes null.
                row = matrix.getRow(1, (a & 1) ? row : nullptr);
                matrix.Rotate180();
                matrix.Rotate180();
                check(matrix.getRow(1, nullptr)->Bits() == row->Bits());
            }
            break;
        default:
            // Clearing must keep the size.
            row->clear();
            std::fill(model.begin(), model.end(), false);
            break;
        }
        // Sizes come first, because the loop indexes the model by the row's size.
        check(row->Size() == static_cast<int32_t>(model.size()));
        for (int32_t k = 0; k < row->Size(); ++k) {
            check(row->getBit(k) == model[static_cast<size_t>(k)]);
        }
    }
    return 0;
}
