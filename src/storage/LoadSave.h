#pragma once

#include <juce_core/juce_core.h>

class PluginModel;

/** Creates the patterns folder, the shared folder and its "own chord progressions" folder
    when they are missing; failures are left to the folders' users. */
void createUserFolders();

/** The load/save service of one plug-in instance. */
class LoadSave
{
public:
    LoadSave (PluginModel& model, const juce::String& productWord, const juce::String& versionText);

    /** Applies "settings.xml" of the settings folder on top of the variables store: the input
        transform, the four stored paths and the UI scale factor. A missing file changes
        nothing; an unreadable one or one with a foreign root changes nothing and leaves
        "File format not compatible." as the last error. */
    void readSettings();

    /** Writes "settings.xml" (replacing it) and announces the change to every instance.
        Returns false when the file could not be written. */
    bool writeSettings();

    /** The reason of the last failed read; empty when there is nothing to say. */
    const juce::String& getLastError() const noexcept { return lastError; }

    static juce::File getSettingsFile();

private:
    PluginModel& pluginModel;
    juce::String productWord;
    juce::String versionText;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE (LoadSave)
};
