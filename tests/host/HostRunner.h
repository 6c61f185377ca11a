#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#include <string>
#include <vector>

/** One MIDI message the plug-in sent, at an absolute sample position. */
struct SentEvent
{
    juce::int64 sample;
    std::vector<int> bytes;

    bool isNoteOn() const { return bytes.size() == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] > 0; }
    bool isNoteOff() const { return bytes.size() == 3 && ((bytes[0] & 0xF0) == 0x80 || ((bytes[0] & 0xF0) == 0x90 && bytes[2] == 0)); }
    int channel() const { return (bytes[0] & 0x0F) + 1; }
    int note() const { return bytes[1]; }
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

    /** Writes a state file for the module as its host keeps it, carrying this "Generator" element:
        the framework's binary XML inside the VST3 wrapper's "IComponent" text, or a VST2 bank
        whose chunk is the element. Returns false when the module's own fresh state cannot be read. */
    bool writeGeneratorState (const juce::String& name, const juce::XmlElement& generator);

    /** The "Generator" element of a state file the host wrote; null when there is none. */
    std::unique_ptr<juce::XmlElement> readGeneratorState (const juce::String& name) const;

    const std::vector<SentEvent>& events() const { return sent; }
    std::vector<SentEvent> noteOns() const;
    const juce::String& output() const { return processOutput; }

private:
    juce::String plugin;
    juce::File folder;
    std::vector<SentEvent> sent;
    juce::String processOutput;
};
