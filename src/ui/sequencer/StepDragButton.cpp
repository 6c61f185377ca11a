/*
 * Step buttons act as both drag sources and drop targets. A drag carries the button's description,
 * and only a button with the same description accepts the drop. The Ctrl key, read when the drop
 * happens, chooses copy over move, and each subclass's dropFrom decides what moves. mouseUp
 * triggers a click only when no drag took place. ExtraDataButton draws one bar per extra-data key
 * present, in the order of StepData::allowedKeys.
 */
#include "ui/sequencer/StepDragButton.h"

#include "base/UserFolders.h"
#include "patterns/StepData.h"
#include "ui/sequencer/ExtraDataEditorRegistry.h"
#include "ui/sequencer/PatternExtraDataComponent.h"
#include "ui/sequencer/StepDrop.h"

namespace
{
bool controlHeld()
{
    // The modifiers are read at the moment of the call, so the drop, the cursor and the overlay
    // all see the current Ctrl state.
    return juce::ModifierKeys::getCurrentModifiers().isCtrlDown();
}

void showEditorOn (PluginModel* model, StepData* step)
{
    if (step == nullptr)
        return;
    // Nothing is shown when no editor is registered for the model.
    if (auto* editor = getExtraDataComponentFor (model))
        editor->showStep (step);
}
} // namespace

StepDragButton::StepDragButton (PluginModel* model, const juce::String& dragDescription, const juce::String& text)
    : juce::TextButton (text),
      pluginModel (model),
      description (dragDescription)
{
}

StepDragButton::~StepDragButton() = default;

void StepDragButton::setStep (StepData* newStep)
{
    // Setting the same step again does not repaint.
    if (step == newStep)
        return;
    step = newStep;
    repaint();
}

bool StepDragButton::isInterestedInDragSource (const SourceDetails& details)
{
    // Drags only match buttons of the same kind, so step-type and extra-data buttons never take
    // each other's drops.
    return details.description.toString() == description;
}

void StepDragButton::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void StepDragButton::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void StepDragButton::itemDropped (const SourceDetails& details)
{
    const bool copy = controlHeld();
    // sourceComponent may be null, or the source may be another kind of component; dropping a
    // button onto itself does nothing.
    auto* source = dynamic_cast<StepDragButton*> (details.sourceComponent.get());
    if (source != nullptr && source != this && source->getDragDescription() == description)
        dropFrom (*source, copy);
    // The highlight is cleared whether or not the drop was applied.
    dragOver = false;
    repaint();
}

void StepDragButton::mouseDrag (const juce::MouseEvent& event)
{
    // Nothing happens until the mouse has moved far enough to count as a drag.
    if (! event.mouseWasDraggedSinceMouseDown())
        return;
    // The editor is hidden so that it does not sit over the drop targets during the drag.
    hideExtraDataComponentFor (pluginModel);
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        if (! container->isDragAndDropActive())
            container->startDragging (description, this, juce::ScaledImage(), false);
    // The cursor shows a copy while Ctrl is held and resets on release.
    setMouseCursor (controlHeld() ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::NormalCursor);
}

void StepDragButton::mouseUp (const juce::MouseEvent& event)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // A drag of this button's own kind that is still active counts as a drag, not a click.
    const bool dragging = container != nullptr && container->isDragAndDropActive()
                          && container->getCurrentDragDescription().toString() == description;
    // A click fires only for a release inside the button with no drag movement.
    if (! dragging && ! event.mouseWasDraggedSinceMouseDown() && contains (event.getPosition()))
        triggerClick();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    // The normal state is set here directly so the button does not stay drawn as pressed.
    setState (juce::Button::buttonNormal);
}

void StepDragButton::paintDragOverlay (juce::Graphics& g)
{
    if (! dragOver)
        return;
    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds(), 2);
    // A "+" in the corner marks that the drop will copy.
    if (controlHeld())
    {
        g.setFont (9.0f);
        g.drawText ("+", getLocalBounds().reduced (3), juce::Justification::topLeft, false);
    }
}

//==============================================================================
MainButton::MainButton (PluginModel* model)
    : StepDragButton (model, "_mainButton_", "-")
{
}

void MainButton::dropFrom (StepDragButton& source, bool copy)
{
    // The editor moves to the target only after a move; a copy leaves it as it was.
    if (auto* target = dropWholeStep (source.getStep(), step, copy); target != nullptr && ! copy)
        showEditorOn (pluginModel, target);
}

void MainButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    juce::TextButton::paintButton (g, highlighted, down);
    paintDragOverlay (g);
}

//==============================================================================
ExtraDataButton::ExtraDataButton (PluginModel* model)
    : StepDragButton (model, "_extraDataButton_", {})
{
}

void ExtraDataButton::dropFrom (StepDragButton& source, bool copy)
{
    // The editor is pointed at the target when the drop returned one, and is then hidden below.
    if (auto* target = dropExtraData (source.getStep(), step, copy))
        showEditorOn (pluginModel, target);
    // The source is repainted so that its bars show its data after the drop.
    source.repaint();
    hideExtraDataComponentFor (pluginModel);
}

void ExtraDataButton::itemDragExit (const SourceDetails& details)
{
    StepDragButton::itemDragExit (details);
    // The editor is also hidden when a drag leaves this button.
    hideExtraDataComponentFor (pluginModel);
}

juce::Array<juce::Rectangle<int>> ExtraDataButton::barsFor (const StepData* s, int width, int height)
{
    juce::Array<juce::Rectangle<int>> bars;
    // A null step or one with no extra data gives no bars.
    const int n = s != nullptr ? s->getExtradataCount() : 0;
    if (n <= 0)
        return bars;
    // The width is split evenly: width 40 and three keys give bars 13.33 apart, each one pixel
    // narrower to leave a gap, except the last.
    const double barWidth = width / (double)n;
    // The 1.4 takes off the border: height 17 gives fullHeight 15.
    const int fullHeight = (int)(height - 1.4);
    const juce::String allowed (StepData::allowedKeys);
    double x = 0.0;
    int j = 0;
    // Keys are walked in allowedKeys order, and only the first value of each key sets its bar.
    for (int i = 0; i < allowed.length(); ++i)
    {
        const auto values = s->getExtradataValues (allowed.substring (i, i + 1));
        if (values.isEmpty())
            continue;
        const int p = values[0];
        // The height is a percentage of fullHeight, at least 1: with fullHeight 15, p=50 gives 7
        // and p=0 gives 1.
        const int barHeight = juce::jmax (1, (int)(fullHeight * p / 100.0));
        // The bar rests on the bottom: fullHeight 15 and barHeight 7 give top int(15.7-7) = 8.
        const int top = (int)(fullHeight + 0.7 - barHeight);
        const int w = j == n - 1 ? (int)barWidth : (int)juce::jmax (barWidth - 1.0, 0.0);
        bars.add ({ (int)x, top, w, barHeight });
        x += barWidth;
        ++j;
    }
    return bars;
}

void ExtraDataButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    const juce::Rectangle<float> area (0.7f, 0.7f, juce::jmax (0.0f, w - 1.4f), juce::jmax (0.0f, h - 1.4f));
    const int n = step != nullptr ? step->getExtradataCount() : 0;
    // A step with extra data gets a darker background than one without.
    g.setColour (juce::Colour (n > 0 ? 0xFF3D3D3D : 0xFF454545));
    g.fillRect (area);

    if (n > 0)
    {
        const juce::String allowed (StepData::allowedKeys);
        const auto bars = barsFor (step, getWidth(), getHeight());
        int bar = 0;
        // This walks the keys in the same way as barsFor, so each bar gets the colour of its own
        // key. The colour is chosen by the key's position and wraps around the palette.
        for (int i = 0; i < allowed.length() && bar < bars.size(); ++i)
        {
            if (step->getExtradataValues (allowed.substring (i, i + 1)).isEmpty())
                continue;
            g.setColour (juce::Colour (extraDataColours[(size_t)i % extraDataColours.size()]));
            g.fillRect (bars[bar++]);
        }
    }
    g.setColour (juce::Colour (0xFF1C1C1C));
    // The border is drawn after the bars so that it stays on top of them.
    g.drawRect (area, 1.4f);
    paintDragOverlay (g);
}
