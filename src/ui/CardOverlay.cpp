/*
 * Draws a translucent shade over its whole area with a framed card centred on it. It closes with a
 * result through close, either from a subclass's buttons or from Return or Escape. close hides the
 * overlay once and then calls the subclass's closed.
 */
#include "ui/CardOverlay.h"

CardOverlay::CardOverlay (int keysResult)
    : resultOfKeys (keysResult)
{
    addAndMakeVisible (card);
    // Needed so that keyPressed receives Return and Escape.
    setWantsKeyboardFocus (true);
}

void CardOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.35f));
}

void CardOverlay::Card::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (juce::Colour (0xFF1C1C1C));
    g.drawRect (getLocalBounds());
    // paintFace is optional and is drawn after the frame, so its drawing can cover the frame.
    if (paintFace)
        paintFace (g);
}

void CardOverlay::resized()
{
    // For example, a 900-wide window and a 602-wide card put the card at x 149.
    card.setTopLeftPosition ((getWidth() - card.getWidth()) / 2, (getHeight() - card.getHeight()) / 2);
}

bool CardOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::escapeKey)
    {
        close (resultOfKeys);
        return true;
    }
    return false;
}

void CardOverlay::close (int result)
{
    // A second close, such as a key press after a button, is ignored, so closed runs only once.
    if (isClosed)
        return;
    isClosed = true;
    // The overlay is hidden before closed runs, so the callback sees it already hidden.
    setVisible (false);
    closed (result);
}
