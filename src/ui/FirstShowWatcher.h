#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Calls back once, the first time a component shows on a display: it has a window (a peer of its
    own or of an ancestor), it and every ancestor are visible, and the display shows that window
    (X11: it and every window around it are mapped). Hosts come to that in different ways: one
    adds the component to a window that is already shown; another makes the window first and
    shows it later; a plug-in's window may be put into a host's window that the host shows only
    later, which the framework does not see, so that the display is asked every 50 ms until it
    shows the window; and some hosts make an editor only to ask it something and delete it
    unshown. A component that never shows never calls back. Message thread only.
*/
class FirstShowWatcher : private juce::ComponentMovementWatcher, private juce::Timer
{
public:
    FirstShowWatcher (juce::Component& component, std::function<void()> onFirstShown);
    ~FirstShowWatcher() override;

    /** True once the component has shown on a display. */
    bool hasShown() const noexcept { return shown; }

private:
    void componentMovedOrResized (bool, bool) override { check(); }
    void componentPeerChanged() override { check(); }
    void componentVisibilityChanged() override { check(); }
    void timerCallback() override { check(); }
    void check();

    juce::Component& watched;
    std::function<void()> onFirstShown;
    bool shown = false;

    JUCE_DECLARE_NON_COPYABLE (FirstShowWatcher)
};
