#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;

/** The pattern page of the sequencer screens, kept hidden. */
class PatternPageComponent : public juce::Component
{
public:
    explicit PatternPageComponent (PluginModel& pluginModel);
    ~PatternPageComponent() override;

    /** Hands the page being edited back to the model. */
    void finishEditing();

private:
    JUCE_DECLARE_NON_COPYABLE (PatternPageComponent)
};
