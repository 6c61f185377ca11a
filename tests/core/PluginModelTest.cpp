/*
 * Tests a new PluginModel's pattern pool and page layout, the rules for selecting the current page
 * and when selecting it sends pageChange, and the internal change number that counts edits to the
 * twelve pages only after a gate opening ten seconds after creation.
 */
#include "core/PluginModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "subprojects/ScratchPageHolder.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// 390 patterns: 30 for the scratch page with ids 0 to 29, then 30 for each of the twelve pages,
// page k holding 30 + 30k to 59 + 30k, so page 11 holds 360 to 389 and the next created pattern
// gets id 390.
TEST (PluginModel, NewInstanceHoldsScratchPageThenTwelvePagesOfPatterns)
{
    PluginModel model;
    EXPECT_EQ (model.getPatternPool().size(), 390);

    const auto scratchIds = model.getScratchPageHolder().getPage().getPatternIds();
    ASSERT_EQ (scratchIds.size(), 30);
    EXPECT_EQ (scratchIds.getFirst(), 0);
    EXPECT_EQ (scratchIds.getLast(), 29);
    for (int k = 0; k < PluginModel::numPages; ++k)
    {
        const auto ids = model.getPage (k)->getPatternIds();
        ASSERT_EQ (ids.size(), 30) << k;
        EXPECT_EQ (ids.getFirst(), 30 + 30 * k) << k;
        EXPECT_EQ (ids.getLast(), 59 + 30 * k) << k;
    }

    auto* first = model.getPatternById (30);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->toTextWhole(), "0|-|1|-|2|-");
    EXPECT_EQ (first->isActive(), 1);
    EXPECT_EQ (model.getPage (0)->getPatternTriggerType(), 1);

    auto* created = model.createPattern ("1|2");
    ASSERT_NE (created, nullptr);
    EXPECT_EQ (created->getId(), 390);
    EXPECT_EQ (created->toTextWhole(), "1|2");
}

// Only indices 0 to 11 are accepted; a refused index leaves page 0 current.
TEST (PluginModel, SetCurrentPageRefusesIndexOutsideTheTwelvePages)
{
    PluginModel model;
    for (int index : { -1, 12, 31, 1234 })
    {
        EXPECT_FALSE (model.setCurrentPage (index, true)) << index;
        EXPECT_EQ (model.getCurrentPageIndex(), 0) << index;
        EXPECT_NE (model.getCurrentPage(), nullptr);
    }
    EXPECT_TRUE (model.setCurrentPage (11, false));
    EXPECT_EQ (model.getCurrentPage(), model.getPage (11));
}

// Only a call with the second argument true sends pageChange; with selection disallowed a call
// leaves page 0 current.
TEST (PluginModel, PageSelectionSendsPageChangeOnlyWhenItSelects)
{
    PluginModel model;
    MessageRecorder recorder (model);
    model.setCurrentPage (0, false);
    EXPECT_FALSE (pumpMessagesUntil ([&] { return recorder.count ("pageChange") > 0; }, 100));
    model.setCurrentPage (0, true);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return recorder.count ("pageChange") == 1; }));

    model.setPageSelectionAllowed (false);
    model.setCurrentPage (3, false);
    EXPECT_EQ (model.getCurrentPageIndex(), 0);
}

TEST (PluginModel, ChangeNumberCountsOnlyAfterTheGateOpensAndWrapsAt998)
{
    PluginModel model;
    // The gate opens ten seconds after creation, which a loaded machine may spend in the
    // constructor itself: the clock starts here.
    model.setCreationTimeForTesting (juce::Time::getMillisecondCounterHiRes());
    model.getPage (0)->setSwing (0.6);
    EXPECT_EQ (model.getInternalChangeNumber(), 0);

    // Creation moved 11 seconds back puts the model past the ten-second gate, so the next edit
    // counts.
    model.setCreationTimeForTesting (juce::Time::getMillisecondCounterHiRes() - 11000.0);
    model.getPage (0)->setSwing (0.7);
    EXPECT_EQ (model.getInternalChangeNumber(), 1);

    // From 997 the next change gives 0, not 998.
    model.setInternalChangeNumber (997);
    model.getPage (0)->setSwing (0.5);
    EXPECT_EQ (model.getInternalChangeNumber(), 0);

    // The scratch page and a loading model never count.
    model.getScratchPageHolder().getPage().setSwing (0.6);
    const int previous = model.setLoading (1);
    model.getPage (0)->setSwing (0.6);
    model.setLoading (previous);
    EXPECT_EQ (model.getInternalChangeNumber(), 0);
}
