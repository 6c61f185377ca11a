/*
 * Default host services: the two folders come from the global user-folder functions, web pages
 * open in the system browser, and the transform chooser opens no dialog.
 */
#include "subprojects/SubProjectHost.h"

#include "base/UserFolders.h"

juce::File SubProjectHost::getDataFolder() const
{
    // The leading :: calls the global function of the same name, not this member, which would
    // recurse.
    return ::getDataFolder();
}

juce::File SubProjectHost::getSettingsFolder() const
{
    return ::getSettingsFolder();
}

void SubProjectHost::openWebPage (const juce::String& address)
{
    juce::URL (address).launchInDefaultBrowser();
}

void SubProjectHost::chooseInputTransform (const juce::String& current, bool fullChordVariant,
                                           std::function<void (const juce::String&)> onChosen)
{
    // No dialog opens: a non-null callback gets "cancel" synchronously, before this call returns.
    juce::ignoreUnused (current, fullChordVariant);
    if (onChosen != nullptr)
        onChosen ("cancel");
}
