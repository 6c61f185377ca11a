#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    A plug-in's own state is the framework's binary XML. Hosts keep it wrapped: the framework's
    VST3 hosting as binary XML "VST3PluginState" whose "IComponent" text is the block in base64,
    its VST2 hosting as a bank ("CcnK", a 160-byte big-endian header, then the block). These
    convert between the plug-in's own XML and what the hosting object takes and gives.
*/

/** The state to hand to the hosting object, carrying the given element: the module's fresh state
    (from getStateInformation) with its own block replaced. Empty when the fresh state has a form
    that is not known. */
juce::MemoryBlock wrapPluginStateXml (const juce::MemoryBlock& freshState, const juce::XmlElement& pluginState);

/** The plug-in's own XML inside a state the hosting object gave; null when there is none. */
std::unique_ptr<juce::XmlElement> unwrapPluginStateXml (const juce::MemoryBlock& hostState);
