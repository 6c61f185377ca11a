#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;

/** The edit-chords page: the chord display with its per-chord edits and the scale that fits. */
class ChordProgressionEditComponent : public juce::Component
{
public:
    explicit ChordProgressionEditComponent (PluginModel& pluginModel);
    ~ChordProgressionEditComponent() override;

private:
    [[maybe_unused]] PluginModel& pluginModel;

    JUCE_DECLARE_NON_COPYABLE (ChordProgressionEditComponent)
};
