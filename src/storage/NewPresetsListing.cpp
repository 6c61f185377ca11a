#include "storage/NewPresetsListing.h"

#include "storage/PresetFolders.h"

#include <utility>

NewPresetsListing::NewPresetsListing()
    : juce::Thread ("NewPresetsListing")
{
}

NewPresetsListing::~NewPresetsListing()
{
    stopThread (10000);
    cancelPendingUpdate();
}

void NewPresetsListing::list (Listed whenListed)
{
    onListed = std::move (whenListed);
    bool start = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        ++requested;
        start = ! walking;
        walking = true;
    }
    // A thread still walking takes the request on before it ends (see run); one that has left
    // its loop only has to return.
    if (start)
    {
        waitForThreadToExit (-1);
        startThread();
    }
}

void NewPresetsListing::run()
{
    for (;;)
    {
        juce::uint32 walkingFor = 0;
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (started == requested || threadShouldExit())
            {
                walking = false;
                return;
            }
            started = walkingFor = requested;
        }
        auto files = findNewPresetFiles ([this] { return threadShouldExit(); });
        {
            const std::lock_guard<std::mutex> guard (lock);
            listedFiles = std::move (files);
            listedFor = walkingFor;
        }
        triggerAsyncUpdate();
    }
}

void NewPresetsListing::handleAsyncUpdate()
{
    // Only a walk that began after the latest request answers it, and it does so once.
    juce::Array<juce::File> files;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (listedFor != requested)
            return;
        files = listedFiles;
    }
    if (auto callback = std::exchange (onListed, nullptr))
        callback (files);
}
