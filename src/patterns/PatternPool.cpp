#include "patterns/PatternPool.h"

#include "patterns/PatternModel.h"

#include <limits>

PatternPool::PatternPool() = default;

PatternPool::~PatternPool()
{
    const juce::ScopedLock sl (lock);
    patterns.clear();
}

PatternModel* PatternPool::createPattern (const juce::String& text, PageHost* host)
{
    // Built outside the lock: reading a long text must not hold up the other thread.
    auto pattern = std::make_unique<PatternModel> (text, host);
    const juce::ScopedLock sl (lock);
    if (nextId == std::numeric_limits<int>::max())
        return nullptr;
    const int id = nextId++;
    pattern->setId (id);
    auto* result = pattern.get();
    patterns.emplace (id, std::move (pattern));
    return result;
}

PatternModel* PatternPool::getPattern (int id) const
{
    const juce::ScopedLock sl (lock);
    const auto it = patterns.find (id);
    return it == patterns.end() ? nullptr : it->second.get();
}

bool PatternPool::releasePattern (int id)
{
    std::unique_ptr<PatternModel> released;
    {
        const juce::ScopedLock sl (lock);
        const auto it = patterns.find (id);
        if (it == patterns.end())
            return false;
        released = std::move (it->second);
        patterns.erase (it);
    }
    return true;
}

void PatternPool::clear()
{
    std::map<int, std::unique_ptr<PatternModel>> released;
    {
        const juce::ScopedLock sl (lock);
        released.swap (patterns);
    }
}

int PatternPool::size() const
{
    const juce::ScopedLock sl (lock);
    return (int)patterns.size();
}
