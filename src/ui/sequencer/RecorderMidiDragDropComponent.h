#pragma once

#include "ui/MidiDragDropComponent.h"

class MidiFileRecorder;

/**
    The "MIDI" field of the sequencer header: shows the state of the instance's MIDI recorder and,
    once a take is finished, drags it out of the plug-in as a MIDI file (copy only).

    It listens to the recorder only while bound (the main screen binds it when first shown): a
    render records notes on the generation thread, and a hidden field has nothing to show.
*/
class RecorderMidiDragDropComponent : public MidiDragDropComponent, public juce::ActionListener
{
public:
    explicit RecorderMidiDragDropComponent (MidiFileRecorder& recorder);
    ~RecorderMidiDragDropComponent() override;

    /** Starts listening to the recorder. */
    void bind();
    bool isBound() const noexcept { return bound; }

    void updateFromRecorder();
    void actionListenerCallback (const juce::String& message) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    bool showNotes = true;

private:
    MidiFileRecorder& recorder;
    bool bound = false;

    JUCE_DECLARE_NON_COPYABLE (RecorderMidiDragDropComponent)
};
