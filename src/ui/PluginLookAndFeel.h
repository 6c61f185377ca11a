#pragma once

#include "core/PluginTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark look of the editor (placeholder until the full drawing lands). */
class PluginLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PluginLookAndFeel();
    PluginTheme& getTheme() noexcept { return theme; }

private:
    PluginTheme theme;
};
