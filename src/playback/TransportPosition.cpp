/*
 * Turns the host's play-head record into a TransportPosition, refusing any record without a finite
 * quarter position and keeping each framework default for a value the host leaves out or reports
 * unusably; truncToInt32 gives callers a saturating conversion of such values.
 */
#include "playback/TransportPosition.h"

#include <cmath>
#include <limits>

namespace
{
// Tempi outside this range would make the tick arithmetic overflow; real hosts stay far inside.
constexpr double minimumBpm = 1.0;
constexpr double maximumBpm = 2000.0;

// Beyond this the quarter position cannot be resolved to a tick anyway.
constexpr double maximumPpq = 1.0e9;

double sanitiseBpm (double bpm)
{
    // A tempo that is not finite or not positive falls back to 120; any other is clamped, so 0.5
    // gives 1.0 and 3000 gives 2000.
    if (! std::isfinite (bpm) || bpm <= 0.0)
        return 120.0;
    return juce::jlimit (minimumBpm, maximumBpm, bpm);
}
} // namespace

TransportPosition defaultTransportSettings()
{
    return {};
}

std::optional<TransportPosition> TransportPosition::fromHost (const juce::AudioPlayHead::PositionInfo& info)
{
    const auto ppq = info.getPpqPosition();
    if (! ppq.hasValue() || ! std::isfinite (*ppq))
        return std::nullopt;

    TransportPosition result;
    // A finite but huge position, such as 5e12, is clamped to 1e9 quarters.
    result.ppqPosition = juce::jlimit (-maximumPpq, maximumPpq, *ppq);
    result.isPlaying = info.getIsPlaying();

    if (const auto bpm = info.getBpm())
        result.bpm = sanitiseBpm (*bpm);

    if (const auto sig = info.getTimeSignature())
    {
        // A signature is taken only when both parts are positive; otherwise 4/4 stays.
        if (sig->numerator > 0 && sig->denominator > 0)
        {
            result.timeSigNumerator = sig->numerator;
            result.timeSigDenominator = sig->denominator;
        }
    }
    return result;
}

int truncToInt32 (double value) noexcept
{
    if (std::isnan (value))
        return 0;
    // The int limits convert exactly to double, so 3e9 gives the maximum, while -2.7 truncates to
    // -2.
    if (value >= static_cast<double> (std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double> (std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int> (value);
}
