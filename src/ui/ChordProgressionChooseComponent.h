#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;

/** The choose-chords page: factory, user and recent progressions, the clipboard, MIDI import and
    the progression generator. */
class ChordProgressionChooseComponent : public juce::Component
{
public:
    explicit ChordProgressionChooseComponent (PluginModel& pluginModel);
    ~ChordProgressionChooseComponent() override;

    /** Re-reads the lists of progressions; called each time the page is shown. */
    void refresh();

private:
    [[maybe_unused]] PluginModel& pluginModel;

    JUCE_DECLARE_NON_COPYABLE (ChordProgressionChooseComponent)
};
