#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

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
    /** Held only for a look-up or an exchange of pointers, never while a pattern is made or deleted:
        the note engine looks patterns up every tick. */
    mutable juce::SpinLock lock;
    /** Indexed by id (ids count up from 0); a released id keeps an empty place. */
    std::vector<std::unique_ptr<PatternModel>> patterns;
    int numHeld = 0;
    int nextId = 0;

    JUCE_DECLARE_NON_COPYABLE (PatternPool)
};
