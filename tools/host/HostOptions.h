#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** One change of the transport at an absolute sample position. */
struct TransportEvent
{
    enum class Kind
    {
        play,
        stop,
        jump,
        bpm
    };

    juce::int64 sample = 0;
    Kind kind = Kind::play;
    double value = 0.0;
};

/** A picture of the host's window taken at a moment of a --gui run. */
struct ScreenshotRequest
{
    double seconds = 0.0;
    juce::String file;
};

/** One MIDI message the host sends to the plug-in. */
struct InputEvent
{
    juce::int64 sample = 0;
    juce::MemoryBlock bytes;
};

struct HostOptions
{
    juce::String pluginPath;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double bpm = 120.0;
    double startPpq = 0.0;
    double seconds = 4.0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    std::vector<TransportEvent> transport; // sorted by sample
    bool noPlayHead = false;
    bool bypass = false;
    bool printInfo = false;
    juce::String stateXmlIn, stateXmlOut;
    juce::String stateIn, stateOut, midiIn, eventsOut, midiOut, audioIn, audioOut, snapshot;
    juce::String loopFile;
    juce::String loopNotes; // "NOTE:START:END[:CHANNEL],..." in ticks at 96 a quarter
    int loopHint = -1;
    std::optional<juce::String> soundName; // developer hook: the preview sound, as the generator sets it
    juce::String soundGain = "1";
    juce::String soundType;

    // --gui: the editor in a real window while the transport plays in real time
    bool gui = false;
    std::vector<ScreenshotRequest> screenshots; // sorted by time
    juce::String windowIdOut;
    int editorOpenCloseCycles = 0;
    bool editorProbe = false;         // an editor made and deleted unshown before the window opens
    double windowHiddenSeconds = 0.0; // how long the first window stays hidden, the editor in it
    juce::String embedLike;           // "gtk" or "qt": the keyboard focus kept as those toolkits' hosts keep it
    int focusDelayMs = 30;            // how long after a click (Qt: an activation) such a host moves the focus
    int wmFocusDelayMs = 10;          // how long after the window manager focused its window a GTK host moves it on
    bool hostInsists = false;         // such a host takes the focus back each time it goes into the plug-in's window
    juce::String hostKeysOut;         // the actions the host's own key bindings ran, one a line

    /** Parses the command line; on failure returns nothing and fills error. */
    static std::optional<HostOptions> parse (const juce::StringArray& args, juce::String& error);
    static juce::String usage();
};

/** "SAMPLE:play", "SAMPLE:stop", "SAMPLE:jump=PPQ" or "SAMPLE:bpm=BPM", joined by "," or ";". */
std::optional<std::vector<TransportEvent>> parseTransportScript (const juce::String& script, juce::String& error);
