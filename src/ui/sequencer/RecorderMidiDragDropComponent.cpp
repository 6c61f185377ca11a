/*
 * Shows the state of the instance's MIDI recorder and lets a finished take be dragged out as a
 * file. The constructor sets the default external drag and the cursor. bind registers the listener
 * once and syncs at once. Recorder messages then either repaint or clear the stored file path. A
 * press on a finished take exports it to a new temporary file and starts the drag. paint draws the
 * background, the live note strip, the border and the label from the recorder's state each time.
 */
#include "ui/sequencer/RecorderMidiDragDropComponent.h"

#include "ui/ComponentImages.h"

#include "base/EmbeddedResources.h"
#include "core/MidiFileRecorder.h"

RecorderMidiDragDropComponent::RecorderMidiDragDropComponent (MidiFileRecorder& r)
    : recorder (r)
{
    // The lambda captures this and can be replaced by assigning another function to
    // performExternalFileDrag.
    performExternalFileDrag = [this] (const juce::StringArray& files, bool canMoveFiles)
    { return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, canMoveFiles, this); };
    setMouseCursor (draggingHand->get());
}

RecorderMidiDragDropComponent::~RecorderMidiDragDropComponent()
{
    // The listener is removed only if bind added it, so an unbound component never touches the
    // recorder's listener list.
    if (bound)
        recorder.removeActionListener (this);
}

void RecorderMidiDragDropComponent::bind()
{
    // A second call returns here, so the listener is registered and the first sync runs only once.
    if (bound)
        return;
    bound = true;
    recorder.addActionListener (this);
    updateFromRecorder();
}

void RecorderMidiDragDropComponent::updateFromRecorder()
{
    // A finished take only needs a redraw; any other state clears the file path, so a file from an
    // earlier take is not dragged.
    if (recorder.isFinalised())
        repaint();
    else
        setFilePath ({});
}

void RecorderMidiDragDropComponent::actionListenerCallback (const juce::String& message)
{
    // "noteChange" only affects the note strip, so it just repaints; any other non-empty message
    // re-reads the recorder, and an empty one is ignored.
    if (message == "noteChange")
    {
        if (showNotes)
            repaint();
        return;
    }
    if (message.isNotEmpty())
        updateFromRecorder();
}

void RecorderMidiDragDropComponent::mouseDown (const juce::MouseEvent& event)
{
    // A file dragged out before may have been moved or changed by whoever took it: each press
    // writes the take anew.
    if (recorder.isFinalised())
        setFilePath (recorder.exportToNewTemporaryFile() ? recorder.getExportPath() : juce::String());
    // The path stays empty when the take is not finished or the export failed, and then nothing is
    // dragged.
    const auto path = getFilePath();
    if (path.isEmpty())
        return;
    // Inside the plug-in a drag needs a pressed mouse button to follow.
    if (event.source.isDragging())
        startDragging ("File export", this, juce::ScaledImage (juce::Image(), 1.0), false, nullptr, &event.source);
    // The external file drag is started even after an internal drag has begun.
    if (performExternalFileDrag != nullptr)
        performExternalFileDrag (juce::StringArray (path), false);
}

void RecorderMidiDragDropComponent::paint (juce::Graphics& g)
{
    // An unbound component is not listening, so it paints nothing rather than a state it is never
    // told about.
    if (! bound)
        return;
    const bool finalised = recorder.isFinalised();
    // A finished take is never shown as recording, so exactly one of the two states below is
    // drawn, or none.
    const bool recording = recorder.isRecording() && ! finalised;
    if (! finalised && ! recording)
        return;

    const int w = getWidth(), h = getHeight();
    // The 0.7 inset on each side keeps the 1.4-wide border stroke inside the bounds.
    const juce::Rectangle<float> area (0.7f, 0.7f, juce::jmax (0.0f, (float)w - 1.4f), juce::jmax (0.0f, (float)h - 1.4f));
    g.setColour (juce::Colour (finalised ? takeColour : recordingColour));
    g.fillRoundedRectangle (area, 3.5f);

    if (recording && showNotes)
    {
        // One column per note number, left to right from note 0.
        g.setColour (juce::Colour (takeColour));
        // The column width is w/128 but at least 2: w=256 gives 2, and w=100 gives 0, raised to 2,
        // so note 64 is drawn at x=64*100/128=50.
        const int column = juce::jmax (w / 128, 2);
        const float barHeight = (float)h * 0.9f;
        // The bars take 90% of the height and are centred: h=20 gives barHeight 18 and top 1.
        const float top = ((float)h - barHeight) * 0.5f;
        for (int note = 0; note < 128; ++note)
            if (recorder.getSoundingCount (note) > 0)
                g.fillRect (note * w / 128, (int)top, column, (int)barHeight);
    }

    g.setColour (juce::Colour (0xFF1C1C1C));
    g.drawRoundedRectangle (area, 3.5f, 1.4f);

    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    if (recording)
    {
        g.drawText ("[Recording]", getLocalBounds(), juce::Justification::centred, false);
        return;
    }
    // A 46-pixel box is centred: "MIDI" is right-aligned in it, and the icon is fitted into its
    // leftmost 11 pixels, only ever scaled down.
    const int left = (w - 46) / 2;
    g.drawText ("MIDI", left, 0, 46, h, juce::Justification::centredRight, false);
    if (const auto icon = componentImage (*this, "music_1x_png"); icon.isValid())
        g.drawImageWithin (icon, left, 0, 11, h, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}
