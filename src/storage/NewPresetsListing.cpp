#include "storage/NewPresetsListing.h"

#include "storage/PresetFolders.h"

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
        wanted = true;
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
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (! wanted || threadShouldExit())
            {
                walking = false;
                return;
            }
            wanted = false;
        }
        auto files = findNewPresetFiles ([this] { return threadShouldExit(); });
        {
            const std::lock_guard<std::mutex> guard (lock);
            listedFiles = std::move (files);
        }
        triggerAsyncUpdate();
    }
}

void NewPresetsListing::handleAsyncUpdate()
{
    juce::Array<juce::File> files;
    {
        const std::lock_guard<std::mutex> guard (lock);
        files = listedFiles;
    }
    if (onListed)
        onListed (files);
}
