#pragma once

#include <juce_core/juce_core.h>

#include <fluidsynth.h>

#include <mutex>
#include <vector>

/** What FluidSynth logs at warning level and above while it lives, kept instead of printed: for
    the tests whose SoundFont is meant to fail, where FluidSynth's own report is part of what
    they check. Lives on the test's thread, around every load it means to hear about (a
    background load included: the test waits for it while the capture lives). */
class FluidLogCapture
{
public:
    FluidLogCapture()
    {
        for (const int level : capturedLevels)
            previous.push_back (fluid_set_log_function (level, &FluidLogCapture::receive, this));
    }
    ~FluidLogCapture()
    {
        for (size_t i = 0; i < capturedLevels.size(); ++i)
            fluid_set_log_function (capturedLevels[i], previous[i], nullptr);
    }

    juce::StringArray lines()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return captured;
    }

    /** Whether a line logged so far names the file (by its name alone). */
    bool named (const juce::File& file) { return lines().joinIntoString ("\n").contains (file.getFileName()); }

private:
    static void receive (int level, const char* message, void* self)
    {
        auto& capture = *static_cast<FluidLogCapture*> (self);
        const std::lock_guard<std::mutex> guard (capture.lock);
        capture.captured.add (juce::String (level) + ": " + juce::String::fromUTF8 (message));
    }

    const std::vector<int> capturedLevels{ FLUID_PANIC, FLUID_ERR, FLUID_WARN };
    std::vector<fluid_log_function_t> previous;
    std::mutex lock;
    juce::StringArray captured;
};
