#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

class GeneratorModel;

/**
    A free-running loop player for one MIDI file, independent of the host transport, meant to
    preview a patch from a play button. The generator model stops it before every setting change
    and page switch; nothing starts it, and the audio code never calls its renderer, so it sends
    neither MIDI nor sound.

    States: -2 stopped, -1 start requested, 1 playing (a negative state has just been set and
    becomes positive at the next tick). Listeners are called synchronously while the generator
    model notifies. Message thread.
*/
class GeneratorMidiPlayer : public juce::ChangeBroadcaster
{
public:
    explicit GeneratorMidiPlayer (GeneratorModel& generatorModel);
    ~GeneratorMidiPlayer() override;

    void reset();
    /** Copies the file and its first track; the loop length follows the hint (see the source). */
    void setMidiFile (const juce::MidiFile& file, int lengthHint);
    void play (juce::ChangeListener* listener);
    void stop();
    bool isPlaying() const noexcept { return state == 1 || state == -1; }
    void setChangeListener (juce::ChangeListener* listener);

    /** One tick: the messages to send (channel 1). */
    juce::Array<juce::MidiMessage> renderNextBlock();

    int getPosition() const noexcept { return position; }
    int getLoopLength() const noexcept { return loopLength; }
    int getState() const noexcept { return state; }
    int getNumHeldNotes() const noexcept { return heldNotes.size(); }

private:
    void notify();

    juce::ChangeListener* changeListener = nullptr;
    GeneratorModel& generatorModel;
    juce::MidiFile midiFile;
    juce::MidiMessageSequence events;
    juce::Array<int> heldNotes;
    int position = 0;
    int loopLength = 0;
    int state = -2;

    JUCE_DECLARE_NON_COPYABLE (GeneratorMidiPlayer)
};
