#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The boarding instructions shown the first time the plug-in is opened on a machine: the
    instructions image with "OK" and, when the example progression exists, "Start with example
    chords". It lies over the window and takes the input until a button closes it.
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

    /** Places the window in the middle of the area. */
    void centreWithin (const juce::Component& area);

    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton* getExampleButton() noexcept { return exampleButton.get(); }

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void close (int result);

    juce::Image image;
    juce::ImageComponent imageComponent;
    juce::TextButton okButton{ "OK" };
    std::unique_ptr<juce::TextButton> exampleButton;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE (BoardingWindow)
};
