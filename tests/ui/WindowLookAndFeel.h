#pragma once

#include "ui/PluginLookAndFeel.h"

/** The window's look-and-feel, made the framework's default while it lives as the editor makes
    it: text without a look-and-feel of its own finds its face through the default. */
class WindowLookAndFeel : public PluginLookAndFeel
{
public:
    WindowLookAndFeel()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (this);
        juce::Typeface::clearTypefaceCache();
    }

    ~WindowLookAndFeel() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
};
