#pragma once

#include "support/TestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <initializer_list>
#include <vector>

/** MIDI files for the converter's tests: tracks of notes, controller events and metres. */
namespace converterfiles
{
/** A time-signature meta event written as its raw bytes (the denominator as a power of two). */
inline juce::MidiMessage metre (int numerator, int denominatorPower)
{
    const juce::uint8 bytes[] = { 0xff, 0x58, 0x04, (juce::uint8)numerator, (juce::uint8)denominatorPower, 24, 8 };
    return juce::MidiMessage (bytes, (int)sizeof (bytes), 0.0);
}

/** A track of notes; times in the file's own ticks. */
inline juce::MidiMessageSequence notes (const std::vector<TestNote>& list)
{
    juce::MidiMessageSequence track;
    for (const auto& n : list)
    {
        track.addEvent (juce::MidiMessage::noteOn (n.channel, n.note, (juce::uint8)n.velocity), n.start);
        track.addEvent (juce::MidiMessage::noteOff (n.channel, n.note), n.end);
    }
    return track;
}

inline juce::MidiMessageSequence sustain (std::initializer_list<std::pair<int, int>> tickAndValue)
{
    juce::MidiMessageSequence track;
    for (const auto& [tick, value] : tickAndValue)
        track.addEvent (juce::MidiMessage::controllerEvent (1, 64, value), tick);
    return track;
}

inline juce::MidiMessageSequence merged (std::initializer_list<juce::MidiMessageSequence> parts)
{
    juce::MidiMessageSequence track;
    for (const auto& part : parts)
        track.addSequence (part, 0.0);
    track.sort();
    return track;
}

inline juce::MemoryBlock bytesOf (std::initializer_list<juce::MidiMessageSequence> tracks, int ticksPerQuarter = 96)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    for (const auto& track : tracks)
        file.addTrack (track);
    juce::MemoryOutputStream out;
    file.writeTo (out);
    return out.getMemoryBlock();
}

inline juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto file = TestHome::folder().getChildFile ("converter").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

/** One bar of 4/4: four quarter notes C, E, G, C at velocity 100. */
inline juce::MemoryBlock fourQuarterNotes()
{
    return bytesOf ({ notes ({ { 60, 0, 96 }, { 64, 96, 192 }, { 67, 192, 288 }, { 72, 288, 384 } }) });
}
} // namespace converterfiles
