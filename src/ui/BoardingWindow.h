#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The boarding instructions shown the first time the plug-in is opened on a machine: the
    instructions image with "OK" and, when the example progression exists, "Start with example
    chords", on a card in the middle of a shade that covers the whole window and holds off every
    click until a button closes it. The shade is an ordinary child of the window rather than a
    modal component: hosts that embed the window (VST2 on X11) tear their parent window down
    under a modal component's feet.
*/
class BoardingWindow : public juce::Component
{
public:
    static constexpr int okResult = 2;
    static constexpr int exampleResult = 3;

    BoardingWindow (const juce::Image& instructions, bool offerExample);
    ~BoardingWindow() override;

    /** Called once with the result of the button that closed the window. */
    std::function<void (int)> onClose;

    /** The card: the image with the buttons below it, image width + 2 by image height + 58. */
    juce::Component& getCard() noexcept { return card; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton* getExampleButton() noexcept { return exampleButton.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    struct Card : juce::Component
    {
        void paint (juce::Graphics& g) override;
    };

    void close (int result);

    juce::Image image;
    Card card;
    juce::ImageComponent imageComponent;
    juce::TextButton okButton{ "OK" };
    std::unique_ptr<juce::TextButton> exampleButton;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE (BoardingWindow)
};
