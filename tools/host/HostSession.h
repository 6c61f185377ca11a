#pragma once

#include "HostOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

/** Loads one plug-in and runs it through a scripted transport, block by block, the way a
    DAW's audio engine does; collects the MIDI and audio the plug-in produces. */
class HostSession
{
public:
    explicit HostSession (HostOptions options);

    /** Returns 0 on success; prints the reason to stderr otherwise. */
    int run();

private:
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::String& error);
    bool loadMidiInput (juce::String& error);
    bool loadAudioInput (juce::String& error);
    bool writeOutputs (juce::AudioPluginInstance& plugin, juce::String& error);

    HostOptions options;
    std::vector<InputEvent> midiInput;
    std::vector<std::pair<juce::int64, juce::MemoryBlock>> sentEvents;
    juce::AudioBuffer<float> inputAudio;
    juce::AudioBuffer<float> recordedAudio;
    std::unique_ptr<juce::TemporaryFile> loopFromNotes;
};
