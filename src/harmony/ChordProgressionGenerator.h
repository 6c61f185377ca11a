#pragma once

#include "harmony/GeneratorDefinitions.h"
#include "harmony/GeneratorRandom.h"
#include "harmony/GeneratorRhythmTables.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class ScaleModel;

/** The working state of one generator run; nothing of it outlives the run. */
struct GeneratorRunState
{
    int barCount = 2;
    int chordCount = 2;
    int lengthTicks = 768;
    int bassReference = 36;
    juce::Array<int> scalePitches;
    juce::Array<int> chordStarts;
    juce::Array<int> bassNotes;
    std::vector<juce::Array<int>> chords;
    juce::StringArray passingAlgorithms{ "inversion", "bass", "sus" };
    int randomizeFromBar = 1000;
    int resetAfterBars = 4000;
    double passingChordQuarters = 1.0;
    juce::String lockedScaleName;
};

/**
    One run of the built-in chord-progression generator: applies the option lines of a generator
    definition to a working state (frame, rhythm, bass line, chords, flow) and writes the result
    as block chords with their bass notes into a MIDI sequence. Message thread only.

    Every draw comes from the run's random source except those of the generated bass line, which
    by default makes a new entropy-seeded source per step; tests pass sources of their own.
*/
class ChordProgressionGenerator
{
public:
    /** Sets up the working state; the first draw of random is the bass reference. */
    ChordProgressionGenerator (ScaleModel& scale, bool lockScale, GeneratorRandom& random,
                               GeneratorRandom* bassLineRandom = nullptr);

    /** Chooses one alternative of the line (rewriting a "Scale" line under the lock) and applies it. */
    void applyLine (const juce::StringArray& line);
    /** Applies one alternative for a key in lower case; unknown keys do nothing. */
    void applyOption (const juce::String& key, const juce::String& alternative);

    void applyKey (const juce::String& alternative);
    void applyScale (const juce::String& alternative);
    void applyBarsAndChords (const juce::String& alternative);
    void applyRhythm (const juce::String& alternative);
    void applyBassNotes (const juce::String& alternative);
    void applyChordsFromBassNotes (const juce::String& alternative);
    void applyModify (const juce::String& alternative);
    void applyFlow (const juce::String& alternative);

    /** Writes the progression when bass notes, chords and chord count agree; false (nothing
        changed) otherwise. Notes outside 0 … 127 are moved into range by octaves. With the scale
        lock, a written run hands back the scale it started with. */
    bool writeOutput (juce::MidiFile& file, juce::MidiMessageSequence& sequence);

    /** The scale line as the scale lock rewrites it for the given current scale name; sets
        lockedScaleName when a substitute replaces the locked scale. */
    static juce::StringArray lockScaleLine (const juce::StringArray& line, const juce::String& currentScale,
                                            juce::String& lockedScaleName);

    GeneratorRunState state;

private:
    void refreshScalePitches();
    int scalePitch (int degree) const;
    juce::String drawMask (RhythmTable table, int chordCount);
    void addPassingChords (const juce::String& alternative);
    void makePassingChord (const juce::String& algorithm, int previous, int next, juce::Array<int>& chord, int& bass);
    void addLeadingNote();
    void moveChords (const juce::String& alternative);
    void leadTopAndBass (const juce::String& alternative);
    void keepNotesClose();
    std::vector<bool> resetBars() const;
    int barOf (int chordIndex) const;
    void restoreLockedScale();

    ScaleModel& scale;
    bool lockScale;
    GeneratorRandom& random;
    GeneratorRandom* bassLineRandom;
    int lockedScaleNumber = 0;
    juce::Array<int> lockedSteps;
};

/** A degree that may follow (or, backward, precede) the given one in a generated bass line;
    0 for a degree outside 0 … 6. Draws from random, or from a new entropy-seeded source. */
int pickNextBassDegree (int degree, bool backward, GeneratorRandom* random = nullptr);

/** Runs the named definition; on success the file and sequence hold the progression, the store
    remembers the name and true is returned. A missing name or a run that makes no progression
    changes neither file, sequence nor remembered name. */
bool generateChordProgression (GeneratorDefinitions& definitions, const juce::String& name, juce::MidiFile& file,
                               juce::MidiMessageSequence& sequence, ScaleModel& scale, bool lockScale,
                               GeneratorRandom* random = nullptr, GeneratorRandom* bassLineRandom = nullptr);
