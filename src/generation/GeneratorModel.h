#pragma once

#include "core/ClockTickSubscriber.h"
#include "core/DawSyncedMidiFilePlayer.h"
#include "harmony/ChordProgressionModel.h"
#include "harmony/ScaleModel.h"

#include <juce_events/juce_events.h>

class PluginModel;

/** A MIDI file handed to the DAW-synced player, with its length hint and preview sound name. */
struct MidiFileForDawPlay
{
    int lengthHint = -1;
    juce::String soundName;
    juce::MidiFile midiFile;
};

/** The generator model: holds the DAW-synced player, the chord progression and the generator
    scale, and describes the instance's state as the "Generator" element. As a clock subscriber
    it sends nothing itself. Its messages and those of the chord-progression model are sent only
    while the notify flag is set. */
class GeneratorModel : public juce::ActionBroadcaster, public juce::ActionListener, public ClockTickSubscriber
{
public:
    explicit GeneratorModel (PluginModel& pluginModel);
    ~GeneratorModel () override;

    DawSyncedMidiFilePlayer& getDawSyncedMidiFilePlayer () noexcept { return dawSyncedMidiFilePlayer; }
    ChordProgressionModel& getChordProgressionModel () noexcept { return chordProgressionModel; }
    ScaleModel& getScaleModel () noexcept { return scaleModel; }
    const ScaleModel& getScaleModel () const noexcept { return scaleModel; }

    /** Tempo in beats per minute, written into every chord-progression text. */
    double bpm = 120.0;
    /** Hash of the chords and scale the generated patches were made for. */
    int hashCodeForChordsAndScale = 0;
    /** Cleared while the state loads: no generator or chord-progression message is sent then. */
    bool notify = true;

    /** Broadcasts the message while the notify flag is set. */
    void sendGuarded (const juce::String& message);

    /** Sets the preview sound by name, hands the file to the DAW-synced player, sets the
        preview high-pass (2 Hz for sounds whose name holds "wkq_", else 71 Hz, Q 0.42) and
        the sound's gain, then sends "gmSetMidiFileForDawPlay" while notifying. Message or
        generation thread. */
    void setMidiFileForDawPlay (const MidiFileForDawPlay& file, float gain);

    /** A new "Generator" element describing the instance; the caller owns it. */
    std::unique_ptr<juce::XmlElement> createStateXml () const;

    /** Restores the instance from an element written by createStateXml. */
    void setStateFromXml (const juce::XmlElement& xml);

    /** 0 choose chords, 1 edit chords, 2 patches; "gmPageIndexChange" when it changes. */
    void setPageIndex (int index);
    int getPageIndex () const noexcept { return pageIndex; }

    /** Marks every patch's generated data stale. */
    void resetGeneratedState ();

    /** Stops a running background generation and waits for it to end. */
    void stopGeneration ();

    /** Renders the chords through the default voicing patch on the calling thread and returns
        the rendered notes; empty when nothing was rendered. */
    juce::MidiMessageSequence renderDefaultVoicing (const juce::MidiMessageSequence& chords, const juce::MidiFile& chordFile);

    void actionListenerCallback (const juce::String& message) override;

    const juce::Array<juce::MidiMessage>& onClockTick (juce::int64, juce::int64, bool, juce::MidiBuffer&, double, int) override;
    void reset () override {}

private:
    PluginModel& pluginModel;
    DawSyncedMidiFilePlayer dawSyncedMidiFilePlayer;
    ChordProgressionModel chordProgressionModel;
    ScaleModel scaleModel;
    int pageIndex = 0;
    const juce::Array<juce::MidiMessage> noMessages;

    JUCE_DECLARE_NON_COPYABLE (GeneratorModel)
};
