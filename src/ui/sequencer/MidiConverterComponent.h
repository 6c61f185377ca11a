#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;

/** The MIDI-to-pattern converter screen, kept hidden until a pattern is handed to it. */
class MidiConverterComponent : public juce::Component
{
public:
    MidiConverterComponent (PluginModel& pluginModel, bool embedded);
    ~MidiConverterComponent() override;

    /** Writes the converted pattern into its target and hides the screen. */
    void applyAndClose();

private:
    JUCE_DECLARE_NON_COPYABLE (MidiConverterComponent)
};
