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

    auto* peer = target->getPeer();
    // The window lost the system's focus: the hand-back is still to come. (With the window's
    // focus, no component holding it is the program's giving it away.)
    if (focused == nullptr && peer != nullptr && ! peer->isFocused())
        return;

    // The framework's hand-back gives the focus to the component its window remembered from
    // before the window lost the focus, once the window has it again. It is put right once: the
    // window keeps remembering that component, and a later move to it is the user's (a Tab) or
    // the program's.
    const bool handedBack = focused != nullptr && peer != nullptr && focused->getPeer() == peer
                            && peer->getLastFocusedSubcomponent() == focused && peer->isFocused();
    clicked = nullptr;
    if (handedBack && target->isShowing() && target->isEnabled() && target->getWantsKeyboardFocus())
        target->grabKeyboardFocus();
}
