#pragma once

#include "core/ClockTickSubscriber.h"
#include "core/DawSyncedMidiFilePlayer.h"

#include <juce_events/juce_events.h>

class PluginModel;

/** The generator model: holds the DAW-synced player and describes the instance's state
    as the "Generator" element. As a clock subscriber it sends nothing itself. */
class GeneratorModel : public juce::ActionBroadcaster,
                       public ClockTickSubscriber
{
public:
    explicit GeneratorModel (PluginModel& pluginModel);
    ~GeneratorModel() override;

    DawSyncedMidiFilePlayer& getDawSyncedMidiFilePlayer() noexcept { return dawSyncedMidiFilePlayer; }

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
