#include "RealTimeAudioThread.h"
#include "HostSession.h"

#include <cmath>

RealTimeAudioThread::RealTimeAudioThread (HostSession& s)
    : juce::Thread ("corvalis-host audio"),
      session (s)
{
}

RealTimeAudioThread::~RealTimeAudioThread()
{
    stopThread (10000);
}

void RealTimeAudioThread::run()
{
    const auto sampleRate = session.getOptions().sampleRate;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        // A block is due when the samples before it have been played; one that is late runs at once.
        const auto due = start + 1000.0 * static_cast<double> (session.getPosition()) / sampleRate;
        const auto early = due - juce::Time::getMillisecondCounterHiRes();
        if (early > 0.0)
        {
            wait (static_cast<int> (std::ceil (early)));
            continue;
        }
        if (! session.processNextBlock())
            break;
    }
    finished = true;
}
