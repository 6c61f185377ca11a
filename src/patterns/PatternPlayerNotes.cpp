// Step playback and note output of the note engine: which notes a due step plays, the note
// table, the strum delays and the bookkeeping of sounding notes.

#include "base/PitchClass.h"
#include "harmony/ChordShapes.h"
#include "harmony/ScaleModel.h"
#include "patterns/ClampedMath.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/PatternPlayer.h"
#include "patterns/PatternPlayerHost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// The lowest of the notes, found by a scan so the array need not be sorted; an empty array gives
// 0, which buildNoteTable then takes as the lowest note.
int lowestOf (const juce::Array<int>& notes)
{
    int lowest = notes.isEmpty() ? 0 : notes.getFirst();
    for (auto note : notes)
        lowest = juce::jmin (lowest, note);
    return lowest;
}

/** The bass itself for a note below it, the note an octave lower (or more) for one more than an
    octave above it, else the note. */
int intoOctaveAbove (int note, int bass)
{
    // With bass 40: note 35 plays 40, 52 (an octave above) stays 52, 53 drops to 41 and 66 drops
    // to 42, since (66 - 40 - 1) / 12 is 2; every result lies in bass … bass + 12.
    return note < bass ? bass : note - 12 * ((note - bass - 1) / 12);
}

/** The root a bass line builds on (bassLineRootPitchClass), placed at or below the chord's bass
    note within a fifth (a first or second inversion), else above it (a seventh in the bass); the
    bass note itself when the chord names none. */
int chordRootNearBass (const juce::Array<int>& notes, int bass)
{
    const int root = bassLineRootPitchClass (notes);
    if (root < 0)
        return bass;
    // below is how far the bass lies above the nearest root under it, 0 … 11: bass 52 over root
    // class 0 gives 4, so the root is 48; bass 58 gives 10, more than a fifth, so the root is 60,
    // above the bass.
    const int below = pitchClass (bass - root);
    return below <= 7 ? bass - below : bass - below + 12;
}

// The transformer that reshapes the input for a pattern: the pattern's own, else the page's, else
// the host's, taking the first whose slot text is not empty; null when none has any, and the input
// then plays unchanged.
InputTransformer* applyingTransformer (PatternModel& pattern, PageModel* page, PatternPlayerHost* host)
{
    if (pattern.getInputTransformer()->getSlotText().isNotEmpty())
        return pattern.getInputTransformer();
    if (page != nullptr && page->getInputTransformer()->getSlotText().isNotEmpty())
        return page->getInputTransformer();
    if (host != nullptr && host->getInputTransformer()->getSlotText().isNotEmpty())
        return host->getInputTransformer();
    return nullptr;
}
} // namespace

juce::Array<int> PatternPlayer::transformedInput (const PatternModel& constPattern)
{
    // applyingTransformer takes a non-const pattern, so the const reference is cast; nothing here
    // changes the pattern itself.
    auto& pattern = const_cast<PatternModel&> (constPattern);
    // Trigger type 0, or no page, plays the held input notes as they are, without any transformer.
    if (page == nullptr || page->getPatternTriggerType() == 0)
        return inputNotes;
    if (auto* transformer = applyingTransformer (pattern, page, host))
        return transformer->transformNotes (inputNotes, page->getScaleModel());
    return inputNotes;
}

//==============================================================================
juce::Array<int> PatternPlayer::invertChord (const juce::Array<int>& notes, int steps)
{
    // Zero steps or no notes give the notes back as they came, neither sorted nor limited.
    if (steps == 0 || notes.isEmpty())
        return notes;
    juce::Array<int> result (notes);
    const int n = result.size();
    // More inversions than notes times 127 octaves cannot change the limited result any further.
    const int count = (int)juce::jmin (std::abs ((juce::int64)steps), (juce::int64)n * 12);
    // Each upward step raises the next note by index by an octave, each downward one the next from
    // the end: with sorted input {60, 64, 67}, one step up gives {72, 64, 67}, sorted {64, 67,
    // 72}; one step down gives {55, 60, 64}.
    for (int i = 0; i < count; ++i)
    {
        if (steps > 0)
            result.getReference (i % n) += 12;
        else
            result.getReference (n - 1 - (i % n)) -= 12;
    }
    // Clamping can bring notes together at 0 or 127; duplicates are dropped, so the result may
    // hold fewer notes than the input.
    juce::Array<int> limited;
    for (auto note : result)
        limited.addIfNotAlreadyThere (juce::jlimit (0, 127, note));
    limited.sort();
    return limited;
}

int PatternPlayer::circularDistance (int a, int b, int n)
{
    // The distance on a circle of n positions: a 1, b 11, n 12 gives d 10, so the result is 2.
    const int d = std::abs ((a % n) - (b % n));
    return juce::jmin (d, n - d);
}

//==============================================================================
namespace
{
/** The range rule of "n" and "o". A stored value may be any int: INT_MIN draws like INT_MIN + 1,
    whose span still fits an int. */
int rangeAmount (int storedValue, juce::Random& random)
{
    int value = juce::jmax (storedValue, -std::numeric_limits<int>::max());
    // A value of 100 or more draws its sign: 103 becomes 3 or -3, and 100 becomes 0.
    if (value >= 100)
        value = random.nextBool() ? value - 100 : 100 - value;
    // A positive value v gives 1 … v, zero gives 1, a negative value v gives v … -1 (-3 gives -3,
    // -2 or -1), so the amount is never 0.
    if (value >= 1)
        return 1 + random.nextInt (value);
    if (value == 0)
        return 1;
    return value + random.nextInt (-value);
}

/** How far a drawn note value may reach: beyond every note table and inversion, never near overflow. */
constexpr int maxNoteValueReach = 10000;

/** The class-table rule of "v" and "s". */
int classAmount (int value, const int* classes, int factor, juce::Random& random)
{
    // A value of 100 or more picks a class of drawn sign at factor 1: 102 acts as class 2 or -2
    // without the factor.
    if (value >= 100)
    {
        factor = 1;
        value = random.nextBool() ? value - 100 : 100 - value;
    }
    // Class v (1 … 5) gives 1 … classes[v - 1] * factor, class -v the same span below 0: velocity
    // class 2 at factor 2 gives 1 … 260 or -260 … -1, which playStep divides by 1000.
    if (value >= 1 && value <= 5)
        return 1 + random.nextInt (classes[value - 1] * factor);
    if (value <= -1 && value >= -5)
    {
        const int span = classes[-value - 1] * factor;
        return -span + random.nextInt (span);
    }
    // Below -5 the amount is 0; zero and the values 6 … 99 give 1.
    return value <= -6 ? 0 : 1;
}
} // namespace

// A due step's note value, velocity, strum and octaves, varied by its extra-data keys, pick notes
// from the note table (mode 0 and most pattern modes) or from the inverted held chord (pattern
// mode 2); they go out through noteOn or, strummed, through pendingNoteOns. An empty input plays
// nothing and leaves the late-window values as they were.
void PatternPlayer::playStep (PatternModel& pattern, int id, StepData& step, std::vector<PlayerOutput>& out, bool lateWindow,
                              double ticksAgo)
{
    const auto notes = transformedInput (pattern);
    if (notes.isEmpty())
        return;

    int noteValue = step.getNoteValue();
    double velocity = step.getVelocity();
    int strum = step.getStrum();
    // Octaves from pages and files are untrusted; beyond eleven every note is out of range anyway.
    const auto octaves =
        (juce::int64) (page != nullptr ? page->getOctShift() : 0) + pattern.getOctShift() + step.getOctaveShift();
    // Octave shifts summing to 3 give an offset of 36; any sum beyond eleven octaves stops at ±132
    // semitones.
    int octaveOffset = 12 * (int)juce::jlimit ((juce::int64)-11, (juce::int64)11, octaves);

    if (step.hasExtradata())
    {
        // One draw of the player's generator seeds a generator for the step's keys, so the keys,
        // whatever they draw, move the main sequence by a single draw.
        juce::Random stepRandom (random.nextInt64());
        auto applies = [&] (const char* key, juce::Array<int>& values)
        {
            if (! step.hasExtradataKey (key))
                return false;
            values = step.getExtradataValues (key);
            // values[0] is a percentage: 1 … 100 is drawn and must not exceed it, so 100 always
            // applies and 0 or less never; with fewer than two values the key draws nothing and
            // does not apply.
            return values.size() >= 2 && 1 + stepRandom.nextInt (100) <= values[0];
        };
        juce::Array<int> values;
        // The keys apply in the order n, o, v, s, each with its own draw; "n" moves the note value
        // by a range amount, summed through ClampedMath::limitedSum with maxNoteValueReach as its
        // bound.
        if (applies ("n", values))
            noteValue = ClampedMath::limitedSum (noteValue, rangeAmount (values[1], stepRandom), maxNoteValueReach);
        // "o" adds its octaves to those already summed, not to zero, and keeps the result within
        // eleven octaves either way.
        if (applies ("o", values))
            octaveOffset = 12
                           * (int)juce::jlimit ((juce::int64)-11, (juce::int64)11,
                                                (juce::int64)octaveOffset / 12 + rangeAmount (values[1], stepRandom));
        if (applies ("v", values))
        {
            static constexpr int velocityClasses[] = { 60, 130, 230, 360, 480 };
            // Velocity 0.8 with class 1 gains 0.001 … 0.12 (60 times factor 2, over 1000); a
            // result at or below 0 plays at 0.01, one above 1 at 1.
            velocity += classAmount (values[1], velocityClasses, 2, stepRandom) / 1000.0;
            velocity = velocity <= 0.0 ? 0.01 : juce::jmin (1.0, velocity);
        }
        if (applies ("s", values))
        {
            static constexpr int strumClasses[] = { 2, 4, 6, 8, 10 };
            // The strum stays within -10 … 10, the range the strum delay below is built for.
            strum = juce::jlimit (-10, 10, strum + classAmount (values[1], strumClasses, 1, stepRandom));
        }
    }

    // Stored and pasted velocities may be far beyond 100 %: the note plays at most 127, at least 1.
    const int midiVelocity = ClampedMath::truncLimited (velocityScale * velocity, 1, 127, 127);

    // Mode 0 plays one note per step: the table entry of the note value, shifted by the octaves.
    if (mode == 0)
    {
        buildNoteTable (pattern);
        noteOn (id, noteTable.noteAt (noteValue) + octaveOffset, midiVelocity, out, ticksAgo);
    }
    else
    {
        if (pattern.getMode() == 2)
        {
            // Pattern mode 2 plays the held chord itself, inverted by the note value: note value 1
            // over {60, 64, 67} plays {64, 67, 72}.
            const auto chord = invertChord (notes, noteValue);
            if (strum == 0)
            {
                for (auto note : chord)
                    noteOn (id, note + octaveOffset, midiVelocity, out, ticksAgo);
            }
            else
            {
                const int n = chord.size();
                const double x = strum / 10.0;
                // The spread grows as the 3.4th power of strum / 10, keeping its sign: strum 5
                // gives about 0.095, strum 10 gives 1.
                const double total = x > 0.0 ? std::pow (x, 3.4) : -std::pow (-x, 3.4);
                // The whole spread in ticks is that share of half a second at the tempo: at 120
                // beats a minute strum 10 spreads over 96 ticks, and stepDelay splits it among the
                // gaps, 48 ticks each for three notes.
                const double delay = std::abs (host->getTempo() / 60.0 * PatternPlayerHost::ticksPerQuarter * 0.5 * total);
                const double stepDelay = delay / juce::jmax (n - 1, 1);
                // A positive strum starts the lowest note now and the others upward, a negative
                // one the highest now and the others downward, the lowest last; the delays are
                // truncated to whole ticks, and processPendingNoteOns plays a note on the call
                // numbered by its count.
                if (strum > 0)
                {
                    noteOn (id, chord.getFirst() + octaveOffset, midiVelocity, out, ticksAgo);
                    for (int i = 1; i < n; ++i)
                        pendingNoteOns.push_back ({ id, (int)(i * stepDelay), chord[i] + octaveOffset, midiVelocity });
                }
                else
                {
                    noteOn (id, chord.getLast() + octaveOffset, midiVelocity, out, ticksAgo);
                    for (int i = 0; i < n - 1; ++i)
                        pendingNoteOns.push_back ({ id, (int)((n - 1 - i) * stepDelay), chord[i] + octaveOffset, midiVelocity });
                }
            }
        }
        else
        {
            buildNoteTable (pattern);
            // The other pattern modes play the note table's entry of the note value.
            int note = noteTable.noteAt (noteValue);
            // Over the scale from the chord's root, 0 is the chord's bass note itself; over an
            // inversion the figure above it stays in the octave above that bass: a note between the
            // root and the bass plays the bass, one more than an octave above it an octave lower.
            if ((pattern.getMode() == 7 || pattern.getMode() == 8) && noteValue >= 0)
            {
                // buildNoteTable has just set lastNoteTable.bass to the lowest input note and
                // .root to the chord root near it; the two differ only over an inversion.
                const int bass = lastNoteTable.bass;
                if (noteValue == 0)
                    note = bass;
                else if (lastNoteTable.root != bass)
                    note = intoOctaveAbove (note, bass);
            }
            note += octaveOffset;
            // "m" draws from the player's generator, not the step's, and moves the note against
            // the transformed chord after the octaves have been added.
            if (step.hasExtradataKey ("m"))
            {
                const auto values = step.getExtradataValues ("m");
                if (values.size() >= 2 && 1 + random.nextInt (100) <= values[0])
                    note = applyMoveRule (values[1], note, notes);
            }
            bool rests = false;
            if (pattern.getChordChangeAction() == InputTransformer::dropClashingChordChangeAction)
            {
                // A note that clashes with the chord sounds on a tone the chord and the key share,
                // near where its line sounds, and goes back to its own pitch under a chord that lets it.
                // Another line of the drone sounding there already keeps it off that pitch.
                note = juce::jlimit (0, 127, note);
                // The pattern's earlier notes that rest or have ended leave the list first, so
                // they take no pitch from this one.
                forgetYieldingNotes (id);
                const auto taken = pitchesOfYieldingLines (id, nullptr);
                // from is where the note's line sounds now: its own pitch plus the offset the line
                // keeps while it has moved.
                const int sounding = pitchGivingWay (note, heldHarmony(), note + lineOffset (id, note), taken);
                // The offset is kept for the line's next note; it turns 0 once the note sounds on
                // its own pitch again, which frees the line's entry.
                setLineOffset (id, note, sounding - note);
                // The note rests when the pitch it moves to sounds already in its own pattern or
                // in a yielding note on its channel; it is still recorded, with sounding -1, so
                // that a chord change can bring it in.
                rests = (sounding != note && isHeld (id, sounding)) || taken[(size_t)sounding];
                // Every note of such a pattern is recorded, even one on its own pitch, since a
                // later chord change may move it.
                yieldingNotes.push_back ({ id, note, rests ? -1 : sounding, midiVelocity });
                note = sounding;
            }
            if (! rests)
                noteOn (id, note, midiVelocity, out, ticksAgo);
        }

        // "a" adds a second note when random.nextInt (100) is below values[0], again a percentage:
        // 0 never, 100 always.
        if (step.hasExtradataKey ("a"))
        {
            const auto values = step.getExtradataValues ("a");
            if (values.size() >= 2 && random.nextInt (100) < values[0])
            {
                const int code = values[1];
                int entries = 0, semitones = 0;
                // 2 … 8 are 1 … 7 entries above the step's note, 21 … 27 are 1 … 7 below, 40 and
                // 60 the same entry an octave up, 41 … 47 and 61 … 67 entries above or below plus
                // an octave; 43 plays three entries above, an octave higher. Other codes leave
                // both at 0.
                if (code >= 2 && code <= 8)
                    entries = code - 1;
                else if (code >= 21 && code <= 27)
                    entries = -(code - 20);
                else if (code == 40 || code == 60)
                    semitones = 12;
                else if (code >= 41 && code <= 47)
                    entries = code - 40, semitones = 12;
                else if (code >= 61 && code <= 67)
                    entries = -(code - 60), semitones = 12;
                // Pattern mode 2 has not built the table for this step, so it is built before the
                // lookup.
                if (pattern.getMode() == 2)
                    buildNoteTable (pattern);
                // The added note comes from the table even under pattern mode 2 and, in a drone
                // pattern, does not give way to the chord.
                noteOn (id, noteTable.noteAt (noteValue + entries) + semitones + octaveOffset, midiVelocity, out, ticksAgo);
            }
        }
    }

    // Inside the late window the step's velocity and octave offset are kept in lateVelocity and
    // lateOctaveOffset for the late notes.
    if (lateWindow)
    {
        lateVelocity = midiVelocity;
        lateOctaveOffset = octaveOffset;
    }
}

//==============================================================================
int PatternPlayer::applyMoveRule (int code, int note, const juce::Array<int>& chord)
{
    // Codes 1 … 4 move by a semitone or whole tone, 37 onto a neighbouring chord tone, 67 … 86 by
    // scale steps, the other known codes to the nearest of a set of candidates; an unknown code
    // returns the note. Without a page or scale the scale pitches are empty.
    const ScaleModel* scale = page != nullptr ? page->getScaleModel() : nullptr;
    const auto pitches = scale != nullptr ? scale->getScalePitches() : juce::Array<int>();
    // base starts the note's octave; the floor makes negative notes work: note -1 gives base -12.
    const int base = 12 * (int)std::floor (note / 12.0);
    const int pc = pitchClass (note);

    switch (code)
    {
        case 1:
            return note + 1;
        case 2:
            return note - 1;
        case 3:
            return note + 2;
        case 4:
            return note - 2;
        case 37:
        {
            // A passing note that rubs against the chord: a semitone from one of its tones and none
            // itself moves onto that tone (the one above when both are), any other note stays.
            auto inChord = [&chord] (int pitch)
            {
                for (auto c : chord)
                    if (pitchClass (c) == pitchClass (pitch))
                        return true;
                return false;
            };
            if (chord.isEmpty() || inChord (note))
                return note;
            if (inChord (note + 1))
                return note + 1;
            return inChord (note - 1) ? note - 1 : note;
        }
        default:
            break;
    }

    if (code >= 67 && code <= 86)
    {
        if (pitches.isEmpty())
            return note;
        // 67 … 76 step up, 77 … 86 down; index counts the scale steps, 0 … 9.
        const bool up = code <= 76;
        int best = -1, bestDistance = 1000;
        // best is the scale pitch nearest the note in the step's direction, the note's own pitch
        // class at distance 0: for a note off the scale, up finds the next scale tone above, down
        // the next below.
        for (int i = 0; i < pitches.size(); ++i)
        {
            int moved = pitchClass (pitches[i]);
            if (up && moved < pc)
                moved += 12;
            if (! up && moved > pc)
                moved -= 12;
            if (std::abs (moved - pc) < bestDistance)
                bestDistance = std::abs (moved - pc), best = i;
        }
        const bool onScale = bestDistance == 0;
        const int index = up ? code - 67 : code - 77;
        // A note on the scale moves index + 1 steps; one off it counts reaching the nearest scale
        // tone as its first step, so 67 only snaps it. In C major, 67 moves 64 to 65 and 66 to 67;
        // 68 moves 66 to 69.
        int steps = onScale ? index + 1 : index;
        int current = best;
        int value = base + pitchClass (pitches[best]);
        // The start is placed in the octave nearest the note, so a tone found across the octave
        // line is reached the short way: 71 stepping up in a scale without pitch class 11 starts
        // from 72, not 60.
        for (int candidate : { value + 12, value - 12 })
            if (std::abs (candidate - note) < std::abs (value - note))
                value = candidate;
        const int n = pitches.size();
        for (int i = 0; i < steps; ++i)
        {
            if (up)
            {
                const int next = (current + 1) % n;
                int interval = pitchClass (pitches[next]) - pitchClass (pitches[current]);
                // Intervals between neighbouring entries are taken upward, a wrap past the octave
                // adding 12, so a scale of one pitch steps by whole octaves.
                if (interval <= 0)
                    interval += 12;
                value += interval;
                current = next;
            }
            else
            {
                const int previous = (current + n - 1) % n;
                int interval = pitchClass (pitches[current]) - pitchClass (pitches[previous]);
                if (interval <= 0)
                    interval += 12;
                value -= interval;
                current = previous;
            }
        }
        return value;
    }

    // The remaining codes gather candidates: each chosen pitch class in the note's octave and the
    // octaves on either side; the nearest candidate wins.
    juce::Array<int> candidates;
    auto addAround = [&] (int pitch)
    {
        const int c = base + pitchClass (pitch);
        candidates.add (c);
        candidates.add (c + 12);
        candidates.add (c - 12);
    };
    // The scale's fifth entry, or its fourth in a scale of five pitches; none in a smaller scale.
    auto fifth = [&]() -> int
    {
        if (pitches.size() < 5)
            return -1;
        return pitches[pitches.size() < 6 ? 3 : 4];
    };
    const int root = scale != nullptr ? scale->getRootNote() : 0;

    switch (code)
    {
        // 30 and 60 use the chord's first note, 31 and 61 the scale root, 32 and 62 the entry
        // above, 33 and 63 both, 36 and 64 every chord tone; from 60 on only candidates at or
        // above the note count.
        case 30:
        case 60:
            if (! chord.isEmpty())
                addAround (chord.getFirst());
            break;
        case 31:
        case 61:
            addAround (root);
            break;
        case 32:
        case 62:
            if (fifth() >= 0)
                addAround (fifth());
            break;
        case 33:
        case 63:
            addAround (root);
            if (fifth() >= 0)
                addAround (fifth());
            break;
        case 36:
        case 64:
            for (auto c : chord)
                addAround (c);
            break;
        case 34:
        case 35:
        case 65:
        case 66:
        {
            // The tables order circular distances from the note's pitch class; the scale pitches
            // at the first distances the scale has (one for 34 and 35, three for 65, two for 66)
            // become candidates. For 64 in C major, 65 gathers E, G and C and skips the note
            // itself, giving 67; 35 gives 65.
            static constexpr int consonant[] = { 0, 3, 4, 2, 5, 6, 1 };
            static constexpr int dissonant[] = { 1, 2, 6, 5, 3, 4, 0 };
            const int* order = (code == 34 || code == 65) ? consonant : dissonant;
            const int wanted = code == 34 || code == 35 ? 1 : (code == 65 ? 3 : 2);
            int taken = 0;
            for (int i = 0; i < 7 && taken < wanted; ++i)
            {
                bool any = false;
                for (auto p : pitches)
                    if (circularDistance (pitchClass (p), pc, 12) == order[i])
                        addAround (p), any = true;
                if (any)
                    ++taken;
            }
            break;
        }
        default:
            return note;
    }

    // With no candidate left the note stays; of two candidates equally near, the one gathered
    // first wins.
    int result = note, bestDistance = -1;
    for (auto candidate : candidates)
    {
        if (code >= 60 && code <= 76 && candidate < note)
            continue;
        if (code == 65 && candidate == note)
            continue;
        const int distance = std::abs (candidate - note);
        if (bestDistance < 0 || distance < bestDistance)
            bestDistance = distance, result = candidate;
    }
    return result;
}

//==============================================================================
void PatternPlayer::buildNoteTable (const PatternModel& pattern)
{
    // noteTable is filled for the pattern from the transformed input, the page's scale and its arp
    // type through the shared store keyed by a string, and lastNoteTable records the inputs, the
    // lowest note and the chord root used.
    const auto notes = transformedInput (pattern);
    // The table depends on nothing but what its key is made of: the same inputs give the same table.
    const ScaleModel* scale = page->getScaleModel();
    const auto scaleText = scale->getText();
    const int patternMode = pattern.getMode();
    const int arpType = page->getArpType();
    // Nothing changed skips the build and even the key; the player's mode is fixed for its life,
    // so it is left out here though the key holds it.
    if (lastNoteTable.valid && lastNoteTable.patternMode == patternMode && lastNoteTable.arpType == arpType
        && lastNoteTable.notes == notes && lastNoteTable.scaleText == scaleText)
        return;

    const int lowest = lowestOf (notes);
    const int lowestPc = pitchClass (lowest);
    const auto pitches = scale->getScalePitches();
    // Each scale pitch at pc + 12 or above comes down one octave, so the list starts near the
    // lowest input note.
    auto loweredBelow = [&pitches] (int pc)
    {
        juce::Array<int> result;
        for (auto p : pitches)
            result.add (p >= pc + 12 ? p - 12 : p);
        return result;
    };
    const auto lowered = loweredBelow (lowestPc);
    const int root = scale->getRootNote();
    // The bass-and-scale modes count over the scale from the chord's root, so that an inverted
    // chord's fifth and octave are those of its root, not of its bass note.
    const bool fromChordRoot = mode != 0 && (patternMode == 7 || patternMode == 8);
    // Otherwise the table counts from the lowest input note.
    const int chordRoot = fromChordRoot ? chordRootNearBass (notes, lowest) : lowest;
    const int chordRootPc = pitchClass (chordRoot);

    // The key names everything the table is built from, so players and patterns with the same
    // inputs share one table.
    juce::String key;
    key << mode << "_" << scaleText << "_";
    for (auto note : notes)
        key << note << ",";
    key << "_" << patternMode << "_" << arpType;

    if (! hasScaleNoteTable (key))
    {
        juce::Array<int> list, safe;
        int start = 0;
        bool useSafe = false;
        // A pitch class is added only when no entry has it yet: the scale may hold it an octave up.
        auto withPitch = [] (juce::Array<int> l, int pitch)
        {
            for (auto entry : l)
                if (pitchClass (entry) == pitchClass (pitch))
                    return l;
            l.add (pitch);
            return l;
        };
        // Mode 0 takes the lowered scale, adding the input note's pitch class except in pattern
        // modes 3 and 4; modes 4, 6 and 8 thin it around safe tones below.
        if (mode == 0)
        {
            list = (patternMode == 3 || patternMode == 4) ? lowered : withPitch (lowered, lowestPc);
            if (patternMode == 4)
                safe = { root }, start = root, useSafe = true;
            else if (patternMode == 6 || patternMode == 8)
                safe = { root, lowestPc }, start = lowest, useSafe = true;
        }
        else
        {
            // Modes 3 and 4 take the scale as it is, 5 and 6 add every input pitch class to the
            // lowered scale, 7 and 8 lower it below the chord root and add that root, any other
            // mode plays the input notes themselves.
            switch (patternMode)
            {
                case 3:
                    list = pitches;
                    break;
                case 4:
                    list = pitches, safe = { root }, start = root, useSafe = true;
                    break;
                case 5:
                case 6:
                    list = lowered;
                    for (auto note : notes)
                        list = withPitch (list, pitchClass (note));
                    if (patternMode == 6)
                    {
                        safe = { root };
                        for (auto note : notes)
                            safe.addIfNotAlreadyThere (pitchClass (note));
                        start = lowest, useSafe = true;
                    }
                    break;
                case 7:
                case 8:
                    list = withPitch (loweredBelow (chordRootPc), chordRootPc);
                    if (patternMode == 8)
                        safe = { root, chordRootPc, lowestPc }, start = chordRootPc, useSafe = true;
                    break;
                default:
                    for (auto note : notes)
                        list.addIfNotAlreadyThere (note);
                    break;
            }
        }
        list.sort();

        // Walking round from start, a safe pitch class is always kept and any other only at two
        // semitones or more from the last kept tone and from every safe one; a last tone too close
        // to the first goes too. C major with safe {0} from 0 keeps 0, 2, 4, 7, 9, dropping 5 and
        // 11.
        if (useSafe && ! list.isEmpty())
        {
            auto inSafe = [&] (int v)
            {
                for (auto s : safe)
                    if (pitchClass (s) == pitchClass (v))
                        return true;
                return false;
            };
            auto farFrom = [&] (int v, int other) { return circularDistance (pitchClass (v), pitchClass (other), 12) >= 2; };
            // A start not in the list begins the walk at its first entry.
            int first = juce::jmax (0, list.indexOf (start));
            juce::Array<int> kept;
            int last = start;
            for (int i = 0; i < list.size(); ++i)
            {
                const int v = list[(first + i) % list.size()];
                bool keep = inSafe (v);
                if (! keep)
                {
                    keep = farFrom (v, last);
                    for (auto s : safe)
                        keep = keep && farFrom (v, s);
                }
                if (keep)
                    kept.add (v), last = v;
            }
            if (kept.size() >= 2 && ! farFrom (kept.getLast(), kept.getFirst()) && ! inSafe (kept.getLast()))
                kept.removeLast();
            kept.sort();
            list = kept;
        }

        if (page->getArpType() == 1)
            buildScaleNoteTableBlockOrder (key, list, chordRoot);
        else
            buildScaleNoteTableUpDown (key, list, chordRoot);
    }
    // The table is looked up by key whether it was built now or earlier, by this player or
    // another.
    noteTable = lookupScaleNoteTable (key);
    // An empty table may still be filled under its key later: only a built one is kept.
    lastNoteTable = { ! noteTable.notes.isEmpty(), patternMode, arpType, notes, scaleText, lowest, chordRoot };
}

//==============================================================================
PatternPlayer::HeldHarmony PatternPlayer::heldHarmony() const
{
    // Without a page or input notes the harmony stays empty with bass -1, which pitchGivingWay
    // reads as nothing to give way to.
    HeldHarmony harmony;
    if (page == nullptr || inputNotes.isEmpty())
        return harmony;
    // chordClasses holds one bit per pitch class of the chord, bit 0 for class 0, the form
    // bassLineRootPitchClass is given here with the note count and bass.
    unsigned chordClasses = 0;
    for (auto input : inputNotes)
    {
        harmony.inChord[pitchClass (input)] = true;
        chordClasses |= 1u << pitchClass (input);
    }
    for (auto pitch : page->getScaleModel()->getScalePitches())
        harmony.inScale[pitchClass (pitch)] = true;
    for (int pc = 0; pc < 12; ++pc)
        harmony.outsideKey = harmony.outsideKey || (harmony.inChord[pc] && ! harmony.inScale[pc]);
    // The input notes are kept sorted: the first is the bass.
    harmony.bass = pitchClass (inputNotes.getFirst());
    const int root = bassLineRootPitchClass (inputNotes.size(), harmony.bass, chordClasses);
    // A chord whose root cannot be named counts as not inverted.
    harmony.inverted = root >= 0 && root != harmony.bass;
    return harmony;
}

int PatternPlayer::pitchGivingWay (int note, const HeldHarmony& harmony, int from, const std::bitset<128>& taken)
{
    if (harmony.bass < 0)
        return note;
    const int pc = pitchClass (note);
    const bool rubs = harmony.inChord[(pc + 1) % 12] || harmony.inChord[(pc + 11) % 12];
    // In C major under C-E-G in root position, F rubs against E but stays, the chord being of the
    // key and not inverted; B lies a semitone below the bass and moves onto C, a shared tone a
    // semitone above it.
    const bool besideBass = pc == (harmony.bass + 1) % 12 || pc == (harmony.bass + 11) % 12;
    // A note may rub against a chord of the key standing on its root, not against one from outside
    // the key or an inversion; never against the bass.
    if (harmony.inChord[pc] || ! (((harmony.outsideKey || harmony.inverted) && rubs) || besideBass))
        return note;
    // A candidate fits when it lies in 0 … 127, no other yielding note takes it, it is a chord
    // tone and, when only shared tones count, it is in the scale too.
    auto fits = [&harmony, &taken] (int candidate, bool sharedOnly)
    {
        return candidate >= 0 && candidate <= 127 && ! taken[(size_t)candidate] && harmony.inChord[pitchClass (candidate)]
               && (! sharedOnly || harmony.inScale[pitchClass (candidate)]);
    };
    // A line that has moved steps on from where it sounds: it stays on a shared tone, else takes
    // one up to a whole tone above, else one up to a whole tone below, rather than leap to where its
    // own pitch would go.
    if (from != note)
        for (const int step : { 0, 1, 2, -1, -2 })
            if (fits (from + step, true))
                return from + step;
    // A shared tone up to a whole tone above comes first, so that a note a semitone above the bass
    // does not sink onto the bass line; else the nearest shared tone, the one above of two as near;
    // the nearest chord tone when the chord and the key share none.
    for (int distance = 1; distance <= 2; ++distance)
        if (fits (note + distance, true))
            return note + distance;
    // The search widens a semitone at a time, the upper of each pair first; shared tones are tried
    // over the whole range before plain chord tones.
    for (const bool sharedOnly : { true, false })
        for (int distance = 1; distance < 128; ++distance)
            for (const int candidate : { note + distance, note - distance })
                if (fits (candidate, sharedOnly))
                    return candidate;
    // With no fitting tone in reach the note keeps its own pitch, clash and all.
    return note;
}

int PatternPlayer::lineOffset (int patternId, int note) const
{
    // A line is found by pattern and pitch class, so notes an octave apart share one line and its
    // offset.
    const int pc = pitchClass (note);
    for (const auto& line : yieldingLines)
        if (line.patternId == patternId && line.askedClass == pc)
            return line.offset;
    return 0;
}

void PatternPlayer::setLineOffset (int patternId, int note, int offset)
{
    const int pc = pitchClass (note);
    YieldingLine* freeEntry = nullptr;
    // A matching entry takes the new offset, even 0, which marks it free again; the first entry
    // with offset 0 is remembered in case none matches.
    for (auto& line : yieldingLines)
    {
        if (line.patternId == patternId && line.askedClass == pc)
        {
            line.offset = offset;
            return;
        }
        if (freeEntry == nullptr && line.offset == 0)
            freeEntry = &line;
    }
    // A line back on its own pitch needs no new entry.
    if (offset == 0)
        return;
    // With all 16 entries in use, nextYieldingLine overwrites them round in turn.
    if (freeEntry == nullptr)
    {
        freeEntry = &yieldingLines[(size_t)nextYieldingLine];
        nextYieldingLine = (nextYieldingLine + 1) % maxYieldingLines;
    }
    *freeEntry = { patternId, pc, offset };
}

std::bitset<128> PatternPlayer::pitchesOfYieldingLines (int patternId, const YieldingNote* except) const
{
    std::bitset<128> pitches;
    const int channel = channelOf (patternId);
    // Only notes still held count, and only on the pattern's channel; a resting note, with
    // sounding -1, takes no pitch.
    for (const auto& n : yieldingNotes)
        if (&n != except && n.sounding >= 0 && isHeld (n.patternId, n.sounding) && channelOf (n.patternId) == channel)
            pitches.set ((size_t)n.sounding);
    return pitches;
}

bool PatternPlayer::isHeld (int patternId, int note) const
{
    const auto it = heldNotes.find (patternId);
    return it != heldNotes.end() && it->second.contains (note);
}

void PatternPlayer::forgetYieldingNotes (int patternId)
{
    // Only this pattern's entries go; resting ones go too, so a rest lasts until the pattern's
    // next note or stop.
    yieldingNotes.erase (std::remove_if (yieldingNotes.begin(), yieldingNotes.end(),
                                         [&] (const YieldingNote& n) {
                                             return n.patternId == patternId
                                                    && (n.sounding < 0 || ! isHeld (patternId, n.sounding));
                                         }),
                         yieldingNotes.end());
}

bool PatternPlayer::takeBackMovedNote (int patternId, int note, std::vector<PlayerOutput>& out)
{
    // Only a note that this tick's chord change moved onto this pitch is taken back.
    const auto moved =
        std::find_if (yieldingNotes.begin(), yieldingNotes.end(),
                      [&] (const YieldingNote& n) { return n.patternId == patternId && n.sounding == note && n.movedNow; });
    if (moved == yieldingNotes.end())
        return false;
    // The newest matching note-on is erased; std::next (it).base() is the forward iterator of the
    // element the reverse iterator points at. A note-on no longer in the output gives false, and
    // the caller sends a note-off.
    for (auto it = out.rbegin(); it != out.rend(); ++it)
    {
        if (it->player == this && it->patternId == patternId && it->message.isNoteOn() && it->message.getNoteNumber() == note)
        {
            out.erase (std::next (it).base());
            return true;
        }
    }
    return false;
}

void PatternPlayer::updateYieldingNotes (double ticksAgo, std::vector<PlayerOutput>& out)
{
    // The harmony is read once, for the chord now held.
    const auto harmony = heldHarmony();
    for (auto it = yieldingNotes.begin(); it != yieldingNotes.end();)
    {
        const int patternId = it->patternId;
        // A note that its pattern has ended leaves the list.
        if (it->sounding >= 0 && ! isHeld (patternId, it->sounding))
        {
            it = yieldingNotes.erase (it);
            continue;
        }
        // A resting note starts from the pitch its line would sound on.
        const int from = it->sounding >= 0 ? it->sounding : it->asked + lineOffset (patternId, it->asked);
        // The note itself is left out of the taken pitches, so it may stay where it sounds.
        const auto taken = pitchesOfYieldingLines (patternId, &*it);
        const int target = pitchGivingWay (it->asked, harmony, from, taken);
        setLineOffset (patternId, it->asked, target - it->asked);
        // A target equal to the sounding pitch lets the note go on untouched.
        if (target != it->sounding)
        {
            if (it->sounding >= 0)
            {
                // It ends as a stopped note does.
                heldNotes[patternId].removeFirstMatchingValue (it->sounding);
                auto off = juce::MidiMessage::noteOff (channelOf (patternId), it->sounding, (juce::uint8)0);
                // The note-off is stamped one tick after this tick's note-ons, as stopPatternNotes
                // stamps its own.
                off.setTimeStamp (ticksAgo - 1.0);
                out.push_back ({ this, patternId, off });
                it->sounding = -1;
            }
            // A resting note reaches here too and starts when its target is free; a moved note
            // whose target this pattern holds or another yielding note takes rests instead.
            if (! isHeld (patternId, target) && ! taken[(size_t)target])
            {
                noteOn (patternId, target, it->velocity, out, ticksAgo);
                it->sounding = target;
                // movedNow marks the note for takeBackMovedNote within this tick.
                it->movedNow = true;
            }
        }
        ++it;
    }
}

//==============================================================================
void PatternPlayer::noteOn (int patternId, int note, int velocity, std::vector<PlayerOutput>& out, double ticksAgo)
{
    // Every note-on goes through here: clamped to 0 … 127, sent on the pattern's channel and
    // recorded in heldNotes, so that a stop can end it.
    note = juce::jlimit (0, 127, note);
    const int channel = channelOf (patternId);
    // A sliding note of this pitch ends now, before the new note starts.
    for (auto it = pendingNoteOffs.begin(); it != pendingNoteOffs.end(); ++it)
    {
        // Only the first slide note-off of this pitch on the channel is sent early, with the
        // note-on's stamp and ahead of it in the output.
        if (it->note != note || channelOf (it->patternId) != channel)
            continue;
        auto off = juce::MidiMessage::noteOff (channel, note, (juce::uint8)0);
        off.setTimeStamp (ticksAgo);
        out.push_back ({ this, it->patternId, off });
        pendingNoteOffs.erase (it);
        break;
    }

    // A velocity of 0 would read as a note-off, so it is raised to 1.
    auto message = juce::MidiMessage::noteOn (channel, note, (juce::uint8)juce::jlimit (1, 127, velocity));
    message.setTimeStamp (ticksAgo);
    out.push_back ({ this, patternId, message });
    heldNotes[patternId].add (note);

    // A pending strum note of this pitch on the channel is dropped, since the pitch sounds now;
    // processPendingNoteOns takes due notes off the list before it calls here.
    pendingNoteOns.erase (std::remove_if (pendingNoteOns.begin(), pendingNoteOns.end(),
                                          [&] (const PendingNoteOn& p)
                                          { return p.note == note && channelOf (p.patternId) == channel; }),
                          pendingNoteOns.end());
}

void PatternPlayer::stopPatternNotes (int patternId, std::vector<PlayerOutput>& out, bool onlyNonChordNotes, double ticksAgo)
{
    // The pattern's heldNotes entry goes either way, and its slide with it; with
    // onlyNonChordNotes, only notes outside the held input's pitch classes get note-offs.
    const auto it = heldNotes.find (patternId);
    if (it == heldNotes.end())
    {
        // With nothing held, the pattern's stale yielding entries still go.
        forgetYieldingNotes (patternId);
        return;
    }
    // The notes are copied before the entry is erased, since the loop reads them after.
    const auto notes = it->second;
    heldNotes.erase (it);
    stopSliding (patternId);
    const int channel = channelOf (patternId);

    juce::Array<int> stopped;
    for (auto note : notes)
    {
        if (onlyNonChordNotes)
        {
            bool inChord = false;
            for (auto input : inputNotes)
                inChord = inChord || pitchClass (input) == pitchClass (note);
            // A chord-tone note is left sounding without a note-off, and its pending strum notes
            // stay pending.
            if (inChord)
                continue;
        }
        stopped.add (note);
        // A note moved onto this pitch by this tick's chord change loses its note-on instead; its
        // old pitch had its note-off at the change, so it ends where it sounded.
        if (takeBackMovedNote (patternId, note, out))
            continue;
        auto message = juce::MidiMessage::noteOff (channel, note, (juce::uint8)0);
        // Note-offs are stamped one tick after the tick being processed.
        message.setTimeStamp (ticksAgo - 1.0);
        out.push_back ({ this, patternId, message });
    }
    forgetYieldingNotes (patternId);
    // Pending strum notes of the stopped pitches in this pattern go with them.
    pendingNoteOns.erase (std::remove_if (pendingNoteOns.begin(), pendingNoteOns.end(),
                                          [&] (const PendingNoteOn& p)
                                          { return p.patternId == patternId && stopped.contains (p.note); }),
                          pendingNoteOns.end());
}

void PatternPlayer::flushNotes (double ticksAgo, std::vector<PlayerOutput>& out)
{
    // The ids are gathered first because stopPatternNotes erases from heldNotes, which this loop
    // would otherwise walk.
    juce::Array<int> ids;
    for (const auto& entry : heldNotes)
        ids.add (entry.first);
    for (auto id : ids)
        stopPatternNotes (id, out, false, ticksAgo);
    // Strum notes not yet due go with the rest, so that none sounds after the flush.
    pendingNoteOns.clear();
    // Slide notes still sounding end now too, stamped like the stopped notes.
    for (const auto& p : pendingNoteOffs)
    {
        auto message = juce::MidiMessage::noteOff (channelOf (p.patternId), p.note, (juce::uint8)0);
        message.setTimeStamp (ticksAgo - 1.0);
        out.push_back ({ this, p.patternId, message });
    }
    pendingNoteOffs.clear();
    slidingPatterns.clear();
    // The yielding notes go, but the line offsets stay, so a line that had moved goes on from its
    // moved pitch.
    yieldingNotes.clear();
}

//==============================================================================
bool PatternPlayer::slideFires (const StepData& step)
{
    if (! step.hasExtradataKey ("g"))
        return false;
    const auto values = step.getExtradataValues ("g");
    // Without values the probability is 0 and the slide never fires.
    const int probability = values.isEmpty() ? 0 : values[0];
    // A certain slide draws nothing, so that it leaves the random sequence of the other keys alone.
    return probability >= 100 || (probability > 0 && 1 + random.nextInt (100) <= probability);
}

bool PatternPlayer::isSliding (int patternId) const
{
    return std::find (slidingPatterns.begin(), slidingPatterns.end(), patternId) != slidingPatterns.end();
}

void PatternPlayer::stopSliding (int patternId)
{
    slidingPatterns.erase (std::remove (slidingPatterns.begin(), slidingPatterns.end(), patternId), slidingPatterns.end());
}

void PatternPlayer::handOverSlide (int patternId)
{
    // The held notes move from heldNotes to pendingNoteOffs, so the next stop leaves them and new
    // notes start over them; with slideOverlapTicks 2 they end on the second processPendingNoteOns
    // call after this, or sooner at a note-on of their pitch on the channel.
    stopSliding (patternId);
    const auto it = heldNotes.find (patternId);
    if (it == heldNotes.end())
        return;
    for (auto note : it->second)
        pendingNoteOffs.push_back ({ patternId, slideOverlapTicks, note });
    heldNotes.erase (it);
    // Its yielding notes, no longer held, leave the list.
    forgetYieldingNotes (patternId);
}

void PatternPlayer::processPendingNoteOns (double ticksAgo, std::vector<PlayerOutput>& out)
{
    // Each call counts the slide note-offs down; one with 1 or less left goes out now, so a count
    // of 2 ends on the second call.
    for (auto it = pendingNoteOffs.begin(); it != pendingNoteOffs.end();)
    {
        if (it->ticksLeft > 1)
        {
            --it->ticksLeft;
            ++it;
            continue;
        }
        auto message = juce::MidiMessage::noteOff (channelOf (it->patternId), it->note, (juce::uint8)0);
        message.setTimeStamp (ticksAgo);
        out.push_back ({ this, it->patternId, message });
        it = pendingNoteOffs.erase (it);
    }

    // Due strum notes are collected first and played after, because noteOn erases from
    // pendingNoteOns; the note-offs of a call go out before its note-ons.
    std::vector<PendingNoteOn> due;
    for (auto it = pendingNoteOns.begin(); it != pendingNoteOns.end();)
    {
        if (it->ticksLeft <= 1)
        {
            due.push_back (*it);
            it = pendingNoteOns.erase (it);
        }
        else
        {
            --it->ticksLeft;
            ++it;
        }
    }
    for (const auto& p : due)
        noteOn (p.patternId, p.note, p.velocity, out, ticksAgo);
}
