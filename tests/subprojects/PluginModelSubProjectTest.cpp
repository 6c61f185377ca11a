// A sub-project installed into the plug-in model through its test-only entry point: the model
// hands it page switches, its element goes into the pages, and it is started once.
#include "core/PluginModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProjectQuibb.h"

#include <gtest/gtest.h>

namespace
{
// Counts the model's calls to firstStart and beforeGenerateButtonUpdate so the tests can check how
// many of each arrive; all other behaviour comes from the base engine.
class CountingRhythmEngine : public SubProjectQuibb
{
public:
    using SubProjectQuibb::SubProjectQuibb;
    void firstStart() override { ++starts; }
    void beforeGenerateButtonUpdate() override { ++viewRefreshes; }
    int starts = 0;
    int viewRefreshes = 0;
};
} // namespace

TEST (PluginModelSubProject, TheProductHasNoneAndItsPagesCarryNoElement)
{
    PluginModel model;
    EXPECT_EQ (model.getSubProject(), nullptr);
    // With no engine installed, the page is written in the older format, with version code 3.0 and
    // no subProject child.
    auto page = model.getLoadSave().writePageXml (*model.getPage (0), 0, false);
    EXPECT_EQ (page->getStringAttribute ("versionCode"), "3.0");
    EXPECT_EQ (page->getChildByName ("subProject"), nullptr);
    EXPECT_TRUE (model.setCurrentPage (2, false)); // guarded use of the empty pointer
    model.showFirstStartPage();
}

TEST (PluginModelSubProject, AnInstalledEngineFollowsThePagesAndIsStartedOnce)
{
    PluginModel model;
    auto owned = std::make_unique<CountingRhythmEngine> (model);
    auto& engine = *owned;
    // The model takes ownership, so engine is only a reference into the moved object and stays
    // usable while model lives; installing already generates page 0, which gives it length 12.
    model.installSubProjectForTesting (std::move (owned));

    EXPECT_TRUE (model.getPage (0)->getSubProjectGeneratedDataBefore());
    EXPECT_EQ (model.getPage (0)->getPattern (0)->getLength(), 12);

    // Max length is set for page 3 before the switch, so the generation the switch triggers gives
    // that page's first pattern length 5 and a checksum matching the current values.
    engine.maxLength.setValue (5, 3, false);
    ASSERT_TRUE (model.setCurrentPage (3, false));
    EXPECT_EQ (engine.getCurrentPageIndex(), 3);
    EXPECT_EQ (model.getPage (3)->getPattern (0)->getLength(), 5);
    EXPECT_EQ (engine.getStoredChecksum (3), engine.computeChecksum (3));

    // With an engine installed, the page is written as version 1.0.0 with a subProject child that
    // carries the page's parameter values.
    auto page = model.getLoadSave().writePageXml (*model.getPage (3), 3, false);
    EXPECT_EQ (page->getStringAttribute ("versionCode"), "1.0.0");
    ASSERT_NE (page->getChildByName ("subProject"), nullptr);
    EXPECT_EQ (page->getChildByName ("subProject")->getIntAttribute ("maxLength"), 5);

    model.showFirstStartPage();
    model.showFirstStartPage();
    EXPECT_EQ (engine.starts, 1);
}

TEST (PluginModelSubProject, ReadingAPluginStateRefreshesTheEnginesView)
{
    PluginModel model;
    auto owned = std::make_unique<CountingRhythmEngine> (model);
    auto& engine = *owned;
    model.installSubProjectForTesting (std::move (owned));
    juce::XmlElement state ("Dawnhollow");
    state.createNewChildElement ("general");

    // The count is taken after installing, so only the refresh caused by readState is measured.
    const int before = engine.viewRefreshes;
    model.getLoadSave().readState (state, model.getStateAccess());
    EXPECT_EQ (engine.viewRefreshes, before + 1);
}
