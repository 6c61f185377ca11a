#pragma once

#include "storage/SettingsHost.h"

/** A settings host that keeps nothing but the input-transform text: every variable reads as its
    default. Enough for a load/save service that reads and writes pages. */
class NullSettingsHost : public SettingsHost
{
public:
    juce::String getStringVariable (const juce::String&, const juce::String& defaultValue) const override { return defaultValue; }
    void setStringVariable (const juce::String&, const juce::String&) override {}
    double getDoubleVariable (const juce::String&, double defaultValue) const override { return defaultValue; }
    void setDoubleVariable (const juce::String&, double) override {}
    const juce::String& getInputTransformText() const override { return transform; }
    void setInputTransformText (const juce::String& text) override { transform = text; }
    void announceSettingsChange() override {}

private:
    juce::String transform;
};
