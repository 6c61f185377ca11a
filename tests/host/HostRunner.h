#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>

#include <string>
#include <vector>

/** The sample rate and block size the host tests run the plug-in at, unless a test says otherwise. */
constexpr double hostSampleRate = 48000.0;
constexpr int hostBlockSize = 512;

/** One MIDI message the plug-in sent, at an absolute sample position. */
struct SentEvent
{
    juce::int64 sample;
    std::vector<int> bytes;

    bool isNoteOn() const { return bytes.size() == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] > 0; }
    bool isNoteOff() const
    {
        return bytes.size() == 3 && ((bytes[0] & 0xF0) == 0x80 || ((bytes[0] & 0xF0) == 0x90 && bytes[2] == 0));
    }
    int channel() const { return (bytes[0] & 0x0F) + 1; }
    int note() const { return bytes[1]; }
};

/** The first sample at which the plug-in clock's tick formula reaches `tick`, for a host that
    starts playing at sample 0 from startPpq and advances its position block by block. */
inline juce::int64 sampleOfHostTick (int tick, double sampleRate, int blockSize, double bpm, double startPpq = 0.0,
                                     double tickOrigin = 0.0, juce::int64 from = 0)
{
    const double quartersPerSample = 1.0 / (sampleRate * 60.0 / bpm);
    const double oneTick = 1.0 / 96.0;
    double ppq = startPpq;
    for (juce::int64 pos = 0;; pos += blockSize)
    {
        for (int s = 0; s < blockSize; ++s)
            if (pos + s >= from && static_cast<int> ((s * quartersPerSample + ppq - tickOrigin) / oneTick) >= tick)
                return pos + s;
        ppq += blockSize * bpm / 60.0 / sampleRate;
    }
}

/** What the host's --window-id-out wrote: its X window and the editor's bounds in it, in pixels. */
struct HostWindowInfo
{
    unsigned long window = 0;
    juce::Rectangle<int> editor;
};

/** Runs tools/host on a built plug-in module in a scratch folder of its own. */
class HostRunner
{
public:
    /** The plug-in modules the tests run on. */
    static std::vector<std::string> pluginPaths();

    explicit HostRunner (const juce::String& pluginPath);
    ~HostRunner();

    /** A file in the scratch folder. */
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    /** Runs the host with these options plus --plugin and --events-out; returns its exit code. */
    int run (const juce::StringArray& options);

    /** The same in two steps, for tests that act on the host while it runs (its window):
        start() returns once the process runs; finish() waits for it, reads what it wrote and
        returns its exit code (-1 when it did not start, or did not end within the time-out).
        A framework assertion the host or the plug-in logged fails the running test. */
    bool start (const juce::StringArray& options);
    int finish (int timeoutMs = 120000);

    /** Runs the host's later runs through scripts/with-display, on a virtual display of their own
        (for --gui). Without Xvfb and a window manager the host runs with no display, and
        noDisplay() says so afterwards. */
    void useOwnDisplay() { ownDisplay = true; }

    /** Runs the host's later runs behind these words: a command that runs the rest, as unshare(1)
        does (Unshare gives them). None: the host runs as it is. */
    void runBehind (const juce::StringArray& words) { wrapper = words; }
    bool noDisplay() const { return processOutput.contains ("with-display: no Xvfb"); }

    /** An assertion the framework logs at this place ("juce_File.cpp:123") fails no test: one that
        a foreign plug-in, not this project's code, sets off. */
    void allowAssertion (const juce::String& place) { allowedAssertions.add (place); }

    /** A line of FluidSynth's own ("fluidsynth: ") in the host's output fails the running test, as
        ctest fails a test process that prints one: most often a SoundFont load that outlived the
        folder it read from. A run meant to meet a broken SoundFont says so with this file: the
        lines of FluidSynth's report on it (those up to one that names it) fail no test, and
        fluidSynthLines() gives them to check. */
    void allowFluidSynthReportOn (const juce::File& soundFont) { allowedFluidSynthFiles.add (soundFont.getFileName()); }

    /** The FluidSynth lines of the last run's output. */
    juce::StringArray fluidSynthLines() const;

    /** Writes the plug-in's own state (a "Generator" element) for the host's --state-xml. */
    bool writeGeneratorState (const juce::String& name, const juce::XmlElement& generator);

    /** The "Generator" element the host wrote with --state-xml-out; null when there is none. */
    std::unique_ptr<juce::XmlElement> readGeneratorState (const juce::String& name) const;

    /** The window the host wrote with --window-id-out; nothing while the file is not there. */
    std::optional<HostWindowInfo> readWindowInfo (const juce::String& name) const;

    const std::vector<SentEvent>& events() const { return sent; }
    std::vector<SentEvent> noteOns() const;
    const juce::String& output() const { return processOutput; }

private:
    juce::String plugin;
    juce::File folder;
    std::vector<SentEvent> sent;
    juce::String processOutput;
    juce::StringArray allowedAssertions;
    juce::StringArray allowedFluidSynthFiles;
    bool ownDisplay = false;
    juce::StringArray wrapper;
    std::unique_ptr<juce::ChildProcess> process;
};
