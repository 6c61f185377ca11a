#pragma once

#include "ui/DraggingHandCursor.h"
#include "ui/MidiDragDropComponent.h"

#include <functional>

class MidiFileRecorder;

/**
    The "MIDI" field of the sequencer header: shows the state of the instance's MIDI recorder and,
    once a take is finished, drags it out of the plug-in as a MIDI file (copy only). While a take
    is recorded it shows "[Recording]" over a strip of the notes sounding; a finished take shows
    a music icon beside "MIDI". Every press on a finished take writes it to a new temporary file.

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

    /** Starts the operating system's file drag (files, may the target move them); by default
        the framework's external drag from this component. */
    std::function<bool (const juce::StringArray& files, bool canMoveFiles)> performExternalFileDrag;

    bool showNotes = true;

    static constexpr juce::uint32 takeColour = 0xFFB44567;
    static constexpr juce::uint32 recordingColour = 0xFF313131;

private:
    MidiFileRecorder& recorder;
    bool bound = false;

    juce::SharedResourcePointer<DraggingHandCursor> draggingHand;

    JUCE_DECLARE_NON_COPYABLE (RecorderMidiDragDropComponent)
};
