#pragma once

#include <juce_core/juce_core.h>

/** A home folder of the tool's own for the life of the process: the plug-in's models keep their
    settings, factory content and user folders below the user's home, and the tool must never touch
    the real ones. Sets HOME (and XDG_CONFIG_HOME) before the framework starts; removes the folder
    when it goes, once the SoundFont loads the models asked for have ended. */
class ToolHome
{
public:
    ToolHome();
    ~ToolHome();

    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ToolHome)
};
