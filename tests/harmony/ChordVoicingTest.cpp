/*
 * Tests the chord voicing helpers: octave steps on note arrays, interval dissonance, analysing and
 * completing the bass of chords in a MidiMessageSequence, range-keeping transposition and octave
 * shifts, dissonance ranking, splitting names at the first blank, and register placement. The
 * local helpers build sequences of paired channel-1 notes and read back each note-on with its
 * matched note-off. Because noteOns also asserts that each pair shares a note number, every check
 * made through it confirms that a transform moves note-offs together with their note-ons.
 */
#include "harmony/ChordVoicing.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Note number, with start and end ticks.
struct VoicedNote
{
    int note;
    int start;
    int end;
};

// updateMatchedPairs links each note-on to its note-off through noteOffObject. The functions under
// test and notesWithPartners rely on those links.
juce::MidiMessageSequence sequenceOf (std::initializer_list<VoicedNote> notes)
{
    juce::MidiMessageSequence s;
    for (const auto& n : notes)
    {
        s.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8)100), n.start);
        s.addEvent (juce::MidiMessage::noteOff (1, n.note), n.end);
    }
    s.updateMatchedPairs();
    return s;
}

/** Note-on numbers in event order, each followed by its partner's number (-1 without one). */
std::vector<std::pair<int, int>> notesWithPartners (const juce::MidiMessageSequence& s)
{
    std::vector<std::pair<int, int>> result;
    for (const auto* e : s)
        if (e->message.isNoteOn())
            result.push_back (
                { e->message.getNoteNumber(), e->noteOffObject != nullptr ? e->noteOffObject->message.getNoteNumber() : -1 });
    return result;
}

// Fails the test whenever a note-on is unpaired (-1) or paired with a different note number.
std::vector<int> noteOns (const juce::MidiMessageSequence& s)
{
    std::vector<int> result;
    for (const auto& [on, off] : notesWithPartners (s))
    {
        EXPECT_EQ (on, off);
        result.push_back (on);
    }
    return result;
}
} // namespace

TEST (ChordVoicing, VoicingSteps)
{
    // The stepped note is moved an octave and the array is kept sorted. For example, raising 64 to
    // 76 gives 60, 67, 76. Arrays too short for a step come back unchanged.
    EXPECT_EQ (raiseSecondNoteOctave (ints ({ 60, 64, 67 })), ints ({ 60, 67, 76 }));
    EXPECT_EQ (lowerTopNoteOctave (ints ({ 60, 64, 67 })), ints ({ 55, 60, 64 }));
    EXPECT_EQ (raiseBassNoteOctave (ints ({ 60, 64, 67 })), ints ({ 64, 67, 72 }));
    EXPECT_EQ (raiseSecondNoteOctave (ints ({ 60 })), ints ({ 60 }));
    EXPECT_TRUE (lowerTopNoteOctave ({}).isEmpty());
    EXPECT_TRUE (raiseBassNoteOctave ({}).isEmpty());

    // A semitone scores 9 and a fifth scores 1, an octave scores 0, and the order of the two notes
    // does not matter.
    EXPECT_EQ (intervalDissonance (60, 61), 9);
    EXPECT_EQ (intervalDissonance (60, 67), 1);
    EXPECT_EQ (intervalDissonance (67, 60), 1);
    EXPECT_EQ (intervalDissonance (60, 72), 0);
}

TEST (ChordVoicing, BassAnalysisAndCompletion)
{
    const auto s = sequenceOf (
        { { 36, 0, 90 }, { 60, 0, 90 }, { 64, 0, 90 }, { 67, 0, 90 }, { 60, 96, 190 }, { 64, 96, 190 }, { 67, 96, 190 } });
    // average starts at -5 so that the test can see it is overwritten.
    int chords = 0, bassChords = 0, average = -5;
    // Only the chord at tick 0 has a separate bass note (36), so one of the two chords counts as a
    // bass chord, and the average bass is 36.
    analyseChordBass (s, chords, bassChords, average);
    EXPECT_EQ (chords, 2);
    EXPECT_EQ (bassChords, 1);
    EXPECT_EQ (average, 36);

    bool added = false;
    const auto completed = addDedicatedBassNotes (s, 36, &added);
    EXPECT_TRUE (added);
    EXPECT_EQ (noteOns (completed), (std::vector<int>{ 36, 60, 64, 67, 36, 60, 64, 67 }));
    // A bass note 36 is added to the second chord as a note-on and note-off pair, adding two
    // events.
    EXPECT_EQ (completed.getNumEvents(), s.getNumEvents() + 2);

    const auto alreadyThere = addDedicatedBassNotes (sequenceOf ({ { 36, 0, 90 }, { 40, 0, 90 }, { 43, 0, 90 } }), 36, &added);
    EXPECT_FALSE (added);
    EXPECT_EQ (alreadyThere.getNumEvents(), 6);

    // Near the ends of the range the bass is moved by octaves, never wrapped.
    const auto low = addDedicatedBassNotes (sequenceOf ({ { 71, 0, 90 } }), 0, &added);
    for (auto n : noteOns (low))
        EXPECT_TRUE (n >= 0 && n <= 127);
    const auto high = addDedicatedBassNotes (sequenceOf ({ { 11, 0, 90 } }), 127, &added);
    // The chord's pitch class 11 becomes a bass at 119, which stays inside the range next to the
    // target of 127.
    EXPECT_EQ (noteOns (high).front(), 119);
}

TEST (ChordVoicing, BassMovesAndOctaveSpacing)
{
    const auto moved =
        moveBassNotesTowardTarget (sequenceOf ({ { 24, 0, 90 }, { 60, 0, 90 }, { 28, 96, 190 }, { 64, 96, 190 } }), 42);
    // Each bass moves by octaves toward 42: 24 becomes 36 and 28 becomes 40. The upper notes stay
    // where they are.
    EXPECT_EQ (noteOns (moved), (std::vector<int>{ 36, 60, 40, 64 }));

    const auto spaced = adjustOctaveByBassSpacing (sequenceOf ({ { 36, 0, 90 }, { 72, 0, 90 }, { 76, 0, 90 }, { 79, 0, 90 } }));
    // The upper notes of the lone chord drop two octaves toward the bass.
    EXPECT_EQ (noteOns (spaced), (std::vector<int>{ 36, 48, 52, 55 }));

    const auto kept = adjustOctaveByBassSpacing (sequenceOf (
        { { 36, 0, 90 }, { 72, 0, 90 }, { 76, 0, 90 }, { 79, 0, 90 }, { 40, 96, 190 }, { 52, 96, 190 }, { 55, 96, 190 } }));
    // The same first chord is kept once a second chord with close spacing follows, so the decision
    // depends on the whole sequence and not on each chord alone.
    EXPECT_EQ (noteOns (kept), (std::vector<int>{ 36, 72, 76, 79, 40, 52, 55 }));
}

TEST (ChordVoicing, RangeKeepingShifts)
{
    // Both notes rise by 24, the most whole octaves that keep the top note 100 at or below 127.
    // transposeSequence clamps notes to 0..127.
    EXPECT_EQ (noteOns (raiseToTopOctaves (sequenceOf ({ { 40, 0, 90 }, { 100, 0, 90 } }))), (std::vector<int>{ 64, 124 }));
    EXPECT_EQ (noteOns (transposeSequence (sequenceOf ({ { 120, 0, 90 } }), 10)), (std::vector<int>{ 127 }));
    EXPECT_EQ (noteOns (transposeSequence (sequenceOf ({ { 5, 0, 90 } }), -10)), (std::vector<int>{ 0 }));

    // Upper notes move by octaves; one that would leave the range is brought back by octaves.
    const auto up = shiftUpperNotesOctave (sequenceOf ({ { 36, 0, 90 }, { 60, 0, 90 }, { 110, 0, 90 } }), 2);
    // The bass 36 stays. The note 110 would reach 134 after two octaves, so it is brought back an
    // octave to 122.
    EXPECT_EQ (noteOns (up), (std::vector<int>{ 36, 84, 122 }));
    const auto down = shiftUpperNotesOctave (sequenceOf ({ { 2, 0, 90 }, { 10, 0, 90 } }), -3);
    EXPECT_EQ (noteOns (down), (std::vector<int>{ 2, 10 }));
    // An enormous octave count must neither overflow nor leave the 0..127 range.
    const auto huge = shiftUpperNotesOctave (sequenceOf ({ { 2, 0, 90 }, { 10, 0, 90 } }), 1 << 30);
    for (auto n : noteOns (huge))
        EXPECT_TRUE (n >= 0 && n <= 127);
}

// A note moved onto a note its chord already holds, or a bass the chord already has, is not
// there twice: two of them could not be paired, and the first would end where it starts.
TEST (ChordVoicing, NoNoteTwiceInAChord)
{
    // Each note is listed as "note@start-end", with "?" when it has no partner. The list is sorted
    // as text, so "127..." comes before "61...".
    const auto spans = [] (const juce::MidiMessageSequence& s)
    {
        juce::StringArray out;
        for (const auto* e : s)
            if (e->message.isNoteOn())
                out.add (juce::String (e->message.getNoteNumber()) + "@" + juce::String (e->message.getTimeStamp()) + "-"
                         + (e->noteOffObject != nullptr ? juce::String (e->noteOffObject->message.getTimeStamp()) : "?"));
        out.sort (false);
        return out;
    };

    // The bass 24 moves up an octave onto the 36 above it.
    EXPECT_EQ (
        spans (moveBassNotesTowardTarget (sequenceOf ({ { 24, 0, 90 }, { 36, 0, 90 }, { 40, 0, 90 }, { 43, 0, 90 } }), 42)),
        juce::StringArray ("36@0-90", "40@0-90", "43@0-90"));

    // added starts true, so the test can see it being cleared.
    bool added = true;
    const auto completed =
        addDedicatedBassNotes (sequenceOf ({ { 36, 0, 90 }, { 40, 0, 90 }, { 43, 0, 90 }, { 48, 0, 90 } }), 47, &added);
    EXPECT_FALSE (added);
    EXPECT_EQ (noteOns (completed), (std::vector<int>{ 36, 40, 43, 48 }));

    // The 126 moves to 127 and the existing 127 clamps to 127, so only one 127 remains, spanning 0
    // to 90.
    EXPECT_EQ (spans (transposeSequence (sequenceOf ({ { 60, 0, 90 }, { 126, 0, 90 }, { 127, 0, 90 } }), 1)),
               juce::StringArray ("127@0-90", "61@0-90"));
}

TEST (ChordVoicing, EmptyInputsPassThrough)
{
    const juce::MidiMessageSequence empty;
    // chords is reset to 0, while average is left alone when there are no chords.
    int chords = 7, bassChords = 7, average = 42;
    analyseChordBass (empty, chords, bassChords, average);
    EXPECT_EQ (chords, 0);
    EXPECT_EQ (average, 42);
    EXPECT_EQ (addDedicatedBassNotes (empty, 36).getNumEvents(), 0);
    EXPECT_EQ (moveBassNotesTowardTarget (empty, 42).getNumEvents(), 0);
    EXPECT_EQ (raiseToTopOctaves (empty).getNumEvents(), 0);

    juce::MidiMessageSequence controllers;
    controllers.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    // Non-note events pass through untouched.
    EXPECT_EQ (raiseToTopOctaves (controllers).getEventPointer (0)->message.getControllerValue(), 100);
}

TEST (ChordVoicing, RankNotesByDissonance)
{
    const auto candidates = ints ({ 60, 62, 64, 65, 67, 69, 71 });
    // The result is pitch classes ordered from least to most dissonant against the chord, so the
    // chord's own tones 4, 0 and 7 come first.
    EXPECT_EQ (rankNotesByDissonance (candidates, ints ({ 60, 64, 67 }), {}), ints ({ 4, 0, 7, 9, 11, 2, 5 }));
    // A penalised candidate weighs each interval 1.4 times (truncated), here F: 8 -> 11, 2 -> 2, 5 -> 7.
    EXPECT_EQ (rankNotesByDissonance (ints ({ 65 }), ints ({ 64, 60, 67 }), ints ({ 65 })), ints ({ 5 }));
    // Penalising F pushes its pitch class 5 behind 2.
    EXPECT_EQ (rankNotesByDissonance (ints ({ 65, 62 }), ints ({ 64, 60, 67 }), ints ({ 65 })), ints ({ 2, 5 }));
    // Equal pitch class and score are listed once; negative notes count by their pitch class.
    EXPECT_EQ (rankNotesByDissonance (ints ({ 60, 72, -12 }), ints ({ 64 }), {}), ints ({ 0 }));
}

TEST (ChordVoicing, TextAroundFirstBlank)
{
    EXPECT_EQ (textBeforeFirstBlank ("F# Harmonic Minor"), "F#");
    EXPECT_EQ (textAfterFirstBlank ("F# Harmonic Minor"), "Harmonic Minor");
    // Without a blank, both sides are empty.
    EXPECT_EQ (textBeforeFirstBlank ("Dorian"), "");
    EXPECT_EQ (textAfterFirstBlank ("Dorian"), "");
}

TEST (ChordVoicing, ChordsOutsideTheRegistersArePlacedOneByOneAndOthersStay)
{
    struct Case
    {
        const char* name;
        std::vector<int> chord, expected;
    };
    // Each case's chord is placed after a fixed in-range chord, which must not move.
    const Case cases[] = {
        { "in range stays", { 45, 57, 60, 64 }, { 45, 57, 60, 64 } },
        { "octave doubling in range stays", { 40, 52, 55, 59 }, { 40, 52, 55, 59 } },
        { "bass far down, upper far up", { 21, 105, 108, 112 }, { 33, 57, 60, 64 } },
        { "bass far up", { 84, 96, 100, 101, 103 }, { 48, 60, 64, 65, 67 } },
        { "upper notes wider than the register fold", { 36, 48, 64, 79, 98 }, { 36, 48, 64, 74, 79 } },
        { "upper note below the register", { 30, 45, 60 }, { 30, 57, 72 } },
        { "bass moved up past the upper notes", { 26, 40, 43 }, { 38, 64, 67 } },
        { "bass alone", { 100 }, { 52 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MidiMessageSequence chords;
        for (auto note : c.chord)
        {
            chords.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 384);
            chords.addEvent (juce::MidiMessage::noteOff (1, note), 768);
        }
        // A chord in range before it, which stays as it is.
        for (auto note : { 43, 55, 59, 62 })
        {
            chords.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0);
            chords.addEvent (juce::MidiMessage::noteOff (1, note), 384);
        }
        chords.updateMatchedPairs();

        std::vector<int> first, placed;
        for (const auto* e : placeChordsInRegisters (chords))
            if (e->message.isNoteOn())
            {
                // Every placed note-on must keep a matched note-off.
                ASSERT_NE (e->noteOffObject, nullptr);
                (e->message.getTimeStamp() == 0 ? first : placed).push_back (e->message.getNoteNumber());
            }
        // The order of notes within one tick is not under test, so both lists are sorted before
        // comparing.
        std::sort (first.begin(), first.end());
        std::sort (placed.begin(), placed.end());
        EXPECT_EQ (first, (std::vector<int>{ 43, 55, 59, 62 }));
        EXPECT_EQ (placed, c.expected);
    }
}
