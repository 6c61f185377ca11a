#pragma once

#include <juce_core/juce_core.h>

class PageModel;

/** What the plug-in state element reads and writes of the plug-in model: its pages, the current
    page, the change number and the preview sound. The plug-in model implements it. */
class PluginStateAccess
{
public:
    virtual ~PluginStateAccess() = default;

    virtual int getNumPages() const = 0;
    /** The page of an index 0 … getNumPages() - 1, else null. */
    virtual PageModel* getPage (int index) = 0;

    virtual int getCurrentPageIndex() const = 0;
    virtual void setCurrentPage (int index, bool force) = 0;
    virtual int getInternalChangeNumber() const = 0;
    virtual void setInternalChangeNumber (int number) = 0;

    virtual int getSoundNumber() const = 0;
    virtual juce::String getSoundName() const = 0;
    virtual void setSoundType (int soundNumber) = 0;
    /** The empty name selects the default sound. */
    virtual void setSoundName (const juce::String& name) = 0;

    /** The sub-project's page view and generate button follow the pages (nothing without one). */
    virtual void refreshSubProjectPageView() = 0;

    /** Sends the message to the model's listeners ("repaintEverything"). */
    virtual void broadcast (const juce::String& message) = 0;
};
