// TWorkBudget: a bound on the work of one search, counted in the units the
// search spends (edges handed to row readers, candidate regions, ...), never
// in time, so that a result depends on the frame alone and not on how fast
// the machine is.
//
//   TWorkBudget budget(ROW_EDGE_LIMIT);
//   for (const Row& row : rows) {
//       if (!budget.take(row.edges)) break;   // spent: the search ends here
//       read(row);
//   }
#pragma once

#include <cstdint>
#include <limits>

namespace pavonis {

class TWorkBudget {
public:
    static constexpr int64_t UNLIMITED = std::numeric_limits<int64_t>::max();

    explicit TWorkBudget(int64_t limit = UNLIMITED) : FLimit(limit) {}

    // Counts `amount` units of work; false (nothing counted) once the
    // work counted so far has reached the limit. The step that crosses the
    // limit is still granted: a bound, not an exact cut.
    bool take(int64_t amount) {
        if (FSpent >= FLimit) {
            FRefused = true;
            return false;
        }
        FSpent += amount;
        return true;
    }

    int64_t Spent() const { return FSpent; }
    int64_t Limit() const { return FLimit; }
    // Whether a step was refused (the search did not run to its end).
    bool Refused() const { return FRefused; }

    void reset(int64_t limit) {
        FLimit = limit;
        FSpent = 0;
        FRefused = false;
    }

private:
    int64_t FLimit;
    int64_t FSpent = 0;
    bool FRefused = false;
};

} // namespace pavonis
