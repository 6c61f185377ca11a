#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

class PageHost;
class PatternModel;

/**
    Creates, owns and identifies the patterns of one plug-in instance. Ids count up from 0 in creation
    order and are never reused, so a stale id finds nothing rather than another pattern. Safe to use
    from the message thread and a generation thread at once; a returned pointer stays valid until its
    pattern is released.
*/
class PatternPool
{
public:
    PatternPool();
    ~PatternPool();

    /** A new pattern made from the pattern text, with a fresh id; null when the ids are used up. */
    PatternModel* createPattern (const juce::String& text, PageHost* host);
    /** The pattern of an id, or null. */
    PatternModel* getPattern (int id) const;
    /** Deletes the pattern of an id; false when there is none. */
    bool releasePattern (int id);
    /** Deletes every pattern; ids already handed out stay used. */
    void clear();
    /** Number of patterns held. */
    int size() const;

private:
    mutable juce::CriticalSection lock;
    std::map<int, std::unique_ptr<PatternModel>> patterns;
    int nextId = 0;

    JUCE_DECLARE_NON_COPYABLE (PatternPool)
};
