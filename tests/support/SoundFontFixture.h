#pragma once

#include <juce_core/juce_core.h>

/** Writes a minimal SoundFont 2 file: one preset (bank 0, program 0) whose instrument plays a
    looped 440 Hz sine sample over the whole keyboard, with an instant attack. The sample
    sounds at its own pitch for rootKey (69 plays 440 Hz; 57 makes note 69 play 880 Hz).
    Returns false when the file cannot be written. */
bool writeSineSoundFont (const juce::File& target, int rootKey = 69);
