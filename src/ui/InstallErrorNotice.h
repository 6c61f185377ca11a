#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    What the window says when the factory content could not be installed: the model's text (what
    failed and why, that the next start tries again, the folder) on a card in the middle of a shade
    that covers the window, with "OK". The plug-in works on without the content, so the pages stay
    under it; the shade holds off their clicks until "OK" (or Return, or Escape) closes it, as a box
    would. An ordinary child of the window rather than a modal component, as the boarding window is.
*/
class InstallErrorNotice : public juce::Component
{
public:
    /** The card's width; its height is the text's, with the button below it. */
    static constexpr int cardWidth = 620;
    static constexpr int minimumCardHeight = 120;

    explicit InstallErrorNotice (const juce::String& text);

    /** Called once, when the user closes the notice. */
    std::function<void()> onClose;

    void setText (const juce::String& text);
    const juce::String& getText() const noexcept { return text; }
    juce::Component& getCard() noexcept { return card; }
    juce::TextButton& getOkButton() noexcept { return okButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    struct Card : juce::Component
    {
        juce::String text;
        void paint (juce::Graphics& g) override;
    };

    void close();

    juce::String text;
    Card card;
    juce::TextButton okButton{ "OK" };
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE (InstallErrorNotice)
};
