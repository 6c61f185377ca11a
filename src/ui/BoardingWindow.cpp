/*
 * Shows an instructions image on a CardOverlay card, with an OK button and, on request, a button
 * to start with example chords. Each button closes the overlay with its own result, and Return or
 * Escape close it with okResult. closed hands the result to onClose.
 */
#include "ui/BoardingWindow.h"

BoardingWindow::BoardingWindow (const juce::Image& instructions, bool offerExample)
    : CardOverlay (okResult),
      image (instructions)
{
    const auto w = image.getWidth();
    const auto h = image.getHeight();
    // This leaves one pixel of frame on every side of the image and a 58-pixel strip below it for
    // the buttons.
    card.setSize (w + 2, h + 58);

    imageComponent.setImage (image, juce::RectanglePlacement::doNotResize);
    imageComponent.setBounds (1, 1, w, h);
    // Clicks on the image pass through to the card.
    imageComponent.setInterceptsMouseClicks (false, false);
    card.addAndMakeVisible (imageComponent);

    const auto width = card.getWidth();
    const auto y = h + 8;
    okButton.onClick = [this] { close (okResult); };
    card.addAndMakeVisible (okButton);
    if (offerExample)
    {
        exampleButton = std::make_unique<juce::TextButton> ("Start with example chords");
        exampleButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF586C8C));
        exampleButton->onClick = [this] { close (exampleResult); };
        card.addAndMakeVisible (*exampleButton);
        // The pair spans -142 … 142 around the centre: OK is 80 wide, then a 4-pixel gap, then the
        // example button at 200 wide.
        okButton.setBounds (width / 2 - 142, y, 80, 40);
        exampleButton->setBounds (width / 2 - 58, y, 200, 40);
    }
    else
    {
        okButton.setBounds (width / 2 - 40, y, 80, 40);
    }
}

BoardingWindow::~BoardingWindow() = default;

void BoardingWindow::closed (int result)
{
    // onClose may be empty; CardOverlay::close ensures this runs once at most.
    if (onClose)
        onClose (result);
}
