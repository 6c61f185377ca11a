#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

/** Arithmetic on untrusted numbers (script arguments) that never overflows or converts out of range. */
namespace ClampedMath
{
/** trunc (value), limited to lo … hi before the conversion; NaN gives nanValue. */
inline int truncLimited (double value, int lo, int hi, int nanValue)
{
    if (std::isnan (value))
        return nanValue;
    return (int)std::trunc (juce::jlimit ((double)lo, (double)hi, value));
}

/** a + b limited to -limit … limit. */
inline int limitedSum (juce::int64 a, juce::int64 b, int limit)
{
    return (int)juce::jlimit ((juce::int64)-limit, (juce::int64)limit, a + b);
}

/** The value limited to the range of int. */
inline int toInt (juce::int64 value)
{
    return (int)juce::jlimit ((juce::int64)std::numeric_limits<int>::min(), (juce::int64)std::numeric_limits<int>::max(), value);
}

/** n = trunc (count × share), at least 1 and at most count; 0 without a count. */
inline int shareOf (int count, double share)
{
    if (count <= 0)
        return 0;
    return juce::jlimit (1, count, truncLimited ((double)count * share, 0, count, 0));
}

/** The velocity limited to lo … hi; NaN gives hi. */
inline double limitedVelocity (double velocity, double lo, double hi)
{
    return std::isnan (velocity) ? hi : juce::jlimit (lo, hi, velocity);
}

/** The bound of the draw in "min + a draw below (max (min, max + 1) - min)". */
inline int spanOf (int minValue, int maxValue)
{
    return toInt (juce::jmax ((juce::int64)minValue, (juce::int64)maxValue + 1) - minValue);
}
} // namespace ClampedMath
