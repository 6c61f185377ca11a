#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/**
    What the MIDI-to-pattern converter takes from a standard MIDI file: the paired notes and the
    controller and pitch-bend events of the first track that holds a note, in ticks at 96 a quarter
    note, with the file's metre, its length in whole bars and the pitch range to show.

    Outside files are read defensively: files above maxFileBytes, more than maxNotes notes or
    maxControllerEvents controller events are refused with a message; events from maxTick on are
    left out (a note that runs past it ends there); a metre whose bar has no length is read as 4/4.
*/
struct MidiConverterFileData
{
    static constexpr juce::int64 maxFileBytes = 4 * 1024 * 1024;
    static constexpr int maxNotes = 20000;
    static constexpr int maxControllerEvents = 100000;
    /** 4096 bars of 4/4. */
    static constexpr int maxTick = 96 * 4 * 4096;

    struct Note
    {
        int noteNumber;
        int velocity;
        int startTick;
        int endTick;
    };

    struct ControllerEvent
    {
        int controller; // 64 sustain pedal, 200 pitch bend
        int value;
        int tick;
    };

    /** Empty when the file was read; otherwise the reason, and nothing else is filled in. */
    juce::String error;
    std::vector<Note> notes;
    std::vector<ControllerEvent> controllerEvents;
    /** Controller numbers in order of their first event, each once. */
    juce::Array<int> usedControllers;
    int maxVelocity = 0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    int barLengthInTicks = 384;
    int numberOfBars = 1;
    int lengthInTicks = 384;
    int lowestNote = 36;
    int highestNote = 60;

    /** The bytes of a MIDI file. */
    static MidiConverterFileData read (const juce::MemoryBlock& bytes);
    /** A MIDI file on disk; a missing file or a folder gives "File not available: " + its path. */
    static MidiConverterFileData readFile (const juce::File& file);

    /** The ticks of a bar of the metre at 96 a quarter note (384 for 4/4, 288 for 3/4 and 6/8);
        0 when the metre gives no whole tick. */
    static int barLength (int numerator, int denominator);

    static const char* const unreadableText;
    static const char* const timeFormatText;
    static const char* const noTracksText;
    static const char* const noNotesText;
    static const char* const tooLargeText;
    static const char* const tooManyNotesText;
    static const char* const tooManyControllersText;
};
