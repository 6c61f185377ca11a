#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The metre of a MIDI file: numerator and denominator of its first time-signature
    event (over all tracks, by time), 4/4 when it has none or when the event is unusable. */
void getTimeSignature (const juce::MidiFile& file, int& numerator, int& denominator);

/** True for a metre a progression can be in: a numerator of 1 to 32 over a denominator of 1, 2,
    4, 8, 16 or 32. */
bool isValidMetre (int numerator, int denominator) noexcept;
