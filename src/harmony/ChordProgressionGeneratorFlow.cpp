// The "Modify" and "Flow" lines and the output step of ChordProgressionGenerator.
#include "harmony/ChordProgressionGenerator.h"

#include "base/PitchClass.h"
#include "base/TextUtilities.h"
#include "harmony/ChordVoicing.h"
#include "harmony/ScaleModel.h"

#include <algorithm>
#include <cmath>

namespace
{
// The chord's first note, which is its lowest wherever the chord has been sorted; an empty chord
// gives 0 so callers need no check of their own.
int firstOf (const juce::Array<int>& chord)
{
    return chord.isEmpty() ? 0 : chord.getFirst();
}

int topOf (const juce::Array<int>& chord)
{
    return chord.isEmpty() ? 0 : chord.getLast();
}

juce::Array<int> sortedChordNotes (juce::Array<int> chord)
{
    chord.sort();
    return chord;
}

// Moves a note by whole octaves into the MIDI range, keeping its pitch class: 130 becomes 118, and
// -5 becomes 7.
int foldIntoRange (int note)
{
    while (note > 127)
        note -= 12;
    while (note < 0)
        note += 12;
    return note;
}
} // namespace

//==============================================================================
void ChordProgressionGenerator::applyModify (const juce::String& alternative)
{
    // Options are matched in lower case, so the spelling of the definition's case does not matter.
    const auto text = alternative.toLowerCase();
    // hasBracket is tested before inBrackets is used, so a bracketed option written without its
    // bracket changes nothing.
    const bool hasBracket = text.containsChar ('(');
    const auto inBrackets = textBetween (text, '(', ')');

    if (text.startsWith ("remove passing chords algorithm"))
    {
        if (! hasBracket)
            return;
        // Clearing every algorithm also stops the "add passing chords" flow, which applyFlow skips
        // while the list is empty.
        if (inBrackets == "all")
            state.passingAlgorithms.clear();
        else if (state.passingAlgorithms.contains (inBrackets))
        {
            state.passingAlgorithms.removeString (inBrackets);
            state.passingAlgorithms.removeEmptyStrings (true);
        }
    }
    else if (text.startsWith ("add passing chords algorithm"))
    {
        if (hasBracket)
            state.passingAlgorithms.addIfNotAlreadyThere (inBrackets);
    }
    else if (text.startsWith ("randomize chords starting from bar"))
        state.randomizeFromBar = parseLenientInt (text.replace ("randomize chords starting from bar", "").trim());
    else if (text.startsWith ("reset close notes algorithm after x bars"))
    {
        if (hasBracket)
            state.resetAfterBars = parseLenientInt (inBrackets);
    }
    else if (text.startsWith ("passing chord length in quarter notes"))
    {
        if (hasBracket)
        {
            // A bracket that yields no finite number gives 0, and any value is clamped to 0 …
            // 100000 quarter notes.
            state.passingChordQuarters = juce::jlimit (0.0, 100000.0, parseFiniteDouble (inBrackets).value_or (0.0));
        }
    }
}

void ChordProgressionGenerator::applyFlow (const juce::String& alternative)
{
    const auto text = alternative.toLowerCase();
    if (text == "wrapped bass")
    {
        // Every bass more than 6 semitones above the reference is lowered by whole octaves until
        // it lies at most 6 above it; with reference 36, bass 55 drops 12 * ((55 - 36 - 7) / 12 +
        // 1) = 24 to 31. Basses below the reference are left alone.
        const int reference = state.bassReference;
        for (auto& bass : state.bassNotes)
            if (bass > reference + 6)
                bass -= 12 * ((bass - reference - 7) / 12 + 1);
    }
    // Each check is independent and runs in this order, so the list of algorithms must be set by
    // "Modify" lines before a passing-chord flow runs.
    if (text.startsWith ("add passing chords") && ! state.passingAlgorithms.isEmpty())
        addPassingChords (text);
    if (text == "add leading note")
        addLeadingNote();
    if (text.startsWith ("chord movement") && text.containsChar ('('))
        moveChords (text);
    // The second note of each chord goes up an octave, and the chord is then sorted again so that
    // first and top still mean lowest and highest.
    if (text == "open chords")
        for (auto& chord : state.chords)
            chord = sortedChordNotes (raiseSecondNoteOctave (chord));
    if (text.startsWith ("top and bass lead"))
        leadTopAndBass (text);
    if (text == "close notes")
        keepNotesClose();
}

//==============================================================================
void ChordProgressionGenerator::addPassingChords (const juce::String& text)
{
    // Passing-chord length in ticks at 96 per quarter note; the default 1.0 quarter gives 96.
    const double length = state.passingChordQuarters * 96.0;
    // Without a bracket, as many passing chords are wanted as there are places for them, up to
    // 100.
    const int wanted = text.containsChar ('(') ? parseIntBetween (text, '(', ')') : 100;
    const auto& starts = state.chordStarts;
    const int n = starts.size();

    // A place k is the gap before chord k when that gap is longer than the passing chord plus one
    // tick; place 0 stands for the gap after the last chord up to the end of the progression. With
    // starts {0, 384}, length 96 and 768 ticks, both places 1 and 0 qualify. A single chord always
    // gets place 0.
    juce::Array<int> places;
    if (n == 1)
        places.add (0);
    for (int k = 1; k < n; ++k)
    {
        if (starts[k] - length - 1 > starts[k - 1])
            places.add (k);
        if (k == n - 1 && state.lengthTicks - length + 1 > starts[n - 1])
            places.add (0);
    }
    places.sort();

    const int count = std::min (wanted, places.size());
    if (count < 1)
        return;
    juce::Array<int> ticks;
    for (int j = count - 1; j >= 0; --j)
        ticks.add (starts[places[(int)(j * ((double)places.size() / count))]]);
    ticks.sort();

    for (int tick : ticks)
    {
        // The chord is found again by its tick, since earlier insertions in this loop have moved
        // indices.
        const int k = state.chordStarts.indexOf (tick);
        if (k < 0)
            continue;
        const int count_ = state.chordStarts.size();
        // Place 0 wraps around: its previous chord is the last one, and its passing chord ends at
        // the end of the progression. Otherwise the passing chord starts length + 1 ticks before
        // chord k, so a chord at 384 with length 96 gives 287.
        const int previous = k == 0 ? count_ - 1 : k - 1;
        const int nextStart = k == 0 ? state.lengthTicks : state.chordStarts[k];
        const int passingStart = (int)(nextStart - length - 1);
        // One uniform draw from the run's random source chooses the algorithm for each passing
        // chord.
        const auto algorithm = state.passingAlgorithms[random.nextInt (state.passingAlgorithms.size())].toLowerCase();

        juce::Array<int> chord;
        int bass = 0;
        makePassingChord (algorithm, previous, k, chord, bass);
        chord.sort();
        // A wrapped passing chord is appended after the last chord. Any other goes just before
        // chord k, and the three arrays are kept in step.
        const bool append = k == 0;
        const int at = append ? state.chordStarts.size() : k;
        state.chordStarts.insert (at, passingStart);
        state.bassNotes.insert (at, bass);
        state.chords.insert (state.chords.begin() + std::min ((size_t)at, state.chords.size()), chord);
    }
    // Keeps the chord count equal to the arrays, which writeOutput requires before it writes
    // anything.
    state.chordCount = state.chordStarts.size();
}

// Every algorithm starts from a copy of the previous chord and its bass. An unknown name leaves
// that copy as the passing chord, and indices outside the chords read as an empty chord.
void ChordProgressionGenerator::makePassingChord (const juce::String& algorithm, int p, int k, juce::Array<int>& chord, int& bass)
{
    auto chordAt = [this] (int index)
    { return index >= 0 && (size_t)index < state.chords.size() ? state.chords[(size_t)index] : juce::Array<int>(); };
    const auto prev = chordAt (p);
    const auto next = chordAt (k);
    const int prevBass = state.bassNotes[p];
    const int nextBass = state.bassNotes[k];
    auto inScale = [this] (int pitch) { return scale.pitchToDegree (pitch) >= 0; };

    chord = prev;
    bass = prevBass;

    // If the next chord's top is higher, the bass note of the previous chord goes up an octave;
    // otherwise its top note goes down an octave.
    if (algorithm == "inversion")
        chord = topOf (prev) < topOf (next) ? raiseBassNoteOctave (prev) : lowerTopNoteOctave (prev);
    else if (algorithm == "movetopnoteup" && ! prev.isEmpty())
    {
        // The top note is replaced by the next scale pitch above it; if no scale pitch lies above
        // it up to 127, the chord stays as copied.
        for (int pitch = topOf (prev) + 1; pitch <= 127; ++pitch)
            if (inScale (pitch))
            {
                chord.set (chord.size() - 1, pitch);
                break;
            }
    }
    else if (algorithm == "movetopnotecloser" && ! prev.isEmpty())
    {
        // When the next top is lower, the top moves down one scale pitch; otherwise it moves up
        // two scale pitches.
        if (topOf (next) < topOf (prev))
        {
            for (int pitch = topOf (prev) - 1; pitch >= 0; --pitch)
                if (inScale (pitch))
                {
                    chord.set (chord.size() - 1, pitch);
                    break;
                }
        }
        else
        {
            int found = 0;
            for (int pitch = topOf (prev) + 1; pitch <= 127; ++pitch)
                if (inScale (pitch) && ++found == 2)
                {
                    chord.set (chord.size() - 1, pitch);
                    break;
                }
        }
    }
    else if (algorithm == "sus")
    {
        const int degree = scale.pitchToDegree (nextBass);
        // A next bass outside the scale gives an empty passing chord that keeps the previous bass.
        if (degree == -1)
        {
            chord.clearQuick();
            return;
        }
        // Three notes or fewer in the next chord ask for sus2/sus4, more ask for the 7sus types.
        // The fallbacks retry the same types with the third argument set, then plain sus types. If
        // nothing fits, the copied previous chord stays.
        const juce::StringArray types =
            next.size() <= 3 ? juce::StringArray{ "sus2", "sus4" } : juce::StringArray{ "7sus2", "7sus4" };
        auto candidates = scale.chordTypesFittingDegree (degree, types, false);
        if (candidates.isEmpty())
            candidates = scale.chordTypesFittingDegree (degree, types, true);
        if (candidates.isEmpty())
            candidates = scale.chordTypesFittingDegree (degree, { "sus2", "sus4" }, false);
        if (candidates.isEmpty())
            return;
        const auto intervals = candidates[random.nextInt (candidates.size())];
        const int root = scale.degreeToPitch (degree);
        const int low = firstOf (next);
        int octave = low / 12;
        // The octave is chosen from the next chord's lowest note and lowered once if the first
        // interval would land more than 5 semitones above that note.
        if (intervals[0] + root + 12 * octave > low + 5)
            --octave;
        chord.clearQuick();
        for (int x : intervals)
        {
            int v = x + root + 12 * octave;
            // Each note is moved an octave toward the span between the next chord's lowest and top
            // notes.
            if (v < low && v + 12 < topOf (next))
                v += 12;
            else if (v - 12 > low && v > topOf (next))
                v -= 12;
            chord.add (v);
        }
        // The sus chord takes the next chord's bass, so it arrives before the next chord does.
        bass = nextBass;
    }
    else if (algorithm == "bass")
    {
        juce::Array<int> tones;
        // Tones are the pitch classes of the previous chord other than its bass's pitch class.
        // With no such tones, the bass stays.
        for (int note : prev)
            if (pitchClass (note) != pitchClass (prevBass))
                tones.add (pitchClass (note));
        if (nextBass > prevBass)
        {
            // When the next bass is higher, the bass moves to the lowest octave holding a tone
            // above the previous bass, taking the first such tone in chord order. Otherwise,
            // including an equal bass, the search runs down from the highest octave for a tone
            // below it.
            for (int offset = 0; offset <= 132 && bass == prevBass; offset += 12)
                for (int tone : tones)
                    if (tone + offset > prevBass)
                    {
                        bass = tone + offset;
                        break;
                    }
        }
        else
        {
            for (int offset = 132; offset >= 0 && bass == prevBass; offset -= 12)
                for (int tone : tones)
                    if (tone + offset < prevBass)
                    {
                        bass = tone + offset;
                        break;
                    }
        }
    }
    else if (algorithm == "test")
        for (auto& note : chord)
            note += 24;
}

void ChordProgressionGenerator::addLeadingNote()
{
    int best = -1;
    int bestScore = 0;
    long long sum = 0;
    int notes = 0;
    for (const auto& chord : state.chords)
        for (int note : chord)
        {
            sum += note;
            ++notes;
        }
    if (notes == 0)
        return;
    // Chooses the scale pitch class with the smallest total intervalDissonance against every chord
    // note; on a tie the earlier scale pitch wins. Runs with no chord notes or no scale pitches
    // add nothing.
    for (int s : state.scalePitches)
    {
        const int c = pitchClass (s);
        int score = 0;
        for (const auto& chord : state.chords)
            for (int note : chord)
                score += intervalDissonance (c, pitchClass (note));
        if (best < 0 || score < bestScore)
        {
            best = c;
            bestScore = score;
        }
    }
    if (best < 0)
        return;
    const int mean = (int)(sum / notes);
    // Places that pitch class in the octave closest to the mean chord note. With best 11 and mean
    // 62, 59 is 3 away and 71 is 9 away, so 59 is added. It goes into every chord that lacks it,
    // empty chords included.
    int added = best;
    for (int j = 1; j < 12; ++j)
        if (std::abs (best + 12 * j - mean) < std::abs (added - mean))
            added = best + 12 * j;
    for (auto& chord : state.chords)
        if (! chord.contains (added))
        {
            chord.add (added);
            chord.sort();
        }
}

void ChordProgressionGenerator::moveChords (const juce::String& text)
{
    // Expects "(up, n)" or "(down, n)"; any other count of comma pieces leaves the chords
    // untouched.
    const auto pieces = splitToStringArray (textBetween (text, '(', ')'), ",", false);
    if (pieces.size() != 2)
        return;
    const auto direction = pieces[0];
    const double n = (double)parseLenientInt (pieces[1]) + 1.0;
    const double span = (double)state.lengthTicks + 1.0;
    if (span <= 0.0)
        return;
    for (size_t b = 0; b < state.chords.size(); ++b)
    {
        const int start = (int)b < state.chordStarts.size() ? state.chordStarts[(int)b] : 0;
        // Later chords move by more octaves: the steps are (n + 1) * start / (lengthTicks + 1),
        // truncated and clamped to 0 … 128. With n = 3, 768 ticks and start 576, 4 * 576 / 769
        // gives 2 steps, and a chord at tick 0 never moves. A direction other than up or down only
        // re-sorts the chord.
        const int steps = (int)juce::jlimit (0.0, 128.0, n * (start / span));
        auto& chord = state.chords[b];
        for (int s = 0; s < steps; ++s)
        {
            if (direction == "up")
                chord = raiseBassNoteOctave (chord);
            else if (direction == "down")
                chord = lowerTopNoteOctave (chord);
        }
        chord.sort();
    }
}

//==============================================================================
std::vector<bool> ChordProgressionGenerator::resetBars() const
{
    std::vector<bool> result (state.chords.size(), false);
    int previousBar = -1;
    for (size_t i = 0; i < result.size(); ++i)
    {
        const int bar = barOf ((int)i);
        // Flags the first chord of each bar whose number minus one is a multiple of
        // resetAfterBars, except bar 1; with 4 these are bars 5, 9 and so on. A value of zero or
        // below flags none.
        result[i] = bar != previousBar && bar != 1 && state.resetAfterBars > 0 && (bar - 1) % state.resetAfterBars == 0;
        previousBar = bar;
    }
    return result;
}

void ChordProgressionGenerator::leadTopAndBass (const juce::String& text)
{
    if (state.chords.empty())
        return;
    // "always ascending" is checked last, so it wins over "go up". Mode 1 holds top and bottom
    // near the first chord's, mode 2 climbs by step per chord index, and mode 3 follows the
    // previous top upward.
    int mode = 1;
    if (text.contains ("go up"))
        mode = 2;
    if (text.contains ("always ascending"))
        mode = 3;
    const double step = state.barCount < 6 ? 2.2 : 1.2;
    const auto resets = resetBars();

    const auto origFirst = state.chords[0];
    auto firstChord = origFirst;
    // A first chord spanning an octave or less is opened by raising its second note an octave.
    // That voicing becomes the reference for every later chord.
    if (firstChord.size() > 1 && topOf (firstChord) - firstOf (firstChord) <= 12)
        firstChord.set (1, firstChord[1] + 12);
    firstChord.sort();
    state.chords[0] = firstChord;
    auto prev = firstChord;
    const size_t last = state.chords.size() - 1;

    for (size_t i = 1; i < state.chords.size(); ++i)
    {
        const auto c = state.chords[i];
        bool reset = resets[i];
        if (prev.isEmpty())
            continue;
        const int bar = barOf ((int)i);
        const bool periodBar = state.resetAfterBars > 0 && (bar + 1) % state.resetAfterBars == 0;
        // When the previous top has strayed more than 6 semitones from the first chord's, the
        // reference falls back to the first chord. This does not happen on the last chord, on a
        // bar before a period boundary, or in mode 3.
        if (std::abs (topOf (firstChord) - topOf (prev)) > 6 && i != last && ! periodBar && mode != 3)
            reset = true;
        const auto& ref = reset ? firstChord : prev;

        const int target = mode == 1   ? topOf (firstChord)
                           : mode == 2 ? (int)(topOf (firstChord) + (double)i * step)
                                       : topOf (ref);
        int bestDistance = 1000, best = -1, bestIndex = -1, runnerUp = -1, runnerUpIndex = -1;
        // Searches every octave of each chord pitch class for the one closest to the target, never
        // the previous top. In mode 3 only pitches at or above the target count. runnerUp is the
        // best before the last improvement, which the last chord may take instead if it lies
        // within 5 semitones of the target.
        for (int j = 0; j < c.size(); ++j)
            for (int o = pitchClass (c[j]); o <= 127; o += 12)
                if (std::abs (o - target) < bestDistance && o != topOf (prev) && (mode != 3 || o >= target))
                {
                    runnerUp = best;
                    runnerUpIndex = bestIndex;
                    best = o;
                    bestIndex = j;
                    bestDistance = std::abs (o - target);
                }
        // With no candidate, the chord is kept as it is and becomes the previous chord.
        if (best < 0)
        {
            prev = c;
            continue;
        }
        std::vector<bool> usedIndex ((size_t)c.size(), false);
        juce::Array<int> result;
        if (i == last && runnerUp >= 0 && std::abs (runnerUp - target) <= 5)
        {
            result.add (runnerUp);
            usedIndex[(size_t)runnerUpIndex] = true;
        }
        else
        {
            result.add (best);
            usedIndex[(size_t)bestIndex] = true;
        }

        // Mode 3 aims the bottom an octave below the reference top; the other modes follow the
        // first chord's lowest note, climbing in mode 2 like the top.
        const int bottomTarget = mode == 1   ? firstOf (firstChord)
                                 : mode == 2 ? (int)(firstOf (firstChord) + (double)i * step)
                                             : topOf (ref) - 12;
        int bottom = -1, bottomIndex = -1, bottomDistance = 1000;
        for (int j = 0; j < c.size(); ++j)
            if (! usedIndex[(size_t)j])
                for (int o = pitchClass (c[j]); o <= 127; o += 12)
                    if (std::abs (o - bottomTarget) < bottomDistance)
                    {
                        bottom = o;
                        bottomIndex = j;
                        bottomDistance = std::abs (o - bottomTarget);
                    }
        if (bottom < 0)
        {
            prev = c;
            continue;
        }
        result.add (bottom);
        usedIndex[(size_t)bottomIndex] = true;

        // Each remaining pitch class takes the octave nearest the midpoint of the notes placed so
        // far. Sorting first makes the midpoint use the current lowest and top notes.
        for (int j = 0; j < c.size(); ++j)
        {
            if (usedIndex[(size_t)j])
                continue;
            result.sort();
            const int mid = (firstOf (result) + topOf (result)) / 2;
            int nearest = -1;
            for (int o = pitchClass (c[j]); o <= 127; o += 12)
                if (nearest < 0 || std::abs (o - mid) < std::abs (nearest - mid))
                    nearest = o;
            if (nearest >= 0)
                result.add (nearest);
        }
        // On a reset, a chord equal to the unaltered first chord is given the opened first
        // voicing.
        if (reset && c == origFirst)
            result = firstChord;
        result.sort();
        state.chords[i] = result;
        prev = result;
    }
}

void ChordProgressionGenerator::keepNotesClose()
{
    if (state.chords.empty())
        return;
    const auto resets = resetBars();
    const auto firstChord = state.chords[0];
    auto prev = firstChord;
    for (size_t i = 1; i < state.chords.size(); ++i)
    {
        const auto c = state.chords[i];
        if (prev.isEmpty() || firstChord.isEmpty())
            continue;
        // The reference is the previous result, or the first chord after a drift of more than 5
        // semitones or on a reset bar. Both are checked non-empty above, so ref[0] exists.
        const auto& ref = (std::abs (topOf (firstChord) - topOf (prev)) > 5 || resets[i]) ? firstChord : prev;
        juce::Array<int> result;
        const int root = firstOf (c);
        // Major-nine shapes built on the first note are shifted whole by octaves toward the
        // reference's first note. With ref[0] 60 and root 48, d is 12 and the shift is +12.
        const bool majorNine = c == juce::Array<int>{ root, root + 2, root + 4, root + 7, root + 11 }
                               || c == juce::Array<int>{ root, root + 2, root + 7, root + 11 };
        if (majorNine)
        {
            const int d = ref[0] - root;
            const int shift = d > 18 ? 24 : d > 6 ? 12 : d < -18 ? -24 : d < -6 ? -12 : 0;
            for (int note : c)
                result.add (note + shift);
        }
        else
            for (int note : c)
            {
                const int pc = pitchClass (note);
                // Finds the reference note whose pitch class is numerically nearest, without
                // wrapping around the octave, so pitch class 0 is 11 away from 11. The note is
                // then placed that far above or below it, and notes landing on the same pitch are
                // kept once.
                int nearest = ref[0], difference = 1000;
                for (int r : ref)
                    if (std::abs (pc - pitchClass (r)) < difference)
                    {
                        difference = std::abs (pc - pitchClass (r));
                        nearest = r;
                    }
                int v = nearest + difference;
                if (pitchClass (v) != pc)
                    v = nearest - difference;
                result.addIfNotAlreadyThere (v);
            }
        result.sort();
        state.chords[i] = result;
        prev = result;
    }
}

//==============================================================================
bool ChordProgressionGenerator::writeOutput (juce::MidiFile& file, juce::MidiMessageSequence& sequence)
{
    // Nothing is cleared and the scale is not handed back unless bass notes, chords and chord
    // count agree.
    if (state.bassNotes.size() != state.chordCount || (int)state.chords.size() != state.bassNotes.size())
        return false;
    if (lockScale)
        restoreLockedScale();

    file.clear();
    // 96 ticks per quarter note matches the tick units of the working state.
    file.setTicksPerQuarterNote (96);
    sequence.clear();
    const int count = state.chordCount;
    if (state.chordStarts.size() != count && count > 0)
    {
        // Starts that do not match the count are replaced by even spacing: 768 ticks and 3 chords
        // give 0, 256 and 512.
        state.chordStarts.clearQuick();
        for (int i = 0; i < count; ++i)
            state.chordStarts.add (i * (state.lengthTicks / count));
    }

    for (int i = 0; i < count; ++i)
    {
        const int start = state.chordStarts[i];
        // Each chord ends one tick before the next one starts, and the last ends one tick before
        // the progression's length. Bass and chord notes share the chord's start and end.
        const int end = i + 1 < count ? state.chordStarts[i + 1] - 1 : state.lengthTicks - 1;
        auto addNote = [&] (int note)
        {
            note = foldIntoRange (note);
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), start);
            sequence.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8)0), end);
        };
        addNote (state.bassNotes[i]);
        for (int note : state.chords[(size_t)i])
            addNote (note);
    }
    // Links each note-on with its note-off before the sequence becomes the file's only track.
    sequence.updateMatchedPairs();
    file.addTrack (sequence);
    return true;
}
