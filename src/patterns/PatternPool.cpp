#include "patterns/PatternPool.h"

#include "patterns/PatternModel.h"

#include <limits>

PatternPool::PatternPool() = default;

PatternPool::~PatternPool()
{
    clear();
}

PatternModel* PatternPool::createPattern (const juce::String& text, PageHost* host)
{
    // Built outside the lock: reading a long text must not hold up the other thread.
    auto pattern = std::make_unique<PatternModel> (text, host);
    const juce::SpinLock::ScopedLockType sl (lock);
    if (nextId == std::numeric_limits<int>::max())
        return nullptr;
    const int id = nextId++;
    pattern->setId (id);
    auto* result = pattern.get();
    patterns.push_back (std::move (pattern)); // at index id: the table is as long as the ids handed out
    ++numHeld;
    return result;
}

PatternModel* PatternPool::getPattern (int id) const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return juce::isPositiveAndBelow (id, (int)patterns.size()) ? patterns[(size_t)id].get() : nullptr;
}

bool PatternPool::releasePattern (int id)
{
    std::unique_ptr<PatternModel> released;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        if (! juce::isPositiveAndBelow (id, (int)patterns.size()) || patterns[(size_t)id] == nullptr)
            return false;
        released = std::move (patterns[(size_t)id]);
        --numHeld;
    }
    return true;
}

void PatternPool::clear()
{
    std::vector<std::unique_ptr<PatternModel>> released;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        released.swap (patterns);
        // The ids handed out stay used: the table keeps its length with empty places.
        patterns.resize (released.size());
        numHeld = 0;
    }
}

int PatternPool::size() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return numHeld;
}
