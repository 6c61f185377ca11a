#pragma once

#include <juce_core/juce_core.h>

/** Writes a minimal SoundFont 2 file: one preset (bank 0, program 0) whose instrument plays a
    looped sine sample recorded at 440 Hz (root key 69) over the whole keyboard, with an
    instant attack. Returns false when the file cannot be written. */
bool writeSineSoundFont (const juce::File& target, const juce::String& presetName = "Sine");
