#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;

/** The step-sequencer main screen, kept hidden. It runs the first-start hook of the instance at
    every layout of the window ("calledByFullscreenPaint"). */
class MainScreenComponent : public juce::Component, public juce::ActionListener
{
public:
    explicit MainScreenComponent (PluginModel& pluginModel);
    ~MainScreenComponent() override;

    void actionListenerCallback (const juce::String& message) override;

private:
    PluginModel& pluginModel;

    JUCE_DECLARE_NON_COPYABLE (MainScreenComponent)
};
