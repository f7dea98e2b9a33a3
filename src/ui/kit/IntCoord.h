#pragma once
// One conversion for every place the interface turns a float position or
// size into the integer the kit, a display or a stored file holds. A plain
// cast is undefined past the int range (a display dragged far off wrote
// x="-2147483648"); this one truncates towards zero as the cast does inside
// the range, stops at its ends and gives the fallback for NaN.
#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t intCoord(double value, int32_t ifNaN = 0) {
    if (std::isnan(value)) return ifNaN;
    // Compared as doubles: a float cannot hold INT32_MAX, only the next power
    // of two, which is already out of range.
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    if (value <= lowest) return std::numeric_limits<int32_t>::min();
    if (value >= highest) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}
