/*
 * A SubProjectHost for tests that builds one PageModel per page index on a shared TestPageHost and
 * loads page files through a real LoadSave. It records each request an engine makes (web pages
 * opened, transform requests, row-edit keeps, editor shows) in public fields the test reads
 * afterwards. Before acting, a test sets current, transformAnswer, acceptRowEdit or dialogs to
 * steer the answers. install then hands back an engine already on page 0.
 */
#pragma once

#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/TestPageHost.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProject.h"
#include "subprojects/SubProjectHost.h"
#include "support/NullSettingsHost.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/** The instance a sub-project is installed into for a test: twelve real pages, a real page reader,
    and folders of the test's own. Installing an engine is what the product never does. */
class SubProjectTestHost : public SubProjectHost
{
public:
    explicit SubProjectTestHost (const juce::File& folder = {})
        : dataFolder (folder.getChildFile ("data")),
          settingsFolder (folder.getChildFile ("settings"))
    {
        /* Every page shares pageHost, which is declared before pages and so is already constructed
           here. */
        for (int i = 0; i < SubProject::numPages; ++i)
            pages.push_back (std::make_unique<PageModel> (pageHost, i));
    }

    PageHost& getPageHost() override { return pageHost; }
    /* current is not range-checked, so a test must keep it between 0 and SubProject::numPages - 1. */
    PageModel* getCurrentPage() const override { return pages[(size_t)current].get(); }
    bool loadPageFile (PageModel& page, const juce::File& file, bool fullSettings, bool withChannel) override
    {
        return loadSave.loadPageFile (page, file, fullSettings, withChannel);
    }
    juce::File getDataFolder() const override { return dataFolder; }
    juce::File getSettingsFolder() const override { return settingsFolder; }
    UserDialogs* getUserDialogs() override { return dialogs; }
    void openWebPage (const juce::String& address) override { openedPages.add (address); }

    void chooseInputTransform (const juce::String& currentText, bool fullChord,
                               std::function<void (const juce::String&)> onChosen) override
    {
        /* The full-chord flag shows up as a suffix, so "C E G" asked with fullChord true is
           recorded as "C E G [full chord]". */
        transformRequests.add (currentText + (fullChord ? " [full chord]" : ""));
        /* The answer comes at once, inside the call, so a caller sees transformAnswer ("cancel"
           unless the test changes it) before chooseInputTransform returns. */
        if (onChosen != nullptr)
            onChosen (transformAnswer);
    }
    bool keepStateBeforeRowEdit() override
    {
        ++keptStates;
        /* Every call is counted, whether acceptRowEdit accepts the edit or refuses it. */
        return acceptRowEdit;
    }
    void showPatternPageEditor (const RowEditRequest* request, CallBackReceiver* receiver) override
    {
        ++editorShown;
        lastReceiver = receiver;
        /* The host keeps its own copy, so the test can still read the request after the call
           returns; a null request clears the one kept before. */
        lastRequest.reset (request != nullptr ? new RowEditRequest (*request) : nullptr);
    }

    /** The test's way of installing an engine: page 0 forced, as an installer would. */
    template <typename Engine> std::unique_ptr<Engine> install()
    {
        auto engine = std::make_unique<Engine> (*this);
        engine->setPage (0, true);
        engine->refreshPageView();
        return engine;
    }

    PageModel& page (int index) { return *pages[(size_t)index]; }

    TestPageHost pageHost;
    NullSettingsHost settings;
    LoadSave loadSave{ settings, "Corvalis", "1.0.0" };
    std::vector<std::unique_ptr<PageModel>> pages;
    int current = 0;
    juce::File dataFolder, settingsFolder;
    UserDialogs* dialogs = nullptr;
    juce::StringArray openedPages;
    juce::StringArray transformRequests;
    juce::String transformAnswer = "cancel";
    int keptStates = 0;
    bool acceptRowEdit = true;
    int editorShown = 0;
    CallBackReceiver* lastReceiver = nullptr;
    std::unique_ptr<RowEditRequest> lastRequest;
};

/** The notes (step indices) of a pattern's steps in use. */
inline juce::Array<int> notePositions (PatternModel& pattern)
{
    juce::Array<int> positions;
    /* Only steps that are notes count, so a length-4 pattern with notes at steps 0 and 2 gives [0,
       2]. */
    for (int i = 0; i < pattern.getLength(); ++i)
        if (pattern.getStep (i)->isNote())
            positions.add (i);
    return positions;
}
