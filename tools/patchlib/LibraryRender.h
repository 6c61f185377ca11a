#pragma once

#include "PageRenderer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class GeneratorModel;
class PatchModel;
class PluginModel;

/** A chord progression file as the plug-in reads it: its text and what patch rendering needs of it. */
struct ProgressionFile
{
    juce::String name;
    juce::String cpsText;
    /** The voiced chords and the scale, for the statistics. */
    Progression progression;
};

/** Reads the ".cps" files of a folder, sorted by name; with names, only those whose file name
    (without ".cps") contains one of them. Fails on a name that matches no file. */
juce::Result loadProgressionFiles (const juce::File& folder, const juce::StringArray& names, std::vector<ProgressionFile>& files);

/**
    Renders the patches of a library the way a generation pass of the plug-in does: the library
    text is read by the generator model's own loader (with the automatic tags and sounds), the
    progression is set from its ".cps" text (scale and chords-and-scale hash included), and for
    each patch the generator's settings are copied onto the pages before the patch is rendered with
    GeneratorModel::generatePatch.
*/
class LibraryRender
{
public:
    explicit LibraryRender (PluginModel& model);

    /** Loads the library text into the generator model: its patches, collections, tags and sounds. */
    void loadLibrary (const juce::String& libraryText);
    /** Loads the last library text again: new patch models, whose scripts run afresh. */
    void reloadLibrary() { loadLibrary (libraryText); }
    juce::Array<PatchModel*> getPatches() const;

    /** Makes the file the generator's chord progression (chords, scale and hash). */
    void setProgression (const ProgressionFile& file);
    void setSpeed (double speed);

    /** Renders one patch with the current progression and speed. The part's chords are the
        progression's voiced chords repeated over the whole run. */
    RenderedPart render (PatchModel& patch);
    /** What the patch plays at each chord change of a part that render gave had the chord before
        the change stayed: one render per change, with that chord's notes replaced by the ones before
        it, the notes from the change up to the next one. */
    HeldChordNotes renderHeldChords (PatchModel& patch, const RenderedPart& part);
    /** What the patch plays over the run of a part that render gave with every chord replaced by the
        key's tonic triad (the root, and the third and fifth the scale holds), its root near the run's
        mean bass note: the pitches a drone's steps ask for, which such a chord never moves. */
    RenderedPart renderOverTonicChord (PatchModel& patch, const RenderedPart& part);

    GeneratorModel& getGenerator() noexcept { return generator; }

private:
    RenderedPart renderOver (PatchModel& patch, const juce::MidiFile& chordFile, const juce::MidiMessageSequence& chordNotes);

    PluginModel& model;
    GeneratorModel& generator;
    const ProgressionFile* progression = nullptr;
    juce::String libraryText;
};

/** The notes of a MIDI file as "note start end velocity" lines, in time order: what two renders
    must agree on (the file's other events, such as its name, do not count). */
juce::String noteListOf (const juce::MidiFile& file);
