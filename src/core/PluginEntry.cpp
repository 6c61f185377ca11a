/*
 * Supplies JUCE's plug-in entry point, building one new processor per call.
 */
#include "core/OmnivexAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The JUCE wrapper takes ownership of the returned processor.
    return new OmnivexAudioProcessor();
}
