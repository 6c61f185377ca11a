#pragma once

#include <functional>
#include <map>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

class PluginModel;

/** A chord progression as patch rendering receives it: the voiced section of a ".cps" text. */
struct Progression
{
    juce::String name;
    juce::MidiMessageSequence chords;
    int numerator = 4, denominator = 4;
    int scaleRoot = 0, scaleNumber = 1;

    /** The pitch classes of the progression's scale. */
    juce::Array<int> scalePitchClasses() const;
};

/** Reads a ".cps" file (its second, voiced section; the first when there is only one). */
juce::Result loadProgression (const juce::File& file, Progression& progression);

/** The settings a patch render takes from the generator and from the patch's page section. */
struct PageRenderSettings
{
    double speed = 1.0;
    int velocity = 100;
    int octave = 0;
    juce::int64 seed = 1;
    /** When not empty, the page's first active pattern is set from this pattern text before the
        render, as "Action target: 1" and "Action replaceWithPattern:" do. */
    juce::String firstPatternText;
};

/** A part recorded by the page engine, with the chord input it was played against. */
struct RenderedPart
{
    juce::MidiFile file;
    juce::MidiMessageSequence chords;
    int lengthTicks = 0;
};

/** Calls back with every note-on of every track of the part, with its start and end tick (the
    start again when the note never ends). */
void forEachNote (const juce::MidiFile& file,
                  const std::function<void (const juce::MidiMessage& noteOn, int start, int end)>& visit);

/**
    Renders a page (container text) over a progression through the plug-in model's page engine the
    way patch rendering does: the page is pasted onto page 0 with the generator's settings (speed,
    swing 0.5, the progression's scale), the progression is repeated until it covers the page's
    longest pattern, and the chords ("chords" input, fixed velocity) are played through the engine
    in one call into the recorder. The engine's random draws are seeded, so a render is repeatable.
*/
RenderedPart renderPage (PluginModel& model, const juce::String& pageContainer, const Progression& progression,
                         const PageRenderSettings& settings);

/** What a rendered part sounds like against its chords and scale. */
struct PartStatistics
{
    int notes = 0;
    int lowest = 0, highest = 0;
    int maxPolyphony = 0;
    double inScale = 0.0;        ///< share of notes whose pitch class is in the scale
    double inChord = 0.0;        ///< share of notes whose pitch class is in the chord sounding at their start
    double inScaleOrChord = 0.0; ///< share of notes in the scale or in the chord sounding at their start
    int chordChanges = 0;        ///< chord onsets of the run (the first included)
    int changesHit = 0;          ///< onsets after which a note starts within a beat
    double changeTones = 0.0;    ///< share of the first notes after each onset (within a beat) that are tones of the new chord
    int changeMisses = 0;        ///< onsets whose first notes (within a beat) include a note outside the new chord
    int firstChangeMiss = -1;    ///< the tick of the first such onset
    bool notesInRange = true;    ///< every note number (the raw data byte) is within 0 … 127
    int heldClashes = 0;         ///< notes sounding more than a thirty-second into a new chord that are none of its tones
    int lengthTicks = 0;

    /** Note-offs that end no sounding note (of their channel and pitch). */
    int strayNoteOffs = 0;
    /** Note-ons of a pitch that already sounds on the channel: two layers met on one note, and
        the first note-off cuts both. */
    int layerCollisions = 0;
    int firstLayerFault = -1; ///< the tick of the first stray note-off or collision

    /** Leaps at chord changes, voice by voice: for each chord onset after the first, the notes of
        the first onset after it (within a beat). A part of one voice (no onset with two notes)
        leaps from its last note before the change (within a bar) to its first one after it. In a
        part of several voices, each new note is measured against the nearest of the notes that
        started in the beat before the change, at the last onset before it (within a bar) or that
        still sound at it; the leap is the largest of these distances in semitones. The bass voice
        of such a part (its notes below the chord's second note: a left hand, a bass layer) is left
        out: the onsets that hold only the bass voice do not count (the first onset above
        the bass after the change is looked for within a bar). With heldChordNotes (what the part
        plays at each change had the chord before stayed), each new note is measured against the
        nearest of the notes held there at the same tick instead: the figure's own shape (a restart,
        a run) cancels out and only what the change does to each voice counts. */
    int changeLeaps = 0;
    int maxChangeLeap = 0;
    int changeLeapSum = 0;
    int firstLargestLeap = -1;                    ///< the tick of the first onset with the largest leap
    int largestLeapFrom = -1, largestLeapTo = -1; ///< the notes of that leap

    int lowestVelocity = 127, highestVelocity = 0;

    /** The shortest period in bars after which the part repeats: every bar plays what the bar a
        period earlier played (start, length and velocity of each note, its pitch counted from the
        bass of the chord sounding at its start). The number of bars when nothing repeats. */
    int phraseBars = 0;
    int bars = 0;
};

/** What a part plays at each chord change had the chord before it stayed: onset tick -> notes. */
using HeldChordNotes = std::map<int, std::vector<int>>;

PartStatistics analysePart (const RenderedPart& part, const Progression& progression,
                            const HeldChordNotes* heldChordNotes = nullptr);
