#pragma once

#include "ui/sequencer/PageBorderComponent.h"
#include "ui/sequencer/PatternComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PageModel;
class PluginModel;

/** The scrolled body of a page view: the trigger type, the page's chord effects and the thirty
    pattern rows. */
class PageBodyComponent : public juce::Component, public juce::ActionListener
{
public:
    PageBodyComponent (PageModel& page, PluginModel& model);
    ~PageBodyComponent() override;

    /** Listens to the new page from now on (the rows are moved by the page view). */
    void setPage (PageModel& newPage);
    PageModel& getPage() const noexcept { return *page; }
    void updateFromModel();

    /** The trigger-type list's change (ids 1 … 3 for the trigger types 0 … 2). */
    void chooseTriggerType (int id);
    /** The chain editor of the page's transformer ("Page CFX"). */
    void editTransformer();

    int getNumRows() const noexcept { return rows.size(); }
    PatternComponent* getRow (int index) const noexcept { return rows[index]; }
    juce::ComboBox& getTriggerTypeBox() noexcept { return triggerTypeBox; }

    void actionListenerCallback (const juce::String&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    PageModel* page;
    PluginModel& pluginModel;
    juce::ComboBox triggerTypeBox;
    juce::TextButton pageCfxButton{ "Page CFX" };
    juce::OwnedArray<PatternComponent> rows;

    JUCE_DECLARE_NON_COPYABLE (PageBodyComponent)
};

/** One page of the instance: the body of thirty pattern rows in a scrolling view with the page
    header as a strip below. It is pointed at other pages, never rebuilt. */
class PageComponent : public juce::Component
{
public:
    PageComponent (PageModel& page, PluginModel& model);
    ~PageComponent() override;

    void setPageModel (PageModel& newPage);
    PageModel& getPageModel() const noexcept { return *page; }
    void scrollToTop();

    PageBodyComponent& getBody() noexcept { return body; }
    PageBorderComponent& getHeader() noexcept { return header; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    PageModel* page;
    PageBorderComponent header;
    juce::Viewport viewport;
    PageBodyComponent body;

    JUCE_DECLARE_NON_COPYABLE (PageComponent)
};
