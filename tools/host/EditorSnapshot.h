#pragma once

#include "DisplayWindowReader.h"
#include "HostWindow.h"
#include "WindowRestWatch.h"

/**
    corvalis-host --snapshot: the plug-in's editor drawn into a PNG file, after a headless run.

    A hosted module's editor is a window of the plug-in's own inside the host's (the framework's
    editor component that the host gets only holds it, and draws black), so the picture is read
    from the display: the editor is shown in the host's window, and once the window has come to
    rest and two readings of its pixels some time apart agree (and are not of one colour, as the
    window is before the plug-in drew), they are the picture. An editor shown on a display is a
    shown editor for the plug-in too: on a fresh machine it shows the first-start instructions.

    Needs an X display with a window manager. Message thread: start(), then run the dispatch
    loop, which the snapshot stops when it has the picture or gives up; then finish().
*/
class EditorSnapshot : private juce::Timer
{
public:
    EditorSnapshot (juce::AudioPluginInstance& plugin, juce::File target);
    ~EditorSnapshot() override;

    /** Why this process cannot take a snapshot (no display, no window manager); empty when it can. */
    static juce::String whyUnavailable();

    /** Opens the editor in a window; false (with the reason) when the plug-in has none. */
    bool start (juce::String& error);

    /** After the dispatch loop: closes the editor and writes the picture; false (with the
        reason) when there is none or it cannot be written. */
    bool finish (juce::String& error);

private:
    void timerCallback() override;
    unsigned long windowId() const;
    void end (const juce::String& failure);

    juce::AudioPluginInstance& plugin;
    const juce::File target;
    DisplayWindowReader displayReader;
    WindowRestWatch restWatch;
    std::unique_ptr<HostWindow> window;
    juce::Image lastReading, picture;
    double startMs = 0.0, lastReadingMs = 0.0;
    juce::String error;
    bool ended = false;
};
