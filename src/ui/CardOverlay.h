#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A card in the middle of a shade that covers the whole window and holds off every click until
    the card closes: by one of its buttons, or by Return or Escape. The shade is an ordinary child
    of the window rather than a modal component: hosts that embed the window (VST2 on X11) tear
    their parent window down under a modal component's feet. It closes once: it hides, and closed
    runs with the result that closed it.
*/
class CardOverlay : public juce::Component
{
public:
    /** The card, in the middle of the shade; its owner sizes it and places its children. */
    juce::Component& getCard() noexcept { return card; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

protected:
    /** keysResult: what Return and Escape close with. */
    explicit CardOverlay (int keysResult);

    /** Hides the overlay and calls closed, the first time only. */
    void close (int result);
    virtual void closed (int result) = 0;

    /** The card's background and frame, then what paintFace draws on it (below its children). */
    struct Card : juce::Component
    {
        std::function<void (juce::Graphics&)> paintFace;
        void paint (juce::Graphics& g) override;
    };
    Card card;

private:
    const int resultOfKeys;
    bool isClosed = false;

    JUCE_DECLARE_NON_COPYABLE (CardOverlay)
};
