/*
 * Turns a page's active patterns into tag words. generateTags keeps the page silent through
 * ScopedSilence and runs analysePattern over every pattern whose isActive() is 1, all filling one
 * shared PageFindings. It then maps those findings to words in a fixed order. analysePattern walks
 * a pattern's steps once, tracking how long notes ring, where notes fall within a quarter note,
 * and changes in velocity and note value.
 */
#include "storage/TagGenerator.h"

#include "patterns/PageHost.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"

namespace
{
/** Sets the page silent for the length of an analysis and gives it back as it was. */
struct ScopedSilence
{
    // The old silent state is read before it is overwritten, so the destructor can give it back
    // even when generateTags returns early.
    explicit ScopedSilence (PageModel& pageToQuiet)
        : page (pageToQuiet),
          wasSilent (pageToQuiet.getSilent())
    {
        page.setSilent (true);
    }
    ~ScopedSilence() { page.setSilent (wasSilent); }

    PageModel& page;
    bool wasSilent;
};

// Gathered over all patterns of a page: the three true-by-default flags can only be cleared, the
// other flags can only be set, counts add up, and maxDensity and longestNote keep the largest
// value seen.
struct PageFindings
{
    bool allChord = true, noChord = true, singleVoice = true;
    int melodicPatterns = 0;
    bool triplet = false, onBeat = false, offBeat = false, otherPosition = false;
    bool strum = false, inversions = false, upward = false, downward = false;
    int stops = 0, velocityChanges = 0, octaveJumps = 0, melodicNotes = 0;
    int maxAbsNoteValue = 0;
    double maxDensity = 0.0;
    double longestNote = 0.0; // quarter notes
};

void analysePattern (const PatternModel& pattern, PageFindings& f)
{
    const auto noteLength = pattern.getNoteLength();
    if (pattern.isTripletLength())
        f.triplet = true;

    const bool chordPattern = pattern.getMode() == 2;
    if (chordPattern)
        f.noChord = false;
    else
    {
        f.allChord = false;
        // A second melodic pattern on the page is enough to clear singleVoice.
        if (++f.melodicPatterns > 1)
            f.singleVoice = false;
    }

    // A quarter note spans 96 units of note length, as ringLength also assumes. For example,
    // noteLength 24 gives 4 steps per quarter and half = 2. A note length of 0, or one above 96,
    // falls back to 1.
    const int stepsPerQuarter = juce::jmax (1, noteLength > 0 ? 96 / noteLength : 1);
    const int half = stepsPerQuarter / 2;
    const bool tripletPattern = pattern.isTripletLength();

    // -1 means no earlier velocity, so the first note's velocity is not counted as a change.
    double previousVelocity = -1.0;
    int previousNote = 0;
    // run is the number of steps the current note has rung (its own step plus following empties);
    // sounding counts every ringing step; leadingEmpties counts the empties before the first note
    // or stop.
    int upRun = 0, downRun = 0, run = 0, sounding = 0, leadingEmpties = 0;
    bool inNote = false, beforeFirst = true;

    // For example, noteLength 24 and a run of 3 steps give 24 * 3 / 96 = 0.75 quarter notes.
    const auto ringLength = [noteLength] (int steps) { return noteLength * (double)steps / 96.0; };
    const int length = pattern.getLength();

    for (int i = 0; i < length; ++i)
    {
        const auto* step = pattern.getStep (i);
        if (step == nullptr)
            continue;

        if (step->hasExtradataKey ("#"))
            ++f.stops;

        // A stop ends a ringing note; its run is measured before it is reset.
        if (step->isStop())
        {
            beforeFirst = false;
            if (inNote)
                f.longestNote = juce::jmax (f.longestNote, ringLength (run));
            run = 0;
            inNote = false;
            ++f.stops;
        }
        else if (step->isNote())
        {
            if (step->hasExtradataKey ("r"))
                f.singleVoice = false;
            // A new note cuts off the previous one, so the previous note's run is measured first.
            if (inNote)
                f.longestNote = juce::jmax (f.longestNote, ringLength (run));
            ++sounding;
            inNote = true;
            run = 1;
            beforeFirst = false;

            // With 4 steps per quarter, step 8 lands on the beat, step 6 on the off-beat, and step
            // 5 elsewhere. In triplet patterns, anything off the beat counts as other.
            const int position = i % stepsPerQuarter;
            if (position == 0)
                f.onBeat = true;
            else if (! tripletPattern && position == half)
                f.offBeat = true;
            else
                f.otherPosition = true;

            if (step->getOctaveShift() != 0 || step->hasExtradataKey ("o"))
                ++f.octaveJumps;

            // A "v" key counts as a change on its own and leaves previousVelocity untouched for
            // the next comparison.
            if (step->hasExtradataKey ("v"))
                ++f.velocityChanges;
            else
            {
                if (previousVelocity >= 0.0 && step->getVelocity() != previousVelocity)
                    ++f.velocityChanges;
                previousVelocity = step->getVelocity();
            }

            const int value = step->getNoteValue();
            if (value != 0 || step->hasExtradataKey ("n") || step->hasExtradataKey ("m"))
            {
                if (chordPattern)
                    f.inversions = true;
                else
                {
                    ++f.melodicNotes;
                    f.maxAbsNoteValue = juce::jmax (f.maxAbsNoteValue, std::abs (value));
                    // Equal values keep both runs. Starting from 0, the values 2 then 4 give upRun
                    // 2, which sets upward; at least two rises in a row are needed.
                    upRun = value > previousNote ? upRun + 1 : (value < previousNote ? 0 : upRun);
                    downRun = value < previousNote ? downRun + 1 : (value > previousNote ? 0 : downRun);
                    if (upRun > 1)
                        f.upward = true;
                    if (downRun > 1)
                        f.downward = true;
                    previousNote = value;
                }
            }

            if (step->getStrum() != 0 || step->hasExtradataKey ("s"))
                f.strum = true;
        }
        else if (step->isEmpty())
        {
            if (beforeFirst)
                ++leadingEmpties;
            // An empty step while a note rings extends that note.
            if (inNote)
            {
                ++sounding;
                ++run;
            }
        }

        // The last note rings on into the pattern's silent start.
        if (i == length - 1 && inNote)
        {
            // Example: length 8, a note at step 5, empties at 6, 7, 0 and 1: the run becomes 3 + 2
            // = 5 steps.
            sounding += leadingEmpties;
            f.longestNote = juce::jmax (f.longestNote, ringLength (run + leadingEmpties));
        }
    }

    // Density is sounding steps over length, and the largest value across patterns is kept; empty
    // patterns are skipped to avoid dividing by zero.
    if (length > 0)
        f.maxDensity = juce::jmax (f.maxDensity, sounding / (double)length);
}
} // namespace

juce::StringArray TagGenerator::generateTags (PageModel& page)
{
    // Lives until return, so the page stays silent for the whole analysis, including the early
    // return below.
    const ScopedSilence silence (page);
    juce::StringArray tags;

    // A page without an active pattern of its own has nothing to describe; once it has one, every
    // active pattern in slot order is heard, its child patterns too.
    if (page.getActivePatterns (false).isEmpty())
        return tags;

    PageFindings f;
    for (const auto* pattern : page.getAllPatterns())
        if (pattern->isActive() == 1)
            analysePattern (*pattern, f);

    // allChord survives only if every analysed pattern was a chord pattern, and noChord only if
    // none was; a mix gives chordsAndMelody.
    if (f.allChord)
        tags.add ("chords");
    else if (! f.noChord)
        tags.add ("chordsAndMelody");
    else
        tags.add (f.singleVoice ? "monophonic" : "polyphonic");

    // Notes only on the beat, or no notes at all, give beatFocused. Notes that fall only on
    // "other" positions, never on the beat, give irregular.
    if (! f.otherPosition && ! f.offBeat)
        tags.add ("beatFocused");
    else if (f.offBeat || (f.otherPosition && f.onBeat))
        tags.add ("syncopated");
    else
        tags.add ("irregular");

    // Example: 1 sounding step out of 8 gives 0.125, which is below 0.15.
    if (f.maxDensity < 0.15)
        tags.add ("minimalistic");
    if (f.triplet)
        tags.add ("triplet");
    tags.add (f.stops > 0 ? "staccato" : "legato");
    if (f.velocityChanges > 0)
        tags.add ("dynamic");
    if (f.strum)
        tags.add ("strum");
    if (f.octaveJumps > 0)
        tags.add ("octaveJumps");
    if (f.inversions)
        tags.add ("inversions");
    tags.add (f.melodicNotes > 0 ? "melodic" : "monotonic");
    // A page with no notes keeps longestNote at 0 and so also gets "stabs".
    if (f.longestNote <= 0.3)
        tags.add ("stabs");
    if (f.upward)
        tags.add ("upwardMelody");
    if (f.downward)
        tags.add ("downwardMelody");
    if (f.octaveJumps > 1 || f.maxAbsNoteValue >= 5)
        tags.add ("highRange");
    return tags;
}
