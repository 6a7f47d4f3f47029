// TSteadyClock: the cycle's clock on the system's monotonic clock.
#pragma once

#include "app/cycle/cycle_services.h"

#include <chrono>

namespace pavonis {

class TSteadyClock : public IClock {
public:
    int64_t NowMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

} // namespace pavonis
