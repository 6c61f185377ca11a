/*
 * Plays the first track of a copied MIDI file as a loop, one tick per renderNextBlock call, and
 * reports state changes to a single change listener. setMidiFile derives the loop length, play and
 * stop set the state, and each render tick turns a just-set negative state positive and flushes
 * held notes before playing that tick's events. Held notes are tracked so that a restart or loop
 * wrap can send their note-offs on channel 1.
 */
#include "generation/GeneratorMidiPlayer.h"

#include "generation/GeneratorModel.h"

GeneratorMidiPlayer::GeneratorMidiPlayer (GeneratorModel& owner)
    : generatorModel (owner)
{
}

GeneratorMidiPlayer::~GeneratorMidiPlayer() = default;

void GeneratorMidiPlayer::notify()
{
    // Nothing is reported without a listener, or while the owning generator model has
    // notifications switched off.
    if (changeListener != nullptr && generatorModel.notifyListeners.load())
        changeListener->changeListenerCallback (this);
}

void GeneratorMidiPlayer::reset()
{
    position = 0;
    loopLength = 0;
    state = -2;
    notify();
}

void GeneratorMidiPlayer::setMidiFile (const juce::MidiFile& file, int lengthHint)
{
    position = 0;
    loopLength = 0;
    state = -2;
    notify();

    midiFile = file;
    events.clear();
    if (file.getNumTracks() > 0)
    {
        events = *file.getTrack (0);
        // The last tick that holds an event, never below 0.
        const int last = juce::jmax (0, (int)events.getEndTime() - 1);
        if (lengthHint < 1)
        {
            // Whole bars of 384 ticks; a whole number of bars gains one more.
            loopLength = (last / 384 + 1) * 384;
        }
        else
        {
            // The hint is rounded up to whole beats of 96 ticks. With a hint of 100 the step is
            // 192, and for last = 500 the loop grows 192, 384, 576. The 1 << 24 cap bounds the
            // loop on very long files.
            const int beats = ((lengthHint + 95) / 96) * 96;
            loopLength = beats;
            while (loopLength < last && loopLength < (1 << 24))
                loopLength += beats;
        }
    }
    notify();
}

void GeneratorMidiPlayer::play (juce::ChangeListener* listener)
{
    if (listener != nullptr)
    {
        // A new listener gets a stopped player first. With a null listener the current listener
        // and position are kept.
        stop();
        changeListener = listener;
    }
    state = -1;
    notify();
}

void GeneratorMidiPlayer::stop()
{
    position = 0;
    state = -2;
    notify();
    heldNotes.clear();
}

void GeneratorMidiPlayer::setChangeListener (juce::ChangeListener* listener)
{
    stop();
    changeListener = listener;
}

juce::Array<juce::MidiMessage> GeneratorMidiPlayer::renderNextBlock()
{
    juce::Array<juce::MidiMessage> messages;
    bool restart = false;
    // A negative state is a request: -1 becomes 1 (play) and -2 becomes 2, which plays nothing. In
    // both cases held notes are released first.
    if (state < 0)
    {
        state = -state;
        restart = true;
    }
    if (state == 1 && position >= loopLength)
    {
        position = 0;
        restart = true;
    }
    if (restart)
    {
        for (auto note : heldNotes)
            messages.add (juce::MidiMessage::noteOff (1, note));
        heldNotes.clear();
    }
    if (state != 1)
        return messages;

    for (const auto* holder : events)
    {
        const auto& m = holder->message;
        // Only events whose integer timestamp is this tick are sent, and channel 10 is skipped.
        if ((int)m.getTimeStamp() != position || m.getChannel() == 10)
            continue;
        // Note-ons with velocity 0 fail this test and are handled as note-offs below. A note-off
        // whose note is not held, for example after a wrap cleared it, is dropped.
        if (m.isNoteOn (false))
        {
            messages.add (juce::MidiMessage::noteOn (1, m.getNoteNumber(), (juce::uint8)juce::jmin (127, (int)m.getVelocity())));
            heldNotes.add (m.getNoteNumber());
        }
        else if (m.isNoteOff (true) && heldNotes.contains (m.getNoteNumber()))
        {
            messages.add (juce::MidiMessage::noteOff (1, m.getNoteNumber()));
            heldNotes.removeFirstMatchingValue (m.getNoteNumber());
        }
    }
    ++position;
    return messages;
}
