#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Chord MIDI files shaped like the ones producers export from their hosts, made with the
    framework's writer: legato and overlapping chords, stabs, strums, drums beside the chords,
    running status, a chord far away, resolutions from 96 to 960 ticks a quarter. */
namespace ChordMidiFixtures
{
/** A chord as played: its notes, start and end in quarter notes, and how it is played. */
struct PlayedChord
{
    std::vector<int> notes;
    double start = 0.0, end = 0.0;
    double strumQuarters = 0.0; // the delay from one note to the next
    int channel = 1;
};

/** One fixture: its name, its bytes and the original the import should make of it. */
struct Fixture
{
    juce::String name;
    juce::MemoryBlock bytes;
    juce::StringArray original; // spans at 96 ticks a quarter, as describeChords writes them
    bool cut = false;           // notes beyond the longest progression are left out
};

inline const std::vector<int> am{ 57, 60, 64 }, f{ 53, 57, 60 }, c{ 55, 60, 64 }, g{ 55, 59, 62 };

/** Four chords, a bar of four quarters each, starting at the bar. */
inline std::vector<PlayedChord> fourBars (const std::vector<std::vector<int>>& chords, double overlapQuarters = 0.0,
                                          double length = 4.0, int bar = 0)
{
    std::vector<PlayedChord> result;
    for (size_t i = 0; i < chords.size(); ++i)
    {
        const double start = length * ((double)bar + (double)i);
        result.push_back ({ chords[i], start, start + length + overlapQuarters });
    }
    return result;
}

/** Each chord struck on every beat of its bar, a fifth of a quarter long. */
inline std::vector<PlayedChord> stabs (const std::vector<std::vector<int>>& chords)
{
    std::vector<PlayedChord> result;
    for (size_t i = 0; i < chords.size(); ++i)
        for (int beat = 0; beat < 4; ++beat)
        {
            const double start = 4.0 * (double)i + beat;
            result.push_back ({ chords[i], start, start + 0.2 });
        }
    return result;
}

/** Kick and closed hi-hat on every eighth note for the bars, on channel 10. */
inline std::vector<PlayedChord> drums (int bars)
{
    std::vector<PlayedChord> result;
    for (int i = 0; i < bars * 8; ++i)
        result.push_back ({ { i % 2 == 0 ? 36 : 42 }, i * 0.5, i * 0.5 + 0.25, 0.0, 10 });
    return result;
}

/** The chords as a track; note-offs as note-ons of velocity 0 when asked (running status then
    carries every event after the first). */
inline juce::MidiMessageSequence track (const std::vector<PlayedChord>& chords, int ticksPerQuarter,
                                        bool zeroVelocityOffs = false)
{
    juce::MidiMessageSequence result;
    for (const auto& chord : chords)
        for (size_t i = 0; i < chord.notes.size(); ++i)
        {
            const auto start = std::round ((chord.start + chord.strumQuarters * (double)i) * ticksPerQuarter);
            const auto end = std::round (chord.end * ticksPerQuarter);
            const int note = chord.notes[i];
            result.addEvent (juce::MidiMessage::noteOn (chord.channel, note, (juce::uint8)90), start);
            result.addEvent (zeroVelocityOffs ? juce::MidiMessage::noteOn (chord.channel, note, (juce::uint8)0)
                                              : juce::MidiMessage::noteOff (chord.channel, note),
                             end);
        }
    result.sort();
    return result;
}

inline juce::MidiMessageSequence metaTrack (int numerator, int denominator)
{
    juce::MidiMessageSequence result;
    result.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    result.addEvent (juce::MidiMessage::timeSignatureMetaEvent (numerator, denominator), 0);
    return result;
}

/** A standard MIDI file of the tracks (type 0 takes the first track only). */
inline juce::MemoryBlock fileOf (int ticksPerQuarter, const std::vector<juce::MidiMessageSequence>& tracks, int type = 1)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    for (const auto& t : tracks)
        midi.addTrack (t);
    juce::MemoryOutputStream out;
    midi.writeTo (out, type);
    return out.getMemoryBlock();
}

/** A tempo and metre track and a note far away in time: the file that once took seconds. */
inline juce::MemoryBlock farAwayNote()
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 96);
    notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)90), 96 * 4 * 3000);
    notes.addEvent (juce::MidiMessage::noteOff (1, 64), 96 * 4 * 3000 + 96);
    return fileOf (96, { metaTrack (4, 4), notes });
}

/** The original the import makes of the pedal fixture below: the held bass sounds in every chord. */
inline juce::StringArray pedalOriginal()
{
    return { "0-384: 36 45 48 52", "384-768: 36 47 50 55", "768-1152: 36 48 52 55", "1152-1536: 36 47 50 53" };
}

inline std::vector<Fixture> all()
{
    const juce::StringArray triads{ "0-384: 57 60 64", "384-768: 53 57 60", "768-1152: 55 60 64", "1152-1536: 55 59 62" };
    const std::vector<int> fmaj7{ 53, 57, 60, 64 }, cefg{ 60, 64, 65, 67 }, cmaj9{ 60, 64, 67, 71, 74 };
    const auto up = [] (std::vector<int> notes)
    {
        for (auto& n : notes)
            n += 12;
        return notes;
    };

    auto strummed = fourBars ({ am, f, c, g });
    for (auto& chord : strummed)
        chord.strumQuarters = 1.0 / 16;

    auto typeZero = track (fourBars ({ am, f, c, g }), 480);
    typeZero.addSequence (track (drums (4), 480), 0);
    typeZero.sort();

    auto farChords = fourBars ({ am, f, c, g });
    farChords.push_back ({ c, 4.0 * 1999, 4.0 * 2000 });
    auto distantChords = fourBars ({ am, f, c, g });
    distantChords.push_back ({ c, 4.0 * 199, 4.0 * 200 });

    std::vector<Fixture> fixtures{
        { "legato-4-4",
          fileOf (480, { metaTrack (4, 4), track (fourBars ({ am, fmaj7, cefg, cmaj9 }, 0.5), 480) }),
          { "0-384: 57 60 64", "384-768: 53 57 60 64", "768-1152: 60 64 65 67", "1152-1536: 60 64 67 71 74" } },
        { "legato-3-4-octave-up",
          fileOf (480, { metaTrack (3, 4), track (fourBars ({ up (am), up (fmaj7), up (cefg), up (cmaj9) }, 0.5, 3.0), 480) }),
          { "0-288: 69 72 76", "288-576: 65 69 72 76", "576-864: 72 76 77 79", "864-1152: 72 76 79 83 86" } },
        { "slight-overlaps", fileOf (480, { track (fourBars ({ am, f, c, g }, 5.0 / 480), 480) }), triads },
        { "stabs", fileOf (480, { track (stabs ({ am, f, c, g }), 480) }), triads },
        { "drum-track-first", fileOf (480, { track (drums (4), 480), track (fourBars ({ am, f, c, g }), 480) }), triads },
        { "drums-in-type-0", fileOf (480, { typeZero }, 0), triads },
        { "strummed", fileOf (480, { track (strummed, 480) }), triads },
        { "running-status", fileOf (480, { track (fourBars ({ am, f, c, g }), 480, true) }, 0), triads },
        { "far-away-chord", fileOf (480, { track (farChords, 480) }), triads, true },
        { "distant-chord-within-limit",
          fileOf (480, { track (distantChords, 480) }),
          { "0-384: 57 60 64", "384-768: 53 57 60", "768-1152: 55 60 64", "1152-76416: 55 59 62", "76416-76800: 55 60 64" } },
        { "far-away-note", farAwayNote(), { "0-384: 60" }, true },
    };
    // A strum whose top note is struck once more on the third beat, and released once: the note
    // that follows its own release belongs to the next chord of that key, not to the one before.
    auto restruck = track (strummed, 480);
    restruck.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)80), 2 * 480);
    restruck.sort();
    fixtures.push_back ({ "restruck-strum", fileOf (480, { restruck }), triads });

    // Chords over a C pedal held through all four bars, as a pedal file brings them: the upper
    // notes of its A minor, G and B diminished lie below the C of the upper register.
    const std::vector<int> amLow{ 45, 48, 52 }, gLow{ 47, 50, 55 }, cLow{ 48, 52, 55 }, bDimLow{ 47, 50, 53 };
    auto pedal = fourBars ({ amLow, gLow, cLow, bDimLow });
    pedal.push_back ({ { 36 }, 0.0, 16.0 });
    fixtures.push_back ({ "pedal-bass", fileOf (480, { track (pedal, 480) }), pedalOriginal() });

    for (int ticksPerQuarter : { 96, 120, 192, 384, 960 })
        fixtures.push_back ({ "block-chords-" + juce::String (ticksPerQuarter),
                              fileOf (ticksPerQuarter, { track (fourBars ({ am, f, c, g }), ticksPerQuarter) }), triads });
    return fixtures;
}
} // namespace ChordMidiFixtures
