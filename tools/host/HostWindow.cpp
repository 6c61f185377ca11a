#include "HostWindow.h"

HostWindow::HostWindow (std::unique_ptr<juce::AudioProcessorEditor> editor, std::function<void()> onCloseButton)
    : juce::DocumentWindow ("Corvalis host", juce::Colours::black, juce::DocumentWindow::closeButton),
      onClose (std::move (onCloseButton))
{
    // The native title bar leaves the whole X window to the editor, so the window's pixels are the editor's.
    setUsingNativeTitleBar (true);
    setResizable (editor->isResizable(), false);
    setContentOwned (editor.release(), true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

HostWindow::~HostWindow()
{
    // The editor goes first, while its window still exists, as hosts close plug-in windows.
    clearContentComponent();
}

void HostWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}
