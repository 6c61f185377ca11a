/*
 * Draws a patch tile's MIDI drag area and turns a mouse press into a file drag of the patch's
 * part. Each action message from the patch only triggers a repaint, and enablement chooses between
 * the notes picture and the grey "(calculating)" face. A press writes a fresh temporary file and
 * stores its path in the base class. It then starts an in-plug-in drag when the mouse is already
 * dragging, and passes the path to performExternalFileDrag.
 */
#include "ui/PatchModelMidiDragDropComponent.h"

#include "core/PluginModel.h"
#include "generation/PatchModel.h"

namespace
{
const juce::Colour outlineColour (0xFF1C1C1C);
const juce::Colour calculatingColour (0xFF313131);
} // namespace

PatchModelMidiDragDropComponent::PatchModelMidiDragDropComponent (PluginModel& model, PatchModel& patchToExport)
    : pluginModel (model),
      patch (patchToExport)
{
    // The lambda captures this; the constructor sets it to the framework's external file drag, and
    // any caller may replace it.
    performExternalFileDrag = [this] (const juce::StringArray& files, bool canMoveFiles)
    { return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, canMoveFiles, this); };
    // Removed again in the destructor, so no patch message reaches a destroyed component.
    patch.addActionListener (this);
    repaint();
    // Set here and again on every mouseEnter.
    setMouseCursor (draggingHand->get());
}

PatchModelMidiDragDropComponent::~PatchModelMidiDragDropComponent()
{
    patch.removeActionListener (this);
}

void PatchModelMidiDragDropComponent::actionListenerCallback (const juce::String&)
{
    repaint();
}

void PatchModelMidiDragDropComponent::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (draggingHand->get());
}

void PatchModelMidiDragDropComponent::mouseDown (const juce::MouseEvent& e)
{
    // Only an up-to-date part is offered; the tile disables this area otherwise, but the flag
    // may have been cleared since.
    if (! isEnabled() || ! patch.isGenerated())
        return;

    // The file of this very press, or nothing: an earlier file may hold an earlier part.
    const bool written = patch.exportMidiToTemporaryFile();
    setFilePath (written ? patch.getLastTemporaryFile() : juce::String());
    // The stored path is read back, so a failed write and an empty path both end here without a
    // drag.
    const auto path = getFilePath();
    if (path.isEmpty())
        return;

    // Inside the plug-in a drag needs a pressed mouse button to follow.
    if (e.source.isDragging())
        startDragging ("File export", this, juce::ScaledImage (juce::Image(), 1.0), false, nullptr, &e.source);
    // Runs after any internal drag, with moving the file not allowed.
    if (performExternalFileDrag != nullptr)
        performExternalFileDrag (juce::StringArray (path), false);
}

void PatchModelMidiDragDropComponent::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    if (isEnabled())
        paintEnabled (g, w, h);
    else
        paintCalculating (g, w, h);
}

void PatchModelMidiDragDropComponent::paintEnabled (juce::Graphics& g, float w, float h)
{
    auto& model = pluginModel;
    // Inset by half the 1.4-px stroke so that the outline stays inside; width and height clamp at
    // 0 for very small components.
    const juce::Rectangle<float> box (0.7f, 0.7f, juce::jmax (0.0f, w - 1.4f), juce::jmax (0.0f, h - 1.4f));

    // The gradient runs from below and left of the area to above its right end, so both ends of
    // the colour range fall partly outside it.
    g.setGradientFill (juce::ColourGradient (model.getColourVariable ("cMidiDragDropColour1"), -0.4f * w, 1.3f * h,
                                             model.getColourVariable ("cMidiDragDropColour2").withAlpha (1.0f), 1.1f * w, -5.0f,
                                             false));
    g.fillRoundedRectangle (box, 3.5f);

    // The raster, a 10-pixel grid fading from the bottom left to the top right.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8)20), 0.0f, h,
                                             juce::Colours::white.withAlpha ((juce::uint8)3), w, 0.0f, false));
    // One-pixel lines at 5, 15, 25 and so on, up to the width and height.
    for (int x = 5; x < w; x += 10)
        g.fillRect (juce::Rectangle<float> ((float)x, 0.0f, 1.0f, h));
    for (int y = 5; y < h; y += 10)
        g.fillRect (juce::Rectangle<float> (0.0f, (float)y, w, 1.0f));

    g.setColour (outlineColour);
    g.drawRoundedRectangle (box, 3.5f, 1.4f);

    // The picture is 10 px narrower and 30 px lower than the area, which leaves room for the word
    // at the top.
    const auto& picture = notesPicture.get (patch, (int)(w - 10.0f), (int)(h - 30.0f), juce::Colours::white.withAlpha (0.8f));
    if (picture.isValid())
    {
        const juce::Rectangle<int> area (0, 20, (int)w, (int)(h - 20.0f));
        // Centred in the area below the top 20 px. Example: a width of 200 and a picture 190 wide
        // put the picture at x = 5.
        g.drawImageAt (picture, area.getX() + (area.getWidth() - picture.getWidth()) / 2,
                       area.getY() + (area.getHeight() - picture.getHeight()) / 2);
    }

    g.setColour (juce::Colours::white);
    g.setFont (10.0f);
    // A 200-px box centred on the middle; the text is clipped to it when it does not fit.
    g.drawText ("MIDI", juce::Rectangle<float> (w / 2.0f - 100.0f, 5.0f, 200.0f, juce::jmax (0.0f, h - 5.0f)),
                juce::Justification::centredTop, true);
}

void PatchModelMidiDragDropComponent::paintCalculating (juce::Graphics& g, float w, float h)
{
    // Same inset box as the enabled face, filled grey with the same outline.
    const juce::Rectangle<float> box (0.7f, 0.7f, juce::jmax (0.0f, w - 1.4f), juce::jmax (0.0f, h - 1.4f));
    g.setColour (calculatingColour);
    g.fillRoundedRectangle (box, 3.5f);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (box, 3.5f, 1.4f);

    g.setColour (juce::Colours::white);
    g.setFont (12.0f);
    g.drawText ("(calculating)", juce::Rectangle<float> (w / 2.0f - 100.0f, 0.0f, 200.0f, h), juce::Justification::centred, true);
}
