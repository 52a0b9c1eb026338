#pragma once
// Range-checked number conversions. A float or double cast to int outside
// int's range is undefined behaviour, and a saved counter that overflows
// turns negative; these helpers saturate instead.
#include <climits>
#include <cmath>

namespace engine {

// True when v converts to int without loss of range (fractions are cut).
inline bool FitsInt(double v) { return std::isfinite(v) && v > double(INT_MIN) - 1.0 && v < double(INT_MAX) + 1.0; }

// v cut toward zero, clamped to [INT_MIN, INT_MAX]; NaN gives 0.
inline int ClampToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

// a + b, held at INT_MAX / INT_MIN instead of wrapping (a saved counter at
// its ceiling stays there).
inline int SaturatingAdd(int a, int b) {
    long long s = static_cast<long long>(a) + b;
    return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : int(s);
}

}  // namespace engine
