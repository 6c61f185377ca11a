#pragma once

#include "LibraryRender.h"

#include <functional>
#include <map>
#include <vector>

/**
    The checks and statistics of "patchlib render": every patch of a library over a set of chord
    progressions and speeds, each part judged against its chords and scale.

    A render fails on: an empty part; a note number outside 0 … 127; a part that differs when it is
    rendered again (a second pass over the patches in reverse order, so state left behind by one
    patch shows up in another); fewer than the minimum share of notes that are in the progression's
    scale or in the chord sounding at their start; for a chord-following patch (tagged "bass",
    "chords" or "arpeggio"), a chord onset whose first notes (within a beat) are not all tones of
    the new chord. Two patches whose parts are the same in every render are duplicates.
*/
namespace LibraryReport
{
struct Options
{
    std::vector<double> speeds{ 0.25, 0.5, 1.0, 2.0 };
    /** Display names (or parts of them) of the patches to render; all when empty. */
    juce::StringArray patchNames;
    /** The names are whole display names, not parts of them. */
    bool exactNames = false;
    double minimumInScaleOrChord = 0.95;
    /** Renders every part twice (the second pass in reverse patch order) and compares. */
    bool checkDeterminism = true;
    /** Prints every part's notes (describePart) to the standard output. */
    bool printNotes = false;
    /** Writes "PATCH - PROGRESSION - SPEED.mid" files here when set. */
    juce::File midiFolder;
};

/** One render of one patch. */
struct RenderRow
{
    juce::String patch, progression;
    double speed = 1.0;
    PartStatistics stats;
    double milliseconds = 0.0;
    bool deterministic = true;
    juce::StringArray faults;
};

/** What one patch did over all renders. */
struct PatchSummary
{
    juce::String name, tags, sound;
    bool chordFollowing = false;
    int renders = 0;
    int minNotes = 0, maxNotes = 0;
    int lowest = 127, highest = 0;
    int maxPolyphony = 0;
    double minInScale = 1.0, minInChord = 1.0, minInScaleOrChord = 1.0, minChangeTones = 1.0;
    int changeMisses = 0;
    int minBeats = 0, maxBeats = 0;
    double milliseconds = 0.0;
    int faults = 0;
    /** Patches whose parts are the same as this one's in every render. */
    juce::StringArray duplicates;
};

struct Report
{
    std::vector<RenderRow> rows;
    std::vector<PatchSummary> patches;
    juce::StringArray faults; ///< one line per fault
    double milliseconds = 0.0;
    bool passed() const { return faults.isEmpty(); }
};

/** Whether the patch's tags make it follow the chords (bass, chords, arpeggios). */
bool isChordFollowing (const juce::StringArray& tags);

/** The faults of one render by the rules above (the determinism and duplicate checks need
    several renders and are made by run). */
juce::StringArray faultsOf (const PartStatistics& stats, bool chordFollowing, const Options& options);

/** Renders the library's patches over the progressions at the speeds. progress, when given, is
    told each finished row. */
Report run (LibraryRender& renderer, const std::vector<ProgressionFile>& progressions, const Options& options,
            const std::function<void (const RenderRow&)>& progress = {});

/** The notes of a part as text for reading: one line per chord change ("== 2.1 F3 A3 C4") and one
    per note start ("2.1.3  A2:24 C3:24 v100", position bar.beat.sixteenth, each note with its
    length in ticks, then the velocities). */
juce::String describePart (const RenderedPart& part);

/** The statistics table, one line per patch, with a header and a summary per family. */
juce::String formatTable (const Report& report);
/** A CSV field: the text in double quotes, its own double quotes doubled. */
juce::String csvField (const juce::String& text);
/** One CSV line per render, with a header line. */
juce::String formatCsv (const Report& report);
} // namespace LibraryReport
