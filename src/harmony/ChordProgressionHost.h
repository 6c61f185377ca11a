#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class ScaleModel;
class UserDialogs;

/**
    What the chord progression asks of the generator that owns it: the instance's settings and
    dialogs, the tempo and scale it is played in, whether it may announce changes, the voicing
    render, and the hand-over of the progression to the host. The generator model implements it.

    Message thread only.
*/
class ChordProgressionHost
{
public:
    virtual ~ChordProgressionHost() = default;

    /** The instance's variables store ("chordTransformActions", "lockGeneratorScale"). */
    virtual juce::String getStringVariable (const juce::String& name, const juce::String& defaultValue) const = 0;
    virtual void setStringVariable (const juce::String& name, const juce::String& value) = 0;
    /** Writes the instance's settings file; false when it could not be written. */
    virtual bool writeSettings() = 0;
    /** Message boxes, file dialogs, menus and the clipboard; null shows nothing. */
    virtual UserDialogs* getUserDialogs() const = 0;

    /** While false, the progression sends no messages. */
    virtual bool isNotifying() const = 0;
    /** Tempo of the renders, written into every progression text. */
    virtual double getBpm() const = 0;
    /** The generator's scale, which fitting and locking read and set. */
    virtual ScaleModel& getScaleModel() = 0;
    /** Stores the hash of the chords and scale the patches are generated for. */
    virtual void setHashCodeForChordsAndScale (int hash) = 0;
    /** Aborts a running generation and waits for it (before a voicing render); an export cut
        short gives the reason in its report. */
    virtual void stopGeneration (const juce::String& reason) = 0;
    /** The chords rendered through the built-in voicing patch; empty when nothing rendered. */
    virtual juce::MidiMessageSequence renderDefaultVoicing (const juce::MidiMessageSequence& chords,
                                                            const juce::MidiFile& chordFile) = 0;
    /** Hands the progression to the DAW-synced player, without a preview sound of its own. */
    virtual void playProgression (const juce::MidiFile& progression) = 0;
};
