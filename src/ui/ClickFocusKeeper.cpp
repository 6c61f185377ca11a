#include "ui/ClickFocusKeeper.h"

ClickFocusKeeper::ClickFocusKeeper()
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.addFocusChangeListener (this);
    desktop.addGlobalMouseListener (this);
}

ClickFocusKeeper::~ClickFocusKeeper()
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeGlobalMouseListener (this);
    desktop.removeFocusChangeListener (this);
}

void ClickFocusKeeper::mouseDown (const juce::MouseEvent&)
{
    // Global listeners hear of a click after the clicked component: the focus lies where the
    // click left it.
    clicked = juce::Component::getCurrentlyFocusedComponent();
}

void ClickFocusKeeper::globalFocusChanged (juce::Component* focused)
{
    auto* target = clicked.getComponent();
    if (target == nullptr || focused == target)
        return;

    // The framework's hand-back gives the focus to the component its window remembered from
    // before the window lost the focus, once the window has it again.
    auto* peer = target->getPeer();
    const bool handedBack = focused != nullptr && peer != nullptr && focused->getPeer() == peer
                            && peer->getLastFocusedSubcomponent() == focused && peer->isFocused();
    if (handedBack && target->isShowing() && target->isEnabled() && target->getWantsKeyboardFocus())
    {
        target->grabKeyboardFocus();
        return;
    }
    clicked = nullptr;
}
