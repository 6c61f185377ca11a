/*
 * Builds a time map from a sequence's distinct event times. The constructor records each time and
 * its place on the condensed timeline, and mapTime carries any time from one timeline to the other
 * by the stretch it falls in. condense and expand rebuild a sequence with every event moved and
 * note pairs matched again. When no stretch was shortened, both directions return times unchanged.
 */
#include "harmony/CondensedTimeline.h"

#include <algorithm>
#include <cmath>

CondensedTimeline::CondensedTimeline (const juce::MidiMessageSequence& sequence, int maxSpan)
{
    for (const auto* holder : sequence)
    {
        const double t = holder->message.getTimeStamp();
        // Non-finite time stamps take no part in the map, and mapTime passes them through
        // unchanged.
        if (std::isfinite (t))
            original.push_back (t);
    }
    std::sort (original.begin(), original.end());
    original.erase (std::unique (original.begin(), original.end()), original.end());

    // A maxSpan below 1 counts as 1, so every condensed stretch keeps a positive length.
    const double span = juce::jmax (1, maxSpan);
    for (size_t i = 0; i < original.size(); ++i)
    {
        if (i == 0)
        {
            condensed.push_back (original[0]);
            continue;
        }
        // Example with maxSpan 8 and times 0, 4, 100: the gaps 4 and 96 give condensed places 0,
        // 4, 12, and identity becomes false.
        const double gap = original[i] - original[i - 1];
        if (gap > span)
            identity = false;
        condensed.push_back (condensed.back() + juce::jmin (gap, span));
    }
}

double CondensedTimeline::mapTime (double time, const std::vector<double>& from, const std::vector<double>& to)
{
    // Times before the first or after the last event move by the same amount as that end does.
    if (from.empty() || ! std::isfinite (time))
        return time;
    if (time <= from.front())
        return to.front() + (time - from.front());
    if (time >= from.back())
        return to.back() + (time - from.back());

    // Here time lies strictly inside, so i is the stretch with from[i] ≤ time < from[i + 1], and i
    // + 1 is in range.
    const auto upper = std::upper_bound (from.begin(), from.end(), time);
    const auto i = (size_t)(upper - from.begin()) - 1;
    const double offset = time - from[i];
    const double fromLength = from[i + 1] - from[i];
    // Example expanding 4 … 12 back to 4 … 100: time 6 (offset 2) gives 6, and time 11 (offset 7,
    // nearer the end) gives 100 − 1 = 99. Condensing 50 within 4 … 100 gives 4 + min(46, 4) = 8.
    const double toLength = to[i + 1] - to[i];
    if (fromLength == toLength)
        return to[i] + offset;
    // A stretch of another length: the time keeps its distance to the nearer end.
    return offset <= fromLength / 2 ? to[i] + juce::jmin (offset, toLength / 2)
                                    : to[i + 1] - juce::jmin (fromLength - offset, toLength / 2);
}

double CondensedTimeline::condensedTime (double time) const
{
    return identity ? time : mapTime (time, original, condensed);
}

double CondensedTimeline::expandedTime (double time) const
{
    return identity ? time : mapTime (time, condensed, original);
}

juce::MidiMessageSequence CondensedTimeline::condense (const juce::MidiMessageSequence& sequence) const
{
    juce::MidiMessageSequence result;
    for (const auto* holder : sequence)
        result.addEvent (holder->message, condensedTime (holder->message.getTimeStamp()) - holder->message.getTimeStamp());
    result.updateMatchedPairs();
    return result;
}

juce::MidiMessageSequence CondensedTimeline::expand (const juce::MidiMessageSequence& sequence) const
{
    juce::MidiMessageSequence result;
    for (const auto* holder : sequence)
        result.addEvent (holder->message, expandedTime (holder->message.getTimeStamp()) - holder->message.getTimeStamp());
    result.updateMatchedPairs();
    return result;
}
