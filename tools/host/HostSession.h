#pragma once

#include "HostOptions.h"
#include "SentEventLog.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** Loads one plug-in and runs it through a scripted transport, block by block, the way a
    DAW's audio engine does; collects the MIDI and audio the plug-in produces.
    run() does it all offline. The window host drives the pieces itself: prepare() on the message
    thread, processNextBlock() on its audio thread at real-time pace, finish() on the message
    thread once the audio thread has ended. */
class HostSession
{
public:
    explicit HostSession (HostOptions options);

    /** Returns 0 on success; prints the reason to stderr otherwise. */
    int run();

    /** Reads the inputs, loads the plug-in, restores its state and prepares it to play. */
    bool prepare (juce::String& error);

    /** Reserves the room of everything the audio thread writes, so that it never allocates. */
    void reserveForRealTime();

    /** Processes the next block of the transport script; false once the run's length is reached. */
    bool processNextBlock();

    /** Releases the plug-in's resources and writes the outputs the options ask for. */
    bool finish (juce::String& error);

    juce::AudioPluginInstance& getPlugin() { return *plugin; }
    const HostOptions& getOptions() const noexcept { return options; }

    /** The number of samples processed so far; any thread. */
    juce::int64 getPosition() const noexcept { return position.load(); }

private:
    class ScriptedPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::String& error);
    bool loadMidiInput (juce::String& error);
    bool loadAudioInput (juce::String& error);
    bool restoreState (juce::String& error);
    void printInfo();
    bool writeOutputs (juce::String& error);

    HostOptions options;
    std::vector<InputEvent> midiInput;
    SentEventLog sentEvents;
    juce::AudioBuffer<float> inputAudio;
    juce::AudioBuffer<float> recordedAudio;
    std::unique_ptr<juce::TemporaryFile> loopFromNotes;
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    // The transport, as the audio thread moves it on.
    ScriptedPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::int64 totalSamples = 0;
    std::atomic<juce::int64> position{ 0 };
    double ppq = 0.0;
    double bpm = 120.0;
    bool playing = false;
    size_t nextTransport = 0;
    size_t nextInput = 0;
};
