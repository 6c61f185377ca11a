// Feeds arbitrary bytes to setStateInformation: whatever it is given, the instance either
// takes a well-formed state or keeps its own, and saves byte-identically either way.
#include "core/OmnivexAudioProcessor.h"
#include "support/TestSupport.h"

#include <cstdlib>

namespace
{
struct Instance
{
    Instance()
    {
        TestHome::installForProcess();
        juce::MessageManager::getInstance();
        processor = std::make_unique<OmnivexAudioProcessor>();
        processor->getStateInformation (initialState);
    }

    std::unique_ptr<OmnivexAudioProcessor> processor;
    juce::MemoryBlock initialState;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Instance instance;

    instance.processor->setStateInformation (data, static_cast<int> (size));

    juce::MemoryBlock after;
    instance.processor->getStateInformation (after);
    if (after != instance.initialState)
    {
        // A state was taken: it must restore to itself exactly.
        auto restored = std::make_unique<OmnivexAudioProcessor>();
        restored->setStateInformation (after.getData(), static_cast<int> (after.getSize()));
        juce::MemoryBlock again;
        restored->getStateInformation (again);
        if (again != after)
            std::abort();
        instance.processor->setStateInformation (instance.initialState.getData(),
                                                 static_cast<int> (instance.initialState.getSize()));
    }
    return 0;
}
