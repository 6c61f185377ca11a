#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CallBackReceiver;
class PageHost;
class PageModel;
class UserDialogs;

/**
    What a sub-project engine needs of the plug-in instance that would own it: the pages it writes,
    the page-file reader, the folders its presets and markers live in, the dialogs, and the
    sequencer screens it hands work to. The plug-in model implements it; the core itself creates no
    sub-project (only tests install one).

    Message thread only.
*/
class SubProjectHost
{
public:
    virtual ~SubProjectHost() = default;

    /** The pages' host: pattern pool, change number, page-engine resets. */
    virtual PageHost& getPageHost() = 0;
    /** The page the instance shows (0 … 11). */
    virtual PageModel* getCurrentPage() const = 0;
    /** Ends a background generation that writes the instance's pages; an engine calls it before
        it writes the current page. The default has none to end. */
    virtual void stopPageGeneration() {}

    /** Reads a ".pge" file into the page (the load/save service's page reader). */
    virtual bool loadPageFile (PageModel& page, const juce::File& file, bool fullSettings, bool withChannel) = 0;

    /** The product's "data" folder: preset folders of the engines. */
    virtual juce::File getDataFolder() const;
    /** The settings folder: one-time markers. */
    virtual juce::File getSettingsFolder() const;

    /** Message boxes and questions; null shows nothing. */
    virtual UserDialogs* getUserDialogs() { return nullptr; }
    /** Opens a web page in the default browser. */
    virtual void openWebPage (const juce::String& address);

    /** The page header of the sequencer screens in its embedded form, for the engine's editor;
        null when the instance has none. */
    virtual std::unique_ptr<juce::Component> createPageView() { return nullptr; }
    /** Points a page view made by createPageView at the current page. */
    virtual void showCurrentPageIn (juce::Component& pageView) { juce::ignoreUnused (pageView); }

    /** The row editor of the chord-transform engine: the pattern page editor takes over the
        current page. The default does nothing. */
    struct RowEditRequest
    {
        juce::String ownPattern;
        int channel = 1;
        int octave = 0;
        juce::String speed;
        bool repeatOn = false;
        double velocity = 1.0;
        int triggerType = 1;
        juce::String inputTransform;
    };
    /** Before the page is emptied: keeps the instance's state and the page for the editor's
        "cancel" (the load/save service's kept state and the page buffer). False when no editor can
        take the edit (none open, or an edit already running): the page must then stay as it is. */
    virtual bool keepStateBeforeRowEdit() { return false; }
    /** Shows the pattern page editor on the current page; when request is given, its row
        settings are applied first. receiver gets the edited pattern text. */
    virtual void showPatternPageEditor (const RowEditRequest* request, CallBackReceiver* receiver)
    {
        juce::ignoreUnused (request, receiver);
    }
    /** The input-transformer chain dialog; onChosen gets the chain text or "cancel", later, on the
        message thread. The default answers "cancel". */
    virtual void chooseInputTransform (const juce::String& current, bool fullChordVariant,
                                       std::function<void (const juce::String&)> onChosen);
};
