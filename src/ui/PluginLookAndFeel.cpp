#include "ui/PluginLookAndFeel.h"

PluginLookAndFeel::PluginLookAndFeel()
{
    theme.initialise();
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xFF3A3A3A));
}
