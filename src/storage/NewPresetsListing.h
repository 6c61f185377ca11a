#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <mutex>

/**
    Lists the preset files of the presets_new folder (findNewPresetFiles) on a thread of its own
    and hands the list to the message thread, so that no walk of the folder holds the message
    thread up.

    A listing asked for while one runs is made again once that one ends, and only the latest
    callback is called. Deleting the listing stops its walk at the next folder and drops a list
    not handed over yet.

    Threads: list and the callbacks belong to the message thread.
*/
class NewPresetsListing : private juce::Thread, private juce::AsyncUpdater
{
public:
    using Listed = std::function<void (const juce::Array<juce::File>& files)>;

    NewPresetsListing();
    ~NewPresetsListing() override;

    /** Starts a listing and returns at once; onListed follows on the message thread with the
        files, in the order of their names. */
    void list (Listed onListed);

private:
    void run() override;
    void handleAsyncUpdate() override;

    std::mutex lock;
    bool wanted = false;  // a listing asked for and not started yet
    bool walking = false; // the thread is in its loop and takes requests on
    juce::Array<juce::File> listedFiles;
    Listed onListed; // message thread only

    JUCE_DECLARE_NON_COPYABLE (NewPresetsListing)
};
