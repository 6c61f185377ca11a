#pragma once

#include <juce_core/juce_core.h>

/** The script of the edit page's "Chords" patch: "simple: " and the built-in page that plays every
    chord of the progression as it is voiced, for its whole length (the embedded resource
    "chordsPageCorvalis_txt", generated from resources/patches/builtin/chords.page). */
juce::String builtInChordsPatchScript();
