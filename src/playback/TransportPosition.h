#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The host's transport as the clock uses it, with the framework's defaults
    (120 beats per minute, 4/4, not playing, position 0).

    Built from the host's play head with every value checked: hosts are not trusted
    to report finite, positive numbers.
*/
struct TransportPosition
{
    double bpm = 120.0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    double ppqPosition = 0.0;
    bool isPlaying = false;

    /** The host's record, sanitised. A record without a usable position gives
        std::nullopt: the caller falls back to the default transport. */
    static std::optional<TransportPosition> fromHost (const juce::AudioPlayHead::PositionInfo& info);
};

/** The framework's default transport: 120 beats per minute, 4/4, stopped at 0. */
TransportPosition defaultTransportSettings();

/** Converts to a 32-bit integer by truncation toward zero, saturating at the int range
    (not-a-number gives 0), so that no host value reaches an undefined conversion. */
int truncToInt32 (double value) noexcept;
