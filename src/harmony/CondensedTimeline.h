#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/**
    A time map that shortens every stretch between two neighbouring event times of a progression
    to at most maxSpan ticks, so that work done tick by tick over the condensed progression costs
    what its number of chord changes costs, however far apart they lie. Stretches no longer than
    maxSpan keep their length: a progression without longer ones maps onto itself.

    expand maps times of a rendering of the condensed progression back: a time in a shortened
    stretch keeps its distance to the nearer end of the stretch.
*/
class CondensedTimeline
{
public:
    CondensedTimeline (const juce::MidiMessageSequence& sequence, int maxSpan);

    /** True when no stretch was shortened. */
    bool isIdentity() const noexcept { return identity; }

    /** The sequence with every event time mapped onto the condensed timeline. */
    juce::MidiMessageSequence condense (const juce::MidiMessageSequence& sequence) const;
    /** The sequence with every event time mapped back from the condensed timeline (note pairs updated). */
    juce::MidiMessageSequence expand (const juce::MidiMessageSequence& sequence) const;

    double condensedTime (double time) const;
    double expandedTime (double time) const;

private:
    static double mapTime (double time, const std::vector<double>& from, const std::vector<double>& to);

    std::vector<double> original;  // distinct event times, ascending
    std::vector<double> condensed; // their places on the condensed timeline
    bool identity = true;
};
