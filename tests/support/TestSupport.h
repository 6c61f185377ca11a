#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

/** The temporary home folder of this test process (HOME points at it). */
struct TestHome
{
    static void installForProcess();
    static juce::File folder();
};

/** A MIDI file of one track at 96 ticks a quarter; each note is {note, start tick, end tick}. */
struct TestNote
{
    int note;
    int start;
    int end;
    int channel = 1;
    int velocity = 100;
};
juce::MidiFile makeMidiFile (const std::vector<TestNote>& notes);

/** Pumps the message loop until the condition holds or the time-out passes. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 2000);
