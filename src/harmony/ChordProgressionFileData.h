#pragma once

#include "harmony/ScaleModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

/**
    One section of a chord-progression text: tempo, metre, tick resolution, scale and the note
    events. Sections are written with writeChordProgressionText and read back leniently with
    readChordProgressionText; a whole text holds two sections, original and voiced, joined by "^".
*/
struct ChordProgressionFileData
{
    double bpm = 0.0;
    int numerator = 4;
    int denominator = 4;
    int ticksPerQuarter = 96;
    juce::MidiMessageSequence sequence;
    ScaleModel scale;
    /** False when the text named a scale number outside the scale table: the scale above is
        then the construction value, not what the text meant, and must not be applied. */
    bool scaleIsKnown = true;

    /** Limits of what the reader accepts from outside: longer texts are cut, further events and
        events beyond the last tick are dropped. */
    static constexpr int maxTextLength = 1 << 20;
    /** Files larger than this are not read. */
    static constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;
    static constexpr int maxEvents = 20000;
    static constexpr int maxTick = 96 * 4 * 4096;
    /** The tempos kept in a text; 0 stands for none. */
    static constexpr double minTempo = 1.0;
    static constexpr double maxTempo = 2000.0;
};

/** The section text: "bpm:…;mt:…;mb:…;tpq:…;sRoot:…;sScale:…;data:…;". */
juce::String writeChordProgressionText (const ChordProgressionFileData& data);

/** Resets the record and fills it from a section text; what cannot be used is skipped. Negative
    ticks are dropped and the root is taken modulo 12. */
void readChordProgressionText (ChordProgressionFileData& data, const juce::String& text);

/** The note events of a sequence (in time order) as pairs of positive length, on and off
    matched: a note-off that ends no sounding note is dropped, a note-off at the very tick of its
    note-on is passed over (the next one ends the note), a note-on of a sounding key ends that
    note first, and a note-on that nothing ends is dropped. Other events are dropped. What a
    progression text reads from outside goes through this before it becomes a progression. */
juce::MidiMessageSequence pairedNotes (const juce::MidiMessageSequence& sequence);

/** The text's ASCII characters, at most maxTextLength of them. Chord-progression texts are
    plain ASCII; anything else (including broken UTF-8 from a file or a host) is dropped before
    the text is split, so no later step decodes invalid sequences. */
juce::String cleanChordProgressionText (const juce::String& text);

/** The tempo in general decimal notation with at most six significant digits ("120", "128.5"). */
juce::String formatTempo (double bpm);
