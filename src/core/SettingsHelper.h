#pragma once

#include <juce_events/juce_events.h>

/** The broadcaster shared by every plug-in instance of the process: "updateSettingsInAllInstances"
    sent on it makes every instance re-read its settings. It exists while at least one instance
    is registered; the last one to leave deletes it. Message thread only. */
class SettingsHelper : public juce::ActionBroadcaster
{
public:
    ~SettingsHelper() override = default;

    /** Creates the shared object when there is none and registers the listener on it. */
    static void addUser (juce::ActionListener* listener);

    /** Unregisters the listener; the last user deletes the shared object. */
    static void removeUser (juce::ActionListener* listener);

    /** Sends the message to every registered instance (asynchronously); nothing without users. */
    static void broadcast (const juce::String& message);

    static SettingsHelper* getInstance() noexcept;
    static int getUserCount() noexcept;

private:
    SettingsHelper() = default;

    JUCE_DECLARE_NON_COPYABLE (SettingsHelper)
};
