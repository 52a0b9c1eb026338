#pragma once
// The wall clock as whole milliseconds and seconds since the epoch, read
// without the 64-bit nanosecond count that runs out in the year 2262: a
// clock set to the year 9999 still gives times that grow.
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class WallClock {
public:
    static int64_t nowMs();
    static double nowSeconds();
    // Digits that grow with time (seconds then nine digits of nanoseconds),
    // for names of files set aside.
    static std::string stamp();
    // Tests: the clock reads this many seconds since the epoch (nullopt: the real one).
    static void setForTest(std::optional<int64_t> seconds);
};

}  // namespace engine
