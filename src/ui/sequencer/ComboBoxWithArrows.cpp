/*
 * Puts a combo box between two arrow buttons and lays the three out in one row. Each arrow's click
 * calls step with -1 or +1. step works from the list's selection, or from the item whose text
 * matches the list's text, and selects the neighbouring item by its id. The notification is
 * asynchronous, so the owner's change callback runs later on the message thread.
 */
#include "ui/sequencer/ComboBoxWithArrows.h"

#include "ui/SvgIcons.h"

namespace
{
// Chevrons in light grey, drawn into the arrow buttons.
const char* const angleLeftSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 512">)"
    R"(<path fill="#dddddd" d="M31.7 239l136-136c9.4-9.4 24.6-9.4 33.9 0l22.6 22.6c9.4 9.4 9.4 24.6 0 )"
    R"(33.9L127.9 256l96.4 96.4c9.4 9.4 9.4 24.6 0 33.9L201.7 409c-9.4 9.4-24.6 9.4-33.9 0l-136-136c-9.5-9.4-9.5-24.6-.1-34z"/></svg>)";
const char* const angleRightSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 512">)"
    R"(<path fill="#dddddd" d="M224.3 273l-136 136c-9.4 9.4-24.6 9.4-33.9 0l-22.6-22.6c-9.4-9.4-9.4-24.6 0-33.9l96.4-96.4-96.4-96.4c-9.4-9.4-9.4-24.6 )"
    R"(0-33.9L54.3 103c9.4-9.4 24.6-9.4 33.9 0l136 136c9.5 9.4 9.5 24.6.1 34z"/></svg>)";

// When the SVG yields no drawable, the button is left without images.
void setIcon (juce::DrawableButton& button, const char* svg)
{
    if (auto drawable = drawableFromSvg (svg))
        button.setImages (drawable.get());
}
} // namespace

ComboBoxWithArrows::ComboBoxWithArrows()
    : list (std::make_unique<juce::ComboBox>())
{
    addAndMakeVisible (*list);
    setIcon (arrowLeft, angleLeftSvg);
    setIcon (arrowRight, angleRightSvg);
    arrowLeft.onClick = [this] { step (-1); };
    arrowRight.onClick = [this] { step (1); };
    addAndMakeVisible (arrowLeft);
    addAndMakeVisible (arrowRight);
}

ComboBoxWithArrows::~ComboBoxWithArrows()
{
    // Clearing without notification keeps the owner's change callback from firing while the items
    // go.
    list->clear (juce::dontSendNotification);
    list.reset();
}

void ComboBoxWithArrows::step (int delta)
{
    int index = list->getSelectedItemIndex();
    if (index < 0)
    {
        const auto text = list->getText().trimEnd();
        // Searches from the last item down, so with duplicate texts the last match wins. With
        // items A, B, C and text "B ", the start is index 1 and step (1) selects C.
        for (int i = list->getNumItems(); --i >= 0;)
            if (list->getItemText (i) == text)
            {
                index = i;
                break;
            }
        if (index < 0)
            return;
    }
    const int target = index + delta;
    // Index 0 with delta -1, or the last index with +1, leaves the selection as it is.
    if (! juce::isPositiveAndBelow (target, list->getNumItems()))
        return;
    list->setSelectedId (list->getItemId (target), juce::sendNotificationAsync);
}

void ComboBoxWithArrows::resized()
{
    // Each arrow is 13 px wide at its edge, with a 2 px gap to the list; at width 100 the list
    // spans 15 to 85 and the right arrow 87 to 100.
    list->setBounds (15, 0, juce::jmax (0, getWidth() - 30), getHeight());
    arrowLeft.setBounds (0, 0, 13, getHeight());
    arrowRight.setBounds (getWidth() - 13, 0, 13, getHeight());
}
