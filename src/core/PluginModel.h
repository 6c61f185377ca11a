#pragma once

#include "core/SynthAudioSource.h"
#include "core/VariablesStore.h"

#include <juce_events/juce_events.h>

#include <memory>

class GeneratorModel;
class LoadSave;
class VersionManager;

/** The central model of one plug-in instance: builds and owns every other model. */
class PluginModel : public juce::ActionBroadcaster, public juce::ActionListener
{
public:
    PluginModel();
    ~PluginModel() override;

    SynthAudioSource& getSynthAudioSource() noexcept { return synthAudioSource; }
    GeneratorModel& getGeneratorModel() noexcept { return *generatorModel; }

    void actionListenerCallback (const juce::String& message) override;

    // Settings store ------------------------------------------------------------------------

    /** Fills the store from the built-in and the embedded "variables" texts (once, at construction). */
    void parseUiVariables();

    int getIntVariable (const juce::String& name, int defaultValue) const { return uiVariables.getInt (name, defaultValue); }
    double getDoubleVariable (const juce::String& name, double defaultValue) const
    {
        return uiVariables.getDouble (name, defaultValue);
    }
    juce::String getStringVariable (const juce::String& name, const juce::String& defaultValue) const
    {
        return uiVariables.getString (name, defaultValue);
    }
    juce::Colour getColourVariable (const juce::String& name) const { return uiVariables.getColour (name); }
    void setStringVariable (const juce::String& name, const juce::String& value) { uiVariables.setString (name, value); }
    void setDoubleVariable (const juce::String& name, double value) { uiVariables.setDouble (name, value); }

    /** Makes every instance of the process re-read "settings.xml" ("updateSettingsInAllInstances"). */
    static void broadcastSettingsChange();

    /** The global input transform stored in "settings.xml" (empty: no transformation). */
    const juce::String& getInputTransformText() const noexcept { return inputTransformText; }
    void setInputTransformText (const juce::String& text) { inputTransformText = text; }

    LoadSave& getLoadSave() noexcept { return *loadSave; }
    VersionManager& getVersionManager() noexcept { return *versionManager; }
    bool isDevMode() const noexcept { return devMode; }

    /** Writes "testWrite" into the settings folder unless it is there; sets the fatal error when
        that fails. Called once by the constructor. */
    void checkSettingsFolderWritable();
    bool hasFatalSettingsError() const noexcept { return fatalSettingsError; }
    const juce::String& getFatalSettingsErrorText() const noexcept { return fatalSettingsErrorText; }

    /** Once per model (when an editor opens): installs missing factory content in a progress window. */
    void refreshFactoryContentAndPackages();

    /** The text shown when the settings folder cannot be written. */
    static juce::String settingsFolderErrorText (const juce::File& settingsFolder);

private:
    SynthAudioSource synthAudioSource;

    VariablesStore uiVariables;
    juce::String inputTransformText;
    std::unique_ptr<LoadSave> loadSave;
    bool devMode = false;
    std::unique_ptr<VersionManager> versionManager;
    bool fatalSettingsError = false;
    juce::String fatalSettingsErrorText;
    bool factoryCheckDone = false;

    std::unique_ptr<GeneratorModel> generatorModel;

    JUCE_DECLARE_NON_COPYABLE (PluginModel)
};
