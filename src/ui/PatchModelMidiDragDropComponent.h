#pragma once

#include "ui/DraggingHandCursor.h"
#include "ui/MidiDragDropComponent.h"
#include "ui/MidiNotesPicture.h"

#include <functional>

class PatchModel;
class PluginModel;

/**
    The drag area of a patch tile: a picture of the patch's generated notes under the word
    "MIDI", or "(calculating)" while the tile keeps it disabled because the patch has no
    up-to-date part. Pressing the mouse on it writes the part to a new temporary file
    "midi-<hex>.mid" and starts a file drag with it, so that it can be dropped onto a track of
    the host (copy only).

    The picture is drawn once per part (MidiNotesPicture) from the patch's snapshot of its part.
*/
class PatchModelMidiDragDropComponent : public MidiDragDropComponent, public juce::ActionListener
{
public:
    /** The plug-in model gives the colours of the area. */
    PatchModelMidiDragDropComponent (PluginModel& pluginModel, PatchModel& patch);
    ~PatchModelMidiDragDropComponent() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void enablementChanged() override { repaint(); }
    void actionListenerCallback (const juce::String& message) override;

    /** Starts the operating system's file drag (files, may the target move them); by default
        the framework's external drag from this component. */
    std::function<bool (const juce::StringArray& files, bool canMoveFiles)> performExternalFileDrag;

    const MidiNotesPicture& getNotesPicture() const noexcept { return notesPicture; }

private:
    void paintEnabled (juce::Graphics& g, float w, float h);
    void paintCalculating (juce::Graphics& g, float w, float h);

    PluginModel& pluginModel;
    PatchModel& patch;
    MidiNotesPicture notesPicture;

    juce::SharedResourcePointer<DraggingHandCursor> draggingHand;

    JUCE_DECLARE_NON_COPYABLE (PatchModelMidiDragDropComponent)
};
