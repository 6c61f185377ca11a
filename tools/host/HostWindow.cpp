#include "HostWindow.h"

HostWindow::HostWindow (std::unique_ptr<juce::AudioProcessorEditor> e, std::function<void()> onCloseButton, bool shown)
    : juce::DocumentWindow ("Corvalis host", juce::Colours::black, juce::DocumentWindow::closeButton),
      editor (std::move (e)),
      onClose (std::move (onCloseButton))
{
    holder.setSize (std::max (1, editor->getWidth()), std::max (1, editor->getHeight()));
    holder.addAndMakeVisible (*editor);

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
        || holder.getBounds() == editor->getBounds().withPosition (0, 0))
        return false;
    setContentComponentSize (editor->getWidth(), editor->getHeight());
    return true;
}

void HostWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

void HostWindow::Holder::childBoundsChanged (juce::Component* child)
{
    // The editor resized itself: the holder, and with it the window, take its size.
    if (child != nullptr && child->getWidth() > 0 && child->getHeight() > 0)
        setSize (child->getWidth(), child->getHeight());
}

void HostWindow::Holder::resized()
{
    // Only a resizable editor follows the window.
    if (auto* e = getNumChildComponents() > 0 ? dynamic_cast<juce::AudioProcessorEditor*> (getChildComponent (0)) : nullptr;
        e != nullptr && e->isResizable())
        e->setSize (getWidth(), getHeight());
}
