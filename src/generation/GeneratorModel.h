#pragma once

#include "core/ClockTickSubscriber.h"
#include "core/DawSyncedMidiFilePlayer.h"

#include <juce_events/juce_events.h>

class PluginModel;

/** A sequence for the DAW-synced player with the preview sound it is heard through. */
struct MidiFileForDawPlay
{
    int lengthHint = -1;
    juce::String soundName;
    juce::MidiFile midiFile;
};

/** The generator model: holds the DAW-synced player and describes the instance's state
    as the "Generator" element. As a clock subscriber it sends nothing itself. */
class GeneratorModel : public juce::ActionBroadcaster,
                       public ClockTickSubscriber
{
public:
    explicit GeneratorModel (PluginModel& pluginModel);
    ~GeneratorModel() override;

    DawSyncedMidiFilePlayer& getDawSyncedMidiFilePlayer() noexcept { return dawSyncedMidiFilePlayer; }

    /** Sets the preview sound by name, hands the file to the DAW-synced player, sets the
        preview high-pass (2 Hz for sounds whose name holds "wkq_", else 71 Hz, Q 0.42) and
        the sound's gain, then sends "gmSetMidiFileForDawPlay" while notifying. Message or
        generation thread. */
    void setMidiFileForDawPlay (const MidiFileForDawPlay& file, float gain);

    bool notify = true;

    /** A new "Generator" element describing the instance; the caller owns it. */
    std::unique_ptr<juce::XmlElement> createStateXml() const;

    /** Restores the instance from an element written by createStateXml. */
    void setStateFromXml (const juce::XmlElement& xml);

    const juce::Array<juce::MidiMessage>& onClockTick (juce::int64, juce::int64, bool, juce::MidiBuffer&, double, int) override;
    void reset() override {}

private:
    PluginModel& pluginModel;
    DawSyncedMidiFilePlayer dawSyncedMidiFilePlayer;
    const juce::Array<juce::MidiMessage> noMessages;

    JUCE_DECLARE_NON_COPYABLE (GeneratorModel)
};
