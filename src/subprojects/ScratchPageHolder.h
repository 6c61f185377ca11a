#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class PageHost;
class PageModel;
class PatternModel;

/** Pairs the plug-in model with a scratch page (index 1234): a page in no page slot that sends no
    messages and takes its thirty patterns from the model's pool, giving them back when it goes. */
class ScratchPageHolder
{
public:
    static constexpr int scratchPageIndex = 1234;

    explicit ScratchPageHolder (PageHost& pluginModel);
    ~ScratchPageHolder();

    PageModel& getPage() noexcept { return *page; }
    PageHost& getPluginModel() noexcept { return pluginModel; }

    /** Rewrites the pattern (of any page) as hits spread evenly over steps, starting on a hit:
        every note lasts one step; the pattern ends up active, with 24 ticks a step and input-note
        mode. steps is kept within 1 … 512, hits at 1 or more (hits ≥ steps: a hit on every step). */
    void writeEvenRhythm (PatternModel& pattern, int steps, int hits);
    /** The step text writeEvenRhythm starts from, e.g. (8, 3) gives "0|-|-|0|-|0|-|-". */
    static juce::String evenRhythmText (int steps, int hits);

private:
    PageHost& pluginModel;
    std::unique_ptr<PageModel> page;

    JUCE_DECLARE_NON_COPYABLE (ScratchPageHolder)
};
