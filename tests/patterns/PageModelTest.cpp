/*
 * Tests PageModel against TestPageHost, whose pattern pool, change counter and flags let each test
 * see what a page does to its host. A page fills 30 slots with patterns from the pool. Pages with
 * indexes such as 31, 1234 and 424242 act as scratch pages: they send no messages and give their
 * patterns back to the pool when destroyed, while a real page such as 5 leaves its patterns there.
 * Settings are checked through the messages a MessageRecorder collects and through the host's
 * change number, and the last test builds scratch pages on a second thread while the main thread
 * reads a real page.
 */
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/TestPageHost.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{
/** Sets the patterns of the first slots: active flag and input source, one pair per slot. */
void arrange (PageModel& page, std::initializer_list<std::pair<int, int>> activeAndSource)
{
    // Fills slots from 0 upward, one pair each; slots not listed keep their defaults.
    int slot = 0;
    for (const auto& [active, source] : activeAndSource)
    {
        auto* p = page.getPattern (slot++);
        p->setActive (active, false);
        p->setInputSource (source);
    }
}
} // namespace

TEST (PageModel, NewPageDefaults)
{
    TestPageHost host;
    PageModel page (host, 0);
    // Collecting the ids in a set shows that all 30 are distinct.
    std::set<int> ids;
    for (auto id : page.getPatternIds())
        ids.insert (id);
    EXPECT_EQ (ids.size(), 30u);
    // Every pattern of the page sits in the host's pool.
    EXPECT_EQ (host.pool.size(), 30);
    for (auto* p : page.getAllPatterns())
    {
        EXPECT_EQ (p->toTextWhole(), "0|-|-|-");
        EXPECT_EQ (p->isActive(), 0);
        EXPECT_EQ (p->getPage(), &page);
    }
    EXPECT_EQ (page.getPatternTriggerType(), 1);
    EXPECT_DOUBLE_EQ (page.getSwing(), 0.5);
    EXPECT_EQ (page.getSwingType(), 16);
    EXPECT_DOUBLE_EQ (page.getSpeedModificator(), 1.0);
    EXPECT_EQ (page.getDeterministicFactor(), -1);
    EXPECT_EQ (page.getArpType(), 0);
    EXPECT_EQ (page.getScaleModel()->getDisplayName(), "C Chromatic");
    // Slots outside 0 … 29 give null.
    EXPECT_EQ (page.getPattern (30), nullptr);
    EXPECT_EQ (page.getPattern (-1), nullptr);
}

TEST (PageModel, MessagesAndChangeNumber)
{
    TestPageHost host;
    // The counter starts one below its wrap point: 997 + 1 taken modulo 998 is 0.
    host.changeNumber = 997;
    PageModel page (host, 0);
    MessageRecorder recorder (page);
    page.setSwing (0.6);
    // Setting the same swing again sends no second message and counts as no change.
    page.setSwing (0.6);
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "swingChange" }));
    EXPECT_EQ (host.changeNumber, 0); // (997 + 1) modulo 998

    // A change of the input transformer sends its own message and bumps the counter to 1.
    page.getInputTransformer()->setFromText ("1,0,0,0,0,0,0_");
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "setInputTransformerValues" }));
    EXPECT_EQ (host.changeNumber, 1);

    // With reportChanges off the page still sends its message, but the counter stays at 1.
    host.reportChanges = false;
    page.setTags ("bass");
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "tagsChange" }));
    EXPECT_EQ (host.changeNumber, 1);

    // While the host is loading, setters send nothing.
    host.loading = true;
    page.setOctShift (1);
    EXPECT_TRUE (recorder.take().isEmpty());
    host.loading = false;
    // A silent page sends nothing either, yet the value is still stored.
    page.setSilent (true);
    page.setOctShift (2);
    EXPECT_TRUE (recorder.take().isEmpty());
    EXPECT_EQ (page.getOctShift(), 2);
}

TEST (PageModel, ScratchPagesAreSilent)
{
    TestPageHost host;
    for (int index : { 31, 1234, 424242 })
    {
        // Each scratch index gets a fresh page and fresh recorders on the page and on its first
        // pattern.
        PageModel page (host, index);
        MessageRecorder recorder (page);
        MessageRecorder patternRecorder (*page.getPattern (0));
        page.setSwing (0.7);
        page.setPatternTriggerType (2);
        page.getInputTransformer()->setSlotValue (0, 6);
        page.getPattern (0)->setWeight (3);
        EXPECT_TRUE (recorder.take().isEmpty()) << index;
        EXPECT_TRUE (patternRecorder.take().isEmpty()) << index;
        // Neither the page nor its pattern counts toward the host's change number.
        EXPECT_EQ (host.changeNumber, 0) << index;
    }
    // The engine is reset whether or not the page is silent.
    EXPECT_EQ (host.playbackResets, 3);
}

TEST (PageModel, TemporaryPagesReleaseTheirPatterns)
{
    TestPageHost host;
    PageModel kept (host, 0);
    const int start = host.pool.size();
    int lastId = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // A thousand scratch pages, each destroyed at the end of its pass.
        PageModel temporary (host, 424242);
        // Ids keep rising across pages: each new page's first id is above the previous page's
        // last.
        EXPECT_GT (temporary.getPatternIds().getFirst(), lastId); // ids are never reused
        lastId = temporary.getPatternIds().getLast();
    }
    // Every scratch page gave its 30 patterns back, so the pool is as large as before.
    EXPECT_EQ (host.pool.size(), start);

    const auto ids = kept.getPatternIds();
    {
        // Page 5 is destroyed at the end of this block.
        PageModel real (host, 5);
    }
    EXPECT_EQ (host.pool.size(), start + 30); // a real page leaves its patterns in the pool
    // Page 0's patterns are still found by id.
    for (auto id : ids)
        EXPECT_NE (host.pool.getPattern (id), nullptr);
}

TEST (PageModel, PatternGroups)
{
    TestPageHost host;
    PageModel page (host, 0);
    // P, C1, C2 (inactive), C3, Q
    arrange (page, { { 1, 0 }, { 1, -1 }, { 0, -1 }, { 1, -1 }, { 1, 2 } });
    const auto ids = page.getPatternIds();

    // Parent slot 0 (source 0) groups with the active children in slots 1 and 3; the inactive slot
    // 2 is left out.
    EXPECT_EQ (page.getPatternGroup (ids[0]), juce::Array<int> ({ ids[0], ids[1], ids[3] }));
    EXPECT_EQ (page.findParentPatternSlot (0), 3);
    // Parents 0 and 1 give slots 3 and 4 here; there is no third parent, so -1.
    EXPECT_EQ (page.findParentPatternSlot (1), 4);
    EXPECT_EQ (page.findParentPatternSlot (2), -1);
    // Slot 4 has an input source of its own, so it starts a group with no children.
    EXPECT_EQ (page.getPatternGroup (ids[4]), juce::Array<int> ({ ids[4] }));
    // Only active parents are listed; there are four active patterns in all, two of them parents.
    EXPECT_EQ (page.getActivePatterns (false), juce::Array<int> ({ ids[0], ids[4] }));
    EXPECT_EQ (page.countActivePatterns(), 4);
    EXPECT_EQ (page.countActiveParentPatterns(), 2);
    // Index 2 gives the pattern in slot 1, and index 5 gives null.
    EXPECT_EQ (page.getActivePattern (2), page.getPattern (1));
    EXPECT_EQ (page.getActivePattern (5), nullptr);
    EXPECT_EQ (page.findActivePatternSlot (1), 4);
    EXPECT_EQ (page.findActivePatternSlot (2), -1);
    EXPECT_EQ (page.getFirstActiveParentPattern(), page.getPattern (0));

    // Marking slot 4 to start here narrows the list to that parent when true is passed.
    page.getPattern (4)->setStartHere (1);
    EXPECT_EQ (page.getActivePatterns (true), juce::Array<int> ({ ids[4] }));
}

TEST (PageModel, CopyActivePatterns)
{
    TestPageHost host;
    PageModel source (host, 0), target (host, 1);
    arrange (source, { { 1, 0 }, { 1, 0 }, { 1, 0 }, { 1, 0 }, { 1, 0 }, { 1, 0 } });
    // Six active patterns don't fit from slot 25 of 30, so nothing is copied; from slot 24 they
    // fill slots 24 to 29.
    EXPECT_TRUE (target.copyActivePatternsFrom (source, 25).isEmpty());

    source.getPattern (1)->setFromText ("MODE_FULL_CHORD 3|#");
    source.getPattern (1)->setChannel (4);
    const auto copied = target.copyActivePatternsFrom (source, 24);
    ASSERT_EQ (copied.size(), 6);
    // The second copy lands in slot 25.
    EXPECT_EQ (copied[1], target.getPattern (25));
    // The mode header leaves the text and becomes the mode, 2 for MODE_FULL_CHORD; channel and
    // active flag come along.
    EXPECT_EQ (copied[1]->toTextWhole(), "3|#");
    EXPECT_EQ (copied[1]->getMode(), 2);
    EXPECT_EQ (copied[1]->getChannel(), 4);
    EXPECT_EQ (copied[1]->isActive(), 1);
}

TEST (PageModel, CopyPatternGroup)
{
    TestPageHost host;
    PageModel source (host, 0), target (host, 1);
    // The source holds a parent in slot 0 with one child; the target holds a parent in slot 0
    // whose text is 9.
    arrange (source, { { 1, 0 }, { 1, -1 } });
    source.getPattern (0)->setFromText ("1|2");
    source.getPattern (1)->setFromText ("3");
    arrange (target, { { 1, 0 } });
    target.getPattern (0)->setFromText ("9");

    // The copied group goes after the target's slot 0 as two children, so that group grows to
    // three and the page keeps 30 slots.
    const auto inserted = target.copyPatternGroupFrom (0, source, 0);
    ASSERT_EQ (inserted.size(), 2);
    EXPECT_EQ (target.getPattern (0)->toTextWhole(), "9");
    EXPECT_EQ (target.getPattern (1)->toTextWhole(), "1|2");
    EXPECT_EQ (target.getPattern (2)->toTextWhole(), "3");
    EXPECT_EQ (target.getPattern (1)->getInputSource(), -1);
    EXPECT_EQ (target.getPattern (2)->getInputSource(), -1);
    EXPECT_EQ (target.getPatternGroup (target.getPatternIds()[0]).size(), 3);
    EXPECT_EQ (target.getPatternIds().size(), 30);

    PageModel empty (host, 2);
    // On a page with no active patterns the first copy becomes a parent, input source 0.
    const auto asParents = empty.copyPatternGroupFrom (0, source, 0);
    ASSERT_EQ (asParents.size(), 2);
    EXPECT_EQ (empty.getPattern (0)->getInputSource(), 0);
    // The source has no second group, so nothing is copied.
    EXPECT_TRUE (empty.copyPatternGroupFrom (0, source, 1).isEmpty());
}

TEST (PageModel, Reset)
{
    TestPageHost host;
    PageModel page (host, 0);
    page.setSwing (0.6);
    page.setSpeedModificator (2.0);
    page.setPresetName ("a/b");
    page.setTags ("pluck");
    page.setArpType (1);
    page.getScaleModel()->setScaleNumber (0);
    page.getInputTransformer()->setFromText ("6,0,0,0,0,0,0_");
    page.setPatternTriggerType (2);
    page.getPattern (3)->setFromText ("1|2|3");
    page.getPattern (3)->setChannel (5);

    // reset (false, false) clears arpeggio, input transformer and pattern texts but keeps swing,
    // speed, names, tags, scale and channels.
    page.reset (false, false);
    EXPECT_DOUBLE_EQ (page.getSwing(), 0.6);
    EXPECT_DOUBLE_EQ (page.getSpeedModificator(), 2.0);
    EXPECT_EQ (page.getPresetName(), "a/b");
    EXPECT_EQ (page.getTags(), "pluck");
    EXPECT_EQ (page.getScaleModel()->getScaleNumber(), 0);
    EXPECT_EQ (page.getArpType(), 0);
    EXPECT_EQ (page.getInputTransformer()->getText(), "");
    EXPECT_EQ (page.getPattern (3)->toTextWhole(), "0|-|-|-");
    EXPECT_EQ (page.getPattern (3)->getChannel(), 5);

    // reset (true, true) also restores swing, tags, scale and channels; trigger type 2 survives
    // both resets.
    page.reset (true, true);
    EXPECT_DOUBLE_EQ (page.getSwing(), 0.5);
    EXPECT_EQ (page.getTags(), "");
    EXPECT_EQ (page.getScaleModel()->getText(), "0011111111111");
    EXPECT_EQ (page.getPattern (3)->getChannel(), 1);
    EXPECT_EQ (page.getPatternTriggerType(), 2);
}

TEST (PageModel, HasContent)
{
    TestPageHost host;
    PageModel page (host, 0);
    EXPECT_FALSE (page.hasContent());
    // The host's transformer, not the page's, is changed, and that alone gives the page content.
    host.transformer.setFromText ("8,0,0,0,0,0,0_");
    EXPECT_TRUE (page.hasContent());
    // Trigger type 0 turns that content off again.
    page.setPatternTriggerType (0);
    EXPECT_FALSE (page.hasContent());
    // A pattern with mode 4 counts as content on its own.
    page.getPattern (7)->setMode (4);
    EXPECT_TRUE (page.hasContent());
}

TEST (PageModel, ScratchPagesOnAGenerationThread)
{
    // Patch scripts build scratch pages on the generation thread while the message thread reads
    // the instance's own pages from the same pool.
    TestPageHost host;
    PageModel page (host, 0);
    const int start = host.pool.size();
    // Atomic so the main loop sees the flag the generation thread sets.
    std::atomic<bool> done{ false };
    std::thread generation (
        [&]
        {
            for (int i = 0; i < 200; ++i)
            {
                // Each scratch page takes patterns from the shared pool and gives them back when
                // it leaves scope.
                PageModel scratch (host, 424242);
                scratch.getPattern (i % 30)->setFromText ("0|1|2|#");
                scratch.getPattern (0)->setActive (1, true);
            }
            done = true;
        });
    // The real page's patterns must keep their four default steps while scratch pages come and go.
    while (! done)
        for (auto* p : page.getAllPatterns())
            EXPECT_EQ (p->getLength(), 4);
    generation.join();
    // All 200 scratch pages gave their patterns back.
    EXPECT_EQ (host.pool.size(), start);
}
