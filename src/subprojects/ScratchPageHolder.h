#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class PageHost;
class PageModel;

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

private:
    PageHost& pluginModel;
    std::unique_ptr<PageModel> page;

    JUCE_DECLARE_NON_COPYABLE (ScratchPageHolder)
};
