#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class HostSession;

/** The host's audio device: processes the session's blocks one after the other, each when the
    wall clock reaches its start, as a sound card would ask for them. Ends by itself when the
    run's length is reached. */
class RealTimeAudioThread : public juce::Thread
{
public:
    explicit RealTimeAudioThread (HostSession& session);
    ~RealTimeAudioThread() override;

    /** True once every block of the run has been processed. */
    bool hasFinished() const noexcept { return finished.load(); }

    void run() override;

private:
    HostSession& session;
    std::atomic<bool> finished{ false };
};
