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

void ClickFocusKeeper::mouseDown (const juce::MouseEvent& e)
{
    // Global listeners hear of a click after the clicked component: the focus lies where the
    // click left it. The framework gives a component the focus only when its window has the
    // system's focus right after asking for it: a host that moves the system's focus within its
    // own window at that moment leaves none focused, and a text field clicked is the one meant.
    auto* current = juce::Component::getCurrentlyFocusedComponent();
    auto* chosen = current;
    if (chosen == nullptr)
        for (auto* c = e.eventComponent; c != nullptr && chosen == nullptr; c = c->getParentComponent())
            if (dynamic_cast<juce::TextInputTarget*> (c) != nullptr && c->getWantsKeyboardFocus())
                chosen = c;
    clicked = chosen;
    if (chosen != nullptr && chosen == current)
        rememberInItsWindow (*chosen);
}

void ClickFocusKeeper::globalFocusChanged (juce::Component* focused)
{
    auto* target = clicked.getComponent();
    if (target == nullptr)
        return;
    auto* peer = target->getPeer();
    const bool windowHasTheFocus = peer != nullptr && peer->isFocused();

    // Until the window has the system's focus, the focus leaving every component, or going to the
    // one the window remembered (the framework's hand-back, when the window's focus came and went
    // again), is not the user's: the watch goes on.
    const bool handedBack = focused != nullptr && peer != nullptr && focused->getPeer() == peer
                            && peer->getLastFocusedSubcomponent() == focused && focused != target;
    if (! windowHasTheFocus && (focused == nullptr || focused == target || handedBack))
        return;

    clicked = nullptr;
    if (handedBack)
        giveFocus (*target);
}

void ClickFocusKeeper::windowTookTheFocus (juce::ComponentPeer& peer)
{
    auto* target = clicked.getComponent();
    if (target == nullptr || target->getPeer() != &peer || ! peer.isFocused())
        return;
    // The framework may not see the focus come back at all (the host's move and ours both
    // happened before it read either): the clicked component takes it now, where the window
    // holds none or the one it remembered.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || focused == peer.getLastFocusedSubcomponent() || focused == target)
    {
        clicked = nullptr;
        giveFocus (*target);
    }
}

void ClickFocusKeeper::giveFocus (juce::Component& target)
{
    if (! target.isShowing() || ! target.isEnabled() || ! target.getWantsKeyboardFocus())
        return;
    if (! target.hasKeyboardFocus (false))
        target.grabKeyboardFocus();
    if (target.hasKeyboardFocus (false))
        rememberInItsWindow (target);
}

void ClickFocusKeeper::rememberInItsWindow (juce::Component& component)
{
    // The framework's window remembers the component that had the focus when the window last lost
    // the system's focus, and hands the focus back to it when it comes again. A component given
    // the focus while the window was without it is not what it remembers: a loss and a gain of the
    // window's focus, told to the window directly, make it so.
    auto* peer = component.getPeer();
    if (peer == nullptr || peer->getLastFocusedSubcomponent() == &component)
        return;
    peer->handleFocusLoss();
    peer->handleFocusGain();
}
