/*
 * Keeps one SettingsHelper per process, created by the first addUser and deleted by the removeUser
 * that brings the count of users to zero. A mutex guards creating, deleting and broadcasting.
 */
#include "core/SettingsHelper.h"

namespace
{
struct SharedState
{
    std::mutex mutex;
    std::unique_ptr<SettingsHelper> instance;
    // Counts only the non-null listeners that were added.
    int userCount = 0;
};

SharedState& shared()
{
    static SharedState state;
    return state;
}
} // namespace

void SettingsHelper::addUser (juce::ActionListener* listener)
{
    auto& s = shared();
    const std::lock_guard<std::mutex> guard (s.mutex);
    // A null listener still creates the instance but is not counted.
    if (s.instance == nullptr)
        s.instance.reset (new SettingsHelper());

    if (listener != nullptr)
    {
        s.instance->addActionListener (listener);
        ++s.userCount;
    }
}

void SettingsHelper::removeUser (juce::ActionListener* listener)
{
    auto& s = shared();
    const std::lock_guard<std::mutex> guard (s.mutex);
    if (listener == nullptr || s.instance == nullptr)
        return;

    s.instance->removeActionListener (listener);
    // The count is compared before it drops: with one user left it reaches zero and the instance
    // is deleted.
    if (s.userCount-- <= 1)
    {
        s.instance.reset();
        s.userCount = 0;
    }
}

void SettingsHelper::broadcast (const juce::String& message)
{
    auto& s = shared();
    const std::lock_guard<std::mutex> guard (s.mutex);
    if (s.instance != nullptr)
        s.instance->sendActionMessage (message);
}

SettingsHelper* SettingsHelper::getInstance() noexcept
{
    return shared().instance.get();
}

int SettingsHelper::getUserCount() noexcept
{
    return shared().userCount;
}
