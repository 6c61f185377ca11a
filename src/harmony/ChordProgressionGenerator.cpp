/*
 * Builds a chord progression from a named definition whose lines each hold a key followed by
 * alternatives. One alternative per line is drawn at random and applied, and each application
 * changes the scale model or the generator's shared state: bar and chord counts, chord start
 * ticks, bass notes and chords. Lines are read in definition order and later steps read what
 * earlier ones left. Rhythm and bass lines use the bar and chord counts, and chord building uses
 * the bass notes and the chord starts. A key or scale line refreshes the cached scale pitches that
 * bass generation reads.
 */
#include "harmony/ChordProgressionGenerator.h"

#include "base/TextUtilities.h"
#include "harmony/GeneratorChordLists.h"
#include "harmony/GeneratorChordStyles.h"
#include "harmony/ScaleModel.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// With 48 ticks per mask character, one bar holds eight mask steps.
constexpr int ticksPerBar = 384;
constexpr int maxBarsOrChords = 1024; // keeps a run's size bounded for any definition text

// Spaces in a rhythm mask are removed so that each remaining character stands for exactly one
// 48-tick step.
juce::String withoutBlanks (const juce::String& mask)
{
    return mask.removeCharacters (" ");
}

// Takes its argument by value so the caller's chord keeps its note order; used to compare chords
// regardless of voicing order.
juce::Array<int> sortedCopy (juce::Array<int> chord)
{
    chord.sort();
    return chord;
}
} // namespace

ChordProgressionGenerator::ChordProgressionGenerator (ScaleModel& scaleModel, bool lock, GeneratorRandom& source,
                                                      GeneratorRandom* bassSource)
    : scale (scaleModel),
      lockScale (lock),
      random (source),
      bassLineRandom (bassSource)
{
    // The bass reference falls in 36..47 until a key line replaces it with the root plus 36.
    state.bassReference = 36 + random.nextInt (12);
    refreshScalePitches();
    // The scale number and steps are captured before any line runs, so restoreLockedScale returns
    // to the scale in use at construction.
    lockedScaleNumber = scale.getScaleNumber();
    lockedSteps = scale.getNoteJumps();
}

void ChordProgressionGenerator::restoreLockedScale()
{
    // Any scale line may have replaced the locked scale (a substitute, or a scale that has none),
    // so the scale of the run's start comes back by number and steps: a user-defined scale keeps
    // its own steps.
    if (scale.getScaleNumber() != lockedScaleNumber)
        scale.setScaleNumber (lockedScaleNumber);
    if (scale.getNoteJumps() != lockedSteps)
        scale.setNoteJumps (lockedSteps);
}

void ChordProgressionGenerator::refreshScalePitches()
{
    // Every key or scale change must call this, because scalePitch and the bass-note code read
    // only this cached copy.
    state.scalePitches = scale.getScalePitches();
}

int ChordProgressionGenerator::scalePitch (int degree) const
{
    // An out-of-range degree gives pitch 0 instead of failing, so a short or empty scale yields
    // bass note 36.
    return juce::isPositiveAndBelow (degree, state.scalePitches.size()) ? state.scalePitches[degree] : 0;
}

int ChordProgressionGenerator::barOf (int chordIndex) const
{
    // Bars are 1-based, so start tick 800 gives 800 / 384 = 2, then bar 3; an index with no
    // recorded start counts as tick 0, bar 1.
    const int start = juce::isPositiveAndBelow (chordIndex, state.chordStarts.size()) ? state.chordStarts[chordIndex] : 0;
    return start / ticksPerBar + 1;
}

//==============================================================================
juce::StringArray ChordProgressionGenerator::lockScaleLine (const juce::StringArray& line, const juce::String& current,
                                                            juce::String& lockedScaleName)
{
    // If the line already offers the current scale, it is narrowed to that one, so the draw cannot
    // change scale.
    if (line.contains (current))
        return { "Scale", current };
    // Lines offering neither Major nor Minor pass through unchanged, and any of their alternatives
    // may be drawn.
    if (! line.contains ("Major") && ! line.contains ("Minor"))
        return line;

    static const juce::StringArray modes{ "Ionian", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Aeolian", "Harmonic Minor" };
    if (modes.contains (current))
        return { "Scale", current };

    // These scales have no entry in such a line, so a close scale stands in, and the original name
    // is written to lockedScaleName.
    static const std::map<juce::String, juce::String> substitutes{
        { "Chromatic", "Major" }, { "Major Pentatonic", "Major" },   { "Minor Pentatonic", "Minor" },
        { "Blues", "Minor" },     { "Dorian Pentatonic", "Dorian" }, { "Mixolydian Pentatonic", "Mixolydian" }
    };
    const auto found = substitutes.find (current);
    if (found == substitutes.end())
        return line;
    lockedScaleName = current;
    return { "Scale", found->second };
}

void ChordProgressionGenerator::applyLine (const juce::StringArray& original)
{
    // A line needs the key plus at least one alternative; shorter lines are ignored.
    if (original.size() < 2)
        return;
    auto line = original;
    // Only the key is lowercased, so key matching ignores case while alternatives keep their
    // spelling for the scale model.
    const auto key = line[0].toLowerCase();
    if (lockScale && key == "scale")
        line = lockScaleLine (line, scale.getScaleName(), state.lockedScaleName);
    // The drawn index is offset by one so the key in entry 0 is skipped.
    const auto alternative = line[1 + random.nextInt (line.size() - 1)];
    applyOption (key, alternative);
}

void ChordProgressionGenerator::applyOption (const juce::String& key, const juce::String& alternative)
{
    // Keys not listed here are silently ignored.
    if (key == "key")
        applyKey (alternative);
    else if (key == "scale")
        applyScale (alternative);
    else if (key == "modify")
        applyModify (alternative);
    else if (key == "flow")
        applyFlow (alternative);
    else if (key == "harmonic rhythm style")
        applyRhythm (alternative);
    else if (key == "bars and chords amount")
        applyBarsAndChords (alternative);
    else if (key == "bass notes")
        applyBassNotes (alternative);
    else if (key == "chords from bass notes")
        applyChordsFromBassNotes (alternative);
}

void ChordProgressionGenerator::applyKey (const juce::String& alternative)
{
    // Under lockScale the root stays, but the bass reference and pitch cache are still rebuilt
    // from the current root, e.g. root 2 gives 38.
    if (! lockScale)
        scale.setRootNoteByName (alternative);
    state.bassReference = scale.getRootNote() + 36;
    refreshScalePitches();
}

void ChordProgressionGenerator::applyScale (const juce::String& alternative)
{
    scale.setScaleByName (alternative);
    refreshScalePitches();
}

void ChordProgressionGenerator::applyBarsAndChords (const juce::String& alternative)
{
    // Expects exactly two comma-separated numbers, e.g. "4,8" gives 4 bars, 8 chords and 1536
    // ticks; any other shape leaves the counts as they were.
    const auto pieces = splitToStringArray (alternative, ",", false);
    if (pieces.size() != 2)
        return;
    // Both counts are clamped to 0..1024, so a definition cannot request an unbounded run.
    state.barCount = juce::jlimit (0, maxBarsOrChords, parseLenientInt (pieces[0]));
    state.chordCount = juce::jlimit (0, maxBarsOrChords, parseLenientInt (pieces[1]));
    state.lengthTicks = state.barCount * ticksPerBar;
}

//==============================================================================
juce::String ChordProgressionGenerator::drawMask (RhythmTable table, int chordCount)
{
    const auto& masks = rhythmMasks (table, chordCount);
    const int index = random.nextInt (masks.size());
    // An empty mask table yields an empty mask, which adds no chord starts.
    return masks.isEmpty() ? juce::String() : withoutBlanks (masks[index]);
}

void ChordProgressionGenerator::applyRhythm (const juce::String& alternative)
{
    const auto style = alternative.toLowerCase();
    // Starts are cleared first, so a second rhythm line replaces the earlier rhythm instead of
    // appending to it.
    state.chordStarts.clearQuick();
    const int bars = state.barCount;
    const int chords = state.chordCount;

    // Every character other than '-' marks a start at 48 * index + offset + shift, e.g. "x---x---"
    // with offset 0 and shift 1 gives ticks 1 and 193.
    auto appendStarts = [this] (const juce::String& mask, int offset, int shift)
    {
        for (int i = 0; i < mask.length(); ++i)
            if (mask[i] != '-')
                state.chordStarts.add (48 * i + offset + shift);
    };

    // Eight straight bars with at most eight chords take one mask covering the whole run.
    if (bars == 8 && style == "straight" && chords <= 8)
    {
        appendStarts (drawMask (RhythmTable::eightBarsStraight, chords), 0, 1);
        return;
    }
    // Zero bars leaves no chord starts.
    if (bars <= 0)
        return;

    const auto table = style == "loose" ? RhythmTable::twoBarsLoose : RhythmTable::twoBarsStraight;
    // The chords are spread over two-bar pairs, truncating: 7 chords over 4 bars gives 2 pairs of
    // 3 chords, and the last pair takes 7 - 3 = 4.
    const int pairs = bars / 2;
    const int perPair = (int)((double)chords / bars * 2.0);
    juce::String current;
    for (int p = 0; p < pairs; ++p)
    {
        // Middle pairs reuse the first pair's mask.
        if (p == 0)
            current = drawMask (table, perPair);
        if (p == pairs - 1)
        {
            const int last = chords - perPair * (pairs - 1);
            // The last pair draws again when its count differs, e.g. 10 chords over 8 bars gives
            // perPair 2 and last 4, or when there are only one or two pairs.
            if (last != perPair || pairs <= 2)
                current = drawMask (table, last);
        }
        else if (pairs <= 2 && rhythmMasks (table, perPair).size() > 1)
        {
            // With two pairs, the first pair redraws up to 20 times for a mask differing from the
            // one just drawn; if none differs, the first draw stays.
            for (int attempt = 0; attempt < 20; ++attempt)
            {
                const auto other = drawMask (table, perPair);
                if (other != current)
                {
                    current = other;
                    break;
                }
            }
        }
        // Each pair is placed 768 ticks after the previous one.
        appendStarts (current, 2 * ticksPerBar * p, 1);
    }
    // A single bar gives zero pairs, so the loop above adds nothing, and a one-bar mask is used
    // with no one-tick shift.
    if (bars == 1)
        appendStarts (drawMask (RhythmTable::oneBar, chords), 0, 0);
}

//==============================================================================
int pickNextBassDegree (int degree, bool backward, GeneratorRandom* random)
{
    // Row d lists the degrees that may follow degree d, e.g. forward row 2 allows only 5; the
    // backward rows apply when the walk is later reversed.
    static const std::vector<std::vector<int>> forward{
        { 1, 2, 3, 4, 5, 6 }, { 4, 6 }, { 5 }, { 4, 6 }, { 0 }, { 1, 3 }, { 0, 2 }
    };
    static const std::vector<std::vector<int>> backwardRows{ { 4, 6 },    { 0, 5 }, { 0, 6 },   { 0, 5 },
                                                             { 0, 1, 3 }, { 0, 2 }, { 0, 1, 3 } };
    // Degrees outside 0..6 restart the walk at 0.
    if (! juce::isPositiveAndBelow (degree, 7))
        return 0;
    const auto& row = (backward ? backwardRows : forward)[(size_t)degree];
    GeneratorRandom entropy;
    // Without a dedicated bass-line source, a local generator is used, so bass choices do not
    // consume draws from the main source.
    auto& source = random != nullptr ? *random : entropy;
    return row[(size_t)source.nextInt ((int)row.size())];
}

void ChordProgressionGenerator::applyBassNotes (const juce::String& alternative)
{
    const auto text = alternative.toLowerCase();
    // Notes are cleared first; an unrecognised alternative leaves no bass notes at all.
    state.bassNotes.clearQuick();
    const int count = state.chordCount;

    if (text == "generated")
    {
        // A backward walk is reversed after generation, so the line ends on degree 0 instead of
        // starting on it.
        const bool backward = random.nextInt (2) == 0;
        int degree = 0;
        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
                degree = pickNextBassDegree (degree, backward, bassLineRandom);
            state.bassNotes.add (scalePitch (degree) + 36);
        }
        if (backward)
            std::reverse (state.bassNotes.begin(), state.bassNotes.end());
        return;
    }

    if (text.startsWith ("from chordlist"))
    {
        // Only the trance list is handled; any other chordlist suffix leaves the bass notes empty.
        if (text.replace ("from chordlist", "").trim() != "trance")
            return;
        const auto& patterns = tranceDegreePatterns();
        const int patternCount = (int)patterns.size();
        // The value falls in 0..99: below 80 repeats one pattern, 90 and above stretches one
        // pattern over the run, and the rest chains patterns.
        const int mode = random.nextInt (5678) % 100;
        std::vector<int> degrees;
        if (mode < 80)
        {
            const auto& pattern = patterns[(size_t)random.nextInt (patternCount)];
            while ((int)degrees.size() < count)
                degrees.insert (degrees.end(), pattern.begin(), pattern.end());
        }
        else if (mode >= 90)
        {
            const auto& pattern = patterns[(size_t)random.nextInt (patternCount)];
            const int size = (int)pattern.size();
            for (int i = 0; i < count; ++i)
                degrees.push_back (pattern[(size_t)std::min ((int)(size * ((double)i / count)), size - 1)]);
        }
        else
        {
            const std::vector<int>* previous = nullptr;
            while ((int)degrees.size() < count)
            {
                const std::vector<int>* drawn = nullptr;
                // Up to ten draws try to avoid repeating the previous pattern; after that the last
                // draw is used anyway.
                for (int draw = 0; draw < 10; ++draw)
                {
                    drawn = &patterns[(size_t)random.nextInt (patternCount)];
                    if (previous == nullptr || *drawn != *previous)
                        break;
                }
                degrees.insert (degrees.end(), drawn->begin(), drawn->end());
                previous = drawn;
            }
        }

        const int n = state.scalePitches.size();
        for (int i = 0; i < count; ++i)
        {
            if (n == 0)
            {
                state.bassNotes.add (36);
                continue;
            }
            const int d = degrees[(size_t)i];
            // Floor division folds degrees outside the scale into octaves: with 7 pitches, degree
            // 9 gives pitch 2 plus 12, and degree -1 gives pitch 6 minus 12.
            const int octave = (int)std::floor ((double)d / n);
            state.bassNotes.add (state.scalePitches[d - n * octave] + 12 * octave + 36);
        }
        return;
    }

    if (text.startsWith ("from vellicor chordlist"))
    {
        // The chord count itself is capped at 8, which also shortens the run for later lines.
        state.chordCount = std::min (state.chordCount, 8);
        const int chordCount = state.chordCount;
        const int listNumber = random.nextInt (4);
        // List numbers 2 and 3 both read list 2 but pick their digits in different ways.
        const auto& list = vellicorDegreeList (std::min (listNumber, 2));
        juce::String entry;
        // Up to 30 draws look for an entry containing '0'; if none is found, the last draw is
        // kept.
        for (int draw = 0; draw < 30; ++draw)
        {
            entry = list[random.nextInt (list.size())];
            if (entry.containsChar ('0'))
                break;
        }
        juce::String digits;
        if (listNumber == 0)
            digits = entry.substring (0, chordCount);
        else if (listNumber == 1)
            digits = entry.substring (std::max (0, entry.length() - chordCount));
        else if (! entry.containsChar ('0'))
            digits = entry.substring (0, chordCount);
        else
        {
            const int zero = entry.indexOfChar ('0');
            // The window starts up to chordCount - 1 characters before the first '0', so that
            // digit always falls inside it.
            const int start = std::max (0, zero - random.nextInt (chordCount));
            digits = entry.substring (start, start + chordCount);
        }
        for (int i = 0; i < chordCount; ++i)
            state.bassNotes.add (scalePitch (i < digits.length() ? digits[i] - '0' : 0) + 36);
    }
}

//==============================================================================
void ChordProgressionGenerator::applyChordsFromBassNotes (const juce::String& alternative)
{
    const auto styleName = alternative.trim().toLowerCase();
    const auto& style = findGeneratorChordStyle (styleName);
    state.chords.clear();
    // Maps each bass note to the chords already placed over it, so randomised picks can avoid
    // repeating a voicing.
    std::map<int, std::vector<juce::Array<int>>> used;

    for (int i = 0; i < state.bassNotes.size(); ++i)
    {
        const int bass = state.bassNotes[i];
        const juce::Array<int> fallback{ bass + 12, bass + 15, bass + 19 };
        juce::Array<int> chord;
        // The houseminor7 style skips degree lookup and always builds a four-note chord on the
        // bass; a degree of -1 takes the plain fallback triad.
        const int degree = styleName == "houseminor7" ? -2 : scale.pitchToDegree (bass);

        if (degree == -2)
            chord = { bass + 12, bass + 15, bass + 19, bass + 22 };
        else if (degree == -1)
            chord = fallback;
        else
        {
            // Chords from randomizeFromBar onward, or over a repeated bass note, are drawn from
            // the merged pool with repeat avoidance.
            const bool randomised = barOf (i) >= state.randomizeFromBar || (i > 0 && state.bassNotes[i - 1] == bass);
            // The tonic takes the style's tonic types without inversions; other degrees use the
            // style's degree types and inversion setting.
            const auto first = degree == 0 ? scale.chordTypesFittingDegree (0, style.tonicTypes, false)
                                           : scale.chordTypesFittingDegree (degree, style.degreeTypes, style.degreeInversions);
            juce::Array<juce::Array<int>> second;
            if (! style.secondTypes.isEmpty())
                second = scale.chordTypesFittingDegree (degree, style.secondTypes, style.secondInversions);
            // When the style gives no second types, or none fit, the fallback types are used with
            // inversions allowed.
            if (second.isEmpty())
                second = scale.chordTypesFittingDegree (degree, style.fallbackTypes, true);

            // Chord intervals are placed relative to the degree's pitch plus 60, independent of
            // the bass note's octave.
            const int reference = 60 + scale.degreeToPitch (degree);
            auto notesOf = [reference] (const juce::Array<int>& intervals)
            {
                juce::Array<int> notes;
                for (int x : intervals)
                    notes.add (x + reference);
                return notes;
            };

            if (! randomised)
            {
                if (! first.isEmpty())
                    chord = notesOf (first[random.nextInt (first.size())]);
                else if (! second.isEmpty())
                    chord = notesOf (second[random.nextInt (second.size())]);
                else
                    chord = fallback;
            }
            else
            {
                auto pool = first;
                pool.addArray (second);
                if (pool.isEmpty())
                    chord = fallback;
                else
                {
                    const auto& usedHere = used[bass];
                    // Up to 20 draws look for a chord whose sorted notes match none already used
                    // over this bass; if all repeat, the last, sorted, draw stays.
                    for (int draw = 0; draw < 20; ++draw)
                    {
                        chord = notesOf (pool[random.nextInt (pool.size())]);
                        if (usedHere.empty())
                            break;
                        chord.sort();
                        const bool seen = std::any_of (usedHere.begin(), usedHere.end(),
                                                       [&chord] (const auto& c) { return sortedCopy (c) == chord; });
                        if (! seen)
                            break;
                    }
                }
            }
        }

        state.chords.push_back (chord);
        auto& usedHere = used[bass];
        // Duplicates are checked by exact note order here, while the redraw check above compares
        // sorted notes.
        if (std::find (usedHere.begin(), usedHere.end(), chord) == usedHere.end())
            usedHere.push_back (chord);
    }
}

//==============================================================================
bool generateChordProgression (GeneratorDefinitions& definitions, const juce::String& name, juce::MidiFile& file,
                               juce::MidiMessageSequence& sequence, ScaleModel& scale, bool lockScale, GeneratorRandom* random,
                               GeneratorRandom* bassLineRandom)
{
    const auto* lines = definitions.findDefinition (name);
    // An unknown name fails before the scale or remembered name is touched.
    if (lines == nullptr)
        return false;

    // The local source is declared before the generator, so it outlives the generator's reference
    // to it.
    GeneratorRandom entropy;
    ChordProgressionGenerator generator (scale, lockScale, random != nullptr ? *random : entropy, bassLineRandom);
    for (const auto& line : *lines)
        generator.applyLine (line);
    // Output failure returns false and leaves the remembered name unchanged, although scale
    // changes made by the lines remain.
    if (! generator.writeOutput (file, sequence))
        return false;
    definitions.setRememberedName (name);
    return true;
}
