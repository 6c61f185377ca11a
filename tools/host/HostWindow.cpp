#include "HostWindow.h"

HostWindow::HostWindow (std::unique_ptr<juce::AudioProcessorEditor> e, std::function<void()> onCloseButton, bool shown,
                        int barHeight)
    : juce::DocumentWindow ("Corvalis host", juce::Colours::black, juce::DocumentWindow::closeButton),
      editor (std::move (e)),
      onClose (std::move (onCloseButton))
{
    holder.barHeight = std::max (0, barHeight);
    if (holder.barHeight > 0)
        holder.addAndMakeVisible (bar);
    holder.addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, holder.barHeight);
    holder.setSize (std::max (1, editor->getWidth()), std::max (1, editor->getHeight() + holder.barHeight));

    // The native title bar leaves the whole X window to the editor, so the window's pixels are the editor's.
    setUsingNativeTitleBar (true);
    setResizable (editor->isResizable(), false);
    setContentNonOwned (&holder, true);
    centreWithSize (getWidth(), getHeight());
    setVisible (shown);
}

HostWindow::~HostWindow()
{
    // The editor goes first, while its window still exists, as hosts close plug-in windows.
    editor.reset();
    clearContentComponent();
}

bool HostWindow::restoreEditorSize()
{
    if (editor->isResizable() || editor->getWidth() <= 0 || editor->getHeight() <= 0
        || holder.getBounds() == juce::Rectangle<int> (editor->getWidth(), editor->getHeight() + holder.barHeight))
        return false;
    setContentComponentSize (editor->getWidth(), editor->getHeight() + holder.barHeight);
    return true;
}

void HostWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

void HostWindow::Bar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3a3d42));
    g.setColour (juce::Colours::lightgrey);
    g.drawText ("host controls", getLocalBounds().reduced (8, 0), juce::Justification::centredLeft);
}

void HostWindow::Holder::childBoundsChanged (juce::Component* child)
{
    // The editor resized itself: the holder, and with it the window, take its size.
    if (dynamic_cast<juce::AudioProcessorEditor*> (child) != nullptr && child->getWidth() > 0 && child->getHeight() > 0)
        setSize (child->getWidth(), child->getHeight() + barHeight);
}

void HostWindow::Holder::resized()
{
    for (auto* child : getChildren())
    {
        // Only a resizable editor follows the window.
        if (auto* e = dynamic_cast<juce::AudioProcessorEditor*> (child))
        {
            if (e->isResizable())
                e->setBounds (0, barHeight, getWidth(), getHeight() - barHeight);
        }
        else
            child->setBounds (0, 0, getWidth(), barHeight);
    }
}
