#include "ui/BoardingWindow.h"

BoardingWindow::BoardingWindow (const juce::Image& instructions, bool offerExample)
    : image (instructions)
{
    const auto w = image.getWidth();
    const auto h = image.getHeight();
    setSize (w + 2, h + 58);

    imageComponent.setImage (image, juce::RectanglePlacement::doNotResize);
    imageComponent.setBounds (1, 1, w, h);
    imageComponent.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (imageComponent);

    const auto width = getWidth();
    const auto y = h + 8;
    okButton.onClick = [this] { close (okResult); };
    addAndMakeVisible (okButton);
    if (offerExample)
    {
        exampleButton = std::make_unique<juce::TextButton> ("Start with example chords");
        exampleButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF586C8C));
        exampleButton->onClick = [this] { close (exampleResult); };
        addAndMakeVisible (*exampleButton);
        okButton.setBounds (width / 2 - 142, y, 80, 40);
        exampleButton->setBounds (width / 2 - 58, y, 200, 40);
    }
    else
    {
        okButton.setBounds (width / 2 - 40, y, 80, 40);
    }
    setWantsKeyboardFocus (true);
}

BoardingWindow::~BoardingWindow()
{
    if (isCurrentlyModal (false))
        exitModalState (0);
}

void BoardingWindow::centreWithin (const juce::Component& area)
{
    setTopLeftPosition ((area.getWidth() - getWidth()) / 2, (area.getHeight() - getHeight()) / 2);
}

void BoardingWindow::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (juce::Colour (0xFF1C1C1C));
    g.drawRect (getLocalBounds());
}

bool BoardingWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::escapeKey)
    {
        close (okResult);
        return true;
    }
    return false;
}

void BoardingWindow::close (int result)
{
    if (closed)
        return;
    closed = true;
    setVisible (false);
    exitModalState (result);
    if (onClose)
        onClose (result);
}
