#include "ui/sequencer/RecorderMidiDragDropComponent.h"

#include "core/MidiFileRecorder.h"

RecorderMidiDragDropComponent::RecorderMidiDragDropComponent (MidiFileRecorder& r)
    : recorder (r)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

RecorderMidiDragDropComponent::~RecorderMidiDragDropComponent()
{
    if (bound)
        recorder.removeActionListener (this);
}

void RecorderMidiDragDropComponent::bind()
{
    if (bound)
        return;
    bound = true;
    recorder.addActionListener (this);
    updateFromRecorder();
}

void RecorderMidiDragDropComponent::updateFromRecorder()
{
    if (recorder.isFinalised())
        repaint();
    else
        setFilePath ({});
}

void RecorderMidiDragDropComponent::actionListenerCallback (const juce::String& message)
{
    if (message == "noteChange")
    {
        if (showNotes)
            repaint();
        return;
    }
    if (message.isNotEmpty())
        updateFromRecorder();
}

void RecorderMidiDragDropComponent::mouseDown (const juce::MouseEvent&)
{
    if (recorder.isFinalised() && recorder.exportToTemporaryFile())
        setFilePath (recorder.getExportPath());
    else if (! recorder.isFinalised())
        setFilePath ({});
    if (getFilePath().isEmpty())
        return;
    startDragging ("File export", this);
    performExternalDragDropOfFiles ({ getFilePath() }, false, this);
}

void RecorderMidiDragDropComponent::paint (juce::Graphics& g)
{
    if (! bound)
        return;
    const bool finalised = recorder.isFinalised();
    const bool recording = recorder.isRecording();
    if (! finalised && ! recording)
        return;
    const auto w = (float)getWidth(), h = (float)getHeight();
    const juce::Rectangle<float> area (0.7f, 0.7f, juce::jmax (0.0f, w - 1.4f), juce::jmax (0.0f, h - 1.4f));
    g.setColour (juce::Colour (finalised ? 0xFFB44567 : 0xFF313131));
    g.fillRoundedRectangle (area, 3.5f);
    g.setColour (juce::Colour (0xFF1C1C1C));
    g.drawRoundedRectangle (area, 3.5f, 1.4f);
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    if (! finalised)
        g.drawText ("[Recording]", getLocalBounds(), juce::Justification::centred, false);
    else
        g.drawText ("MIDI", (getWidth() - 46) / 2, 0, 46, getHeight(), juce::Justification::centredRight, false);
}
