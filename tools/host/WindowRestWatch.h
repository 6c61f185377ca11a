#pragma once

#include "DisplayWindowReader.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Tells when a window of the framework has come to rest on the display: viewable, at the place
    the framework thinks it is, and unchanged over several checks in a row. Right after mapping, a
    window still moves (the framework shifts it once the window manager reports its frame) and has
    not painted: input aimed at it then can miss, and its pixels are not yet its own.
*/
class WindowRestWatch
{
public:
    /** Call at intervals of a few milliseconds; true once the window has been at rest for
        `checksInARow` calls. */
    bool check (DisplayWindowReader& reader, juce::ComponentPeer& peer, int checksInARow = 5);

    void reset();

private:
    std::optional<juce::Rectangle<int>> last;
    int restingChecks = 0;
};
