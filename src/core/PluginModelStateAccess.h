#pragma once

#include "storage/PluginStateAccess.h"

class PluginModel;

/**
    The plug-in state element's view of one plug-in model: its pages, the current page, the change
    number and the preview sound. A separate object because the model's own page selection answers
    whether it selected, which the state reader does not ask.

    Message thread only.
*/
class PluginModelStateAccess : public PluginStateAccess
{
public:
    explicit PluginModelStateAccess (PluginModel& model);

    int getNumPages() const override;
    PageModel* getPage (int index) override;
    int getCurrentPageIndex() const override;
    void setCurrentPage (int index, bool force) override;
    int getInternalChangeNumber() const override;
    void setInternalChangeNumber (int number) override;
    int getSoundNumber() const override;
    juce::String getSoundName() const override;
    void setSoundType (int soundNumber) override;
    void setSoundName (const juce::String& name) override;
    void refreshSubProjectPageView() override;
    void broadcast (const juce::String& message) override;

private:
    PluginModel& model;

    JUCE_DECLARE_NON_COPYABLE (PluginModelStateAccess)
};
