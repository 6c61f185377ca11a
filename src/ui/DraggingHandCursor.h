#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The mouse cursor over the areas a MIDI file is dragged out from: a closed hand, drawn here. The
    framework's own dragging hand is decoded on Linux from a GIF by a loader that reads before the
    start of its buffer (undefined behaviour) whenever a window on a display asks for it.

    The areas hold it through a juce::SharedResourcePointer: one cursor for all of them, made with
    the first and freed with the last, while the framework is still there.
*/
class DraggingHandCursor
{
public:
    static constexpr int size = 24;

    DraggingHandCursor();

    const juce::MouseCursor& get() const noexcept { return cursor; }

    /** The hand, size × size with a transparent background; the cursor's hot spot is getHotSpot(). */
    static juce::Image drawImage();
    static juce::Point<int> getHotSpot() noexcept { return { 11, 13 }; }

private:
    juce::MouseCursor cursor;

    JUCE_DECLARE_NON_COPYABLE (DraggingHandCursor)
};
