#pragma once

#include "ui/CardOverlay.h"

#include <functional>

/**
    The boarding instructions shown the first time the plug-in is opened on a machine: the
    instructions image with "OK" and, when the example progression exists, "Start with example
    chords", on the card of a CardOverlay (Return and Escape close it as "OK" does).
*/
class BoardingWindow : public CardOverlay
{
public:
    static constexpr int okResult = 2;
    static constexpr int exampleResult = 3;

    BoardingWindow (const juce::Image& instructions, bool offerExample);
    ~BoardingWindow() override;

    /** Called once with the result of the button that closed the window. */
    std::function<void (int)> onClose;

    /** The card (getCard): the image with the buttons below it, image width + 2 by image height + 58. */
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton* getExampleButton() noexcept { return exampleButton.get(); }

private:
    void closed (int result) override;

    juce::Image image;
    juce::ImageComponent imageComponent;
    juce::TextButton okButton{ "OK" };
    std::unique_ptr<juce::TextButton> exampleButton;

    JUCE_DECLARE_NON_COPYABLE (BoardingWindow)
};
