#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The program lists a hosted VST3 module gives through its component's unit information, as
    "vst3.KEY: VALUE" lines for --info (a VST3 host's program menu shows them); empty when the
    plug-in is not a VST3 module or has no unit information. */
juce::String describeVst3Record (juce::AudioPluginInstance& plugin);
