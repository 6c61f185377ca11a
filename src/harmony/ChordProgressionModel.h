#pragma once

#include "harmony/GeneratorDefinitions.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <map>

class PluginModel;
class GeneratorModel;

/**
    The chord progression every patch plays over, kept twice: ORIGINAL (as loaded, imported or
    generated, normalised to a grid) and CURRENT (voiced: bass notes completed, octaves placed),
    each as a sequence and as a one-track MIDI file at 96 ticks per quarter note.

    Messages ("cpm…") are sent only while the generator model's notify flag is set. Message
    thread only.
*/
class ChordProgressionModel : public juce::ActionBroadcaster
{
public:
    explicit ChordProgressionModel (PluginModel& pluginModel);
    ~ChordProgressionModel () override;

    /** Points the model at its owner, whose tempo, scale, hash and notify flag it uses. */
    void setGeneratorModel (GeneratorModel* owner) noexcept { generatorModel = owner; }

    void sendGuarded (const juce::String& message);

    //==============================================================================
    /** The whole ".cps" text: ORIGINAL section, "^", CURRENT section. */
    juce::String toCpsText () const;
    /** Replaces both versions from a whole text; a text without two non-empty parts changes nothing. */
    void setFromCpsText (const juce::String& text, bool updateHashOnly);

    /** The metre used for bar lengths (4/4 after every reset). */
    void setTimeSignature (int numerator, int denominator)
    {
        timeSignatureNumerator = numerator;
        timeSignatureDenominator = denominator;
    }

    int getTimeSignatureNumerator () const noexcept { return timeSignatureNumerator; }
    int getTimeSignatureDenominator () const noexcept { return timeSignatureDenominator; }

    /** Block chords on the grid (quarter notes), one per change, ending on a bar line. */
    juce::MidiMessageSequence normaliseProgression (juce::MidiMessageSequence sequence, double grid) const;
    /** CURRENT from ORIGINAL with voicing; hands it to the player; "cpmChordProgressionUpdate". */
    void applyNewProgression ();
    /** CURRENT becomes ORIGINAL without voicing; hands it over; "cpmChordProgressionUpdate". */
    void copyOriginalToCurrent ();
    /** Sets the generator scale to the best fitting scale of ORIGINAL (a warning when none fits). */
    void fitScaleToProgression ();
    /** Fitting scale names of the sequence (null: ORIGINAL). */
    juce::StringArray findFittingScaleNames (const juce::MidiMessageSequence* sequence = nullptr) const;
    /** Loads the built-in example progression (C, Am, F, G). */
    void setExampleProgression ();

    void notifyAvailable ();
    void notifyTransformedIsOK ();
    /** Empties both versions, metre 4/4; "cpmInit". */
    void clear ();

    std::unique_ptr<juce::XmlElement> createXml () const;
    void setFromXml (const juce::XmlElement& xml);

    /** Stores the hash of the text in the generator model when it changed and marks the patches stale. */
    void updateChordsAndScaleHash ();
    bool isModified () const;
    void storeSnapshot (bool clearIt);

    /** A copy of the CURRENT MIDI file. */
    juce::MidiFile getCurrentSequence () const { return currentMidiFile; }
    const juce::MidiMessageSequence& getCurrentNotes () const noexcept { return currentSequence; }
    const juce::MidiMessageSequence& getOriginalNotes () const noexcept { return originalSequence; }
    const juce::StringArray& getInfoTexts () const noexcept { return infoTexts; }
    juce::StringArray getGeneratorNames () const { return generatorDefinitions.getNames (); }
    GeneratorDefinitions& getGeneratorDefinitions () noexcept { return generatorDefinitions; }
    const std::map<juce::String, juce::String>& getChordTransformActions () const noexcept { return chordTransformActions; }

    /** Shows a warning (title, text); replaceable where no window may open. */
    std::function<void (const juce::String&, const juce::String&)> showWarning;

    static constexpr int bassTargetNote = 42;

private:
    void handOverCurrent ();
    void setOriginal (const juce::MidiMessageSequence& sequence);
    static void fillFile (juce::MidiFile& file, juce::MidiMessageSequence& sequence);

    juce::MidiFile currentMidiFile;
    juce::MidiMessageSequence currentSequence;
    juce::MidiFile originalMidiFile;
    juce::MidiMessageSequence originalSequence;
    juce::StringArray infoTexts;
    int timeSignatureNumerator = 4;
    int timeSignatureDenominator = 4;
    std::map<juce::String, juce::String> chordTransformActions;
    juce::String snapshotText;
    PluginModel& pluginModel;
    GeneratorModel* generatorModel = nullptr;
    GeneratorDefinitions generatorDefinitions;

    JUCE_DECLARE_NON_COPYABLE (ChordProgressionModel)
};
