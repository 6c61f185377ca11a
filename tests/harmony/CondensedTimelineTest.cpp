/*
 * Tests a timeline that shrinks each long gap between chords down to a fixed length and maps times
 * back. The test builds MIDI sequences from chord spans with chordsAt and compares event times
 * with timesOf. A constructed CondensedTimeline is then used to condense a sequence, to expand a
 * condensed one, and to turn single condensed times back into original times with expandedTime.
 */
#include "harmony/CondensedTimeline.h"

#include <gtest/gtest.h>

namespace
{
// Builds a sequence with one note 60 per span, a note-on at the start and a note-off at the end;
// updateMatchedPairs links each on to its off.
juce::MidiMessageSequence chordsAt (std::initializer_list<std::pair<int, int>> spans)
{
    juce::MidiMessageSequence s;
    for (const auto& [start, end] : spans)
    {
        s.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), start);
        s.addEvent (juce::MidiMessage::noteOff (1, 60), end);
    }
    s.updateMatchedPairs();
    return s;
}

std::vector<double> timesOf (const juce::MidiMessageSequence& s)
{
    std::vector<double> times;
    for (const auto* e : s)
        times.push_back (e->message.getTimeStamp());
    return times;
}
} // namespace

TEST (CondensedTimeline, ShortStretchesKeepTheirLengthLongOnesShrinkAndMapBack)
{
    // The gaps here are 768 ticks or less, so with a limit of 768 nothing is shrunk and condense
    // keeps the end at 1536.
    const auto usual = chordsAt ({ { 0, 384 }, { 384, 1152 }, { 1152, 1536 } });
    const CondensedTimeline same (usual, 768);
    EXPECT_TRUE (same.isIdentity());
    EXPECT_EQ (same.condense (usual).getEndTime(), 1536.0);

    // A chord at 0, one 2,000 bars later: the gap becomes 768 ticks.
    const auto far = chordsAt ({ { 0, 384 }, { 768000, 768384 } });
    const CondensedTimeline timeline (far, 768);
    EXPECT_FALSE (timeline.isIdentity());
    const auto condensed = timeline.condense (far);
    // Event 2 is the second note-on. It starts at 384 plus the 768-tick gap, which was 767616
    // ticks long before.
    EXPECT_EQ (condensed.getEventTime (2), 384.0 + 768.0);
    EXPECT_EQ (condensed.getEndTime(), 384.0 + 768.0 + 384.0);

    // Times near either end of the shrunk stretch keep their distance to that end.
    struct Case
    {
        double condensed, expanded;
    };
    // The condensed gap runs from 384 to 1152. 390 lies 6 ticks past its start and stays 390. 1151
    // lies 1 tick before its end, so it maps to 768000 minus 1. 1600 lies 64 ticks past the
    // condensed end of 1536, so it maps to 768384 plus 64.
    for (const auto& c : { Case{ 0, 0 }, Case{ 383, 383 }, Case{ 384, 384 }, Case{ 390, 390 }, Case{ 1151, 767999 },
                           Case{ 1152, 768000 }, Case{ 1536, 768384 }, Case{ 1600, 768448 } })
        EXPECT_EQ (timeline.expandedTime (c.condensed), c.expanded) << c.condensed;
    // Expanding the condensed sequence gives back every original time stamp exactly.
    EXPECT_EQ (timesOf (timeline.expand (condensed)), timesOf (far));
}
