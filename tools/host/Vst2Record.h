#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The raw VST2 record behind a hosted plug-in, as "vst2.KEY: VALUE" lines for --info;
    empty when the plug-in is not a VST2 module. */
juce::String describeVst2Record (juce::AudioPluginInstance& plugin);
