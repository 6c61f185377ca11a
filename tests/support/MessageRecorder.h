#pragma once

#include "support/TestSupport.h"

#include <juce_events/juce_events.h>

/** Records the action messages of one broadcaster in the order they arrive on the message thread. */
class MessageRecorder : public juce::ActionListener
{
public:
    explicit MessageRecorder (juce::ActionBroadcaster& source)
        : broadcaster (source)
    {
        broadcaster.addActionListener (this);
    }

    ~MessageRecorder() override { broadcaster.removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override
    {
        if (message == flushMarker)
            flushed = true;
        else
            messages.add (message);
    }

    /** Delivers everything sent so far: messages are posted in order, so a marker sent now
        arrives after all of them. A second round lets re-sent messages (a model passing on
        those of its parts) arrive as well. */
    juce::StringArray take()
    {
        for (int round = 0; round < 2; ++round)
        {
            flushed = false;
            broadcaster.sendActionMessage (flushMarker);
            pumpMessagesUntil ([this] { return flushed; });
        }
        auto result = messages;
        messages.clear();
        return result;
    }

    int count (const juce::String& message)
    {
        int n = 0;
        for (const auto& m : take())
            n += m == message ? 1 : 0;
        return n;
    }

private:
    static constexpr const char* flushMarker = "__recorderFlush__";
    juce::ActionBroadcaster& broadcaster;
    juce::StringArray messages;
    bool flushed = false;
};
