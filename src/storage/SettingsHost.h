#pragma once

#include <juce_core/juce_core.h>

/**
    What the settings file ("settings.xml") reads and writes of the plug-in model: the variables
    store and the global input transform. The plug-in model implements it.
*/
class SettingsHost
{
public:
    virtual ~SettingsHost() = default;

    virtual juce::String getStringVariable (const juce::String& name, const juce::String& defaultValue) const = 0;
    virtual void setStringVariable (const juce::String& name, const juce::String& value) = 0;
    virtual double getDoubleVariable (const juce::String& name, double defaultValue) const = 0;
    virtual void setDoubleVariable (const juce::String& name, double value) = 0;

    /** The global input transform (empty: no transformation). */
    virtual const juce::String& getInputTransformText() const = 0;
    virtual void setInputTransformText (const juce::String& text) = 0;

    /** Makes every instance of the process re-read the settings file (after it was written). */
    virtual void announceSettingsChange() = 0;
};
