#pragma once

#include "ui/CardOverlay.h"

#include <functional>

/**
    What the window says when the factory content could not be installed: the model's text (what
    failed and why, that the next start tries again, the folder) on the card of a CardOverlay, with
    "OK". The plug-in works on without the content, so the pages stay under it; the shade holds off
    their clicks until "OK" (or Return, or Escape) closes it, as a box would.
*/
class InstallErrorNotice : public CardOverlay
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
    juce::TextButton& getOkButton() noexcept { return okButton; }

private:
    void closed (int result) override;
    void paintText (juce::Graphics& g) const;

    juce::String text;
    juce::TextButton okButton{ "OK" };

    JUCE_DECLARE_NON_COPYABLE (InstallErrorNotice)
};
