/*
 * Tests the generator's patches page: tiles in one column 95 pixels apart, filtered tiles hidden
 * with those after them moving up, which tiles count as showing for a scroll window, generation of
 * only the showing tiles and the active patch, and the swap between progress bar and enabled drag
 * area as results go stale and arrive. Further tests cover a click that activates a tile and hands
 * its part to the host player, tag rows that shrink as tags multiply, and the developer menu. The
 * fixture loads the example progression, waits until the generator has moved to page 1, then shows
 * page 2 and marks every result out of date. Timers and workers advance only through
 * pumpMessagesUntil, so each wait is bounded by a timeout.
 */
#include "core/FrameworkDialogs.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "ui/GeneratorMainComponent.h"
#include "ui/MidiNotesPicture.h"
#include "ui/PatchComponent.h"
#include "ui/PatchModelMidiDragDropComponent.h"
#include "ui/PatchTagLabel.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
/** The patches page over the factory library, sized as the generator view sizes it in the
    default editor (900 × 510, a 9-pixel scroll bar). */
class PatchesPageTest : public testing::Test
{
protected:
    // The 900-pixel default editor width less the 9-pixel scroll bar.
    static constexpr int pageWidth = 891;

    PatchesPageTest()
    {
        generator.getChordProgressionModel().setExampleProgression();
        // As when the user confirms the chords: every result out of date, the patches page shown.
        pumpMessagesUntil ([this] { return generator.getPageIndex() == 1; });
        generator.setPageIndex (2);
        generator.resetGeneratedState();
    }

    GeneratorMainComponent& makePage()
    {
        page = std::make_unique<GeneratorMainComponent> (pluginModel);
        // A 17-pixel top margin plus 95 pixels per available patch, never less than 510; with 30
        // patches that is 17 + 2850 = 2867.
        page->setSize (pageWidth, juce::jmax (510, 17 + 95 * generator.getAvailablePatches().size()));
        return *page;
    }

    void scrollTo (int viewTop)
    {
        // A 660-pixel window starting at viewTop; the showing flags are recomputed from it at
        // once.
        page->setViewArea (viewTop, 660);
        page->updateShowingFlags();
    }

    std::set<int> showingIndices() const
    {
        std::set<int> result;
        const auto patches = generator.getPatches();
        for (int i = 0; i < patches.size(); ++i)
            if (patches[i]->isShowing())
                result.insert (i);
        return result;
    }

    bool waitUntilGenerated (const juce::Array<PatchModel*>& patches, int timeoutMs = 30000)
    {
        return pumpMessagesUntil (
            [&]
            {
                for (auto* patch : patches)
                    if (! patch->isGenerated())
                        return false;
                return true;
            },
            timeoutMs);
    }

    PluginModel pluginModel;
    GeneratorModel& generator = pluginModel.getGeneratorModel();
    std::unique_ptr<GeneratorMainComponent> page;
};
} // namespace

TEST_F (PatchesPageTest, TilesStandOneBelowTheOtherAndFilteredTilesTakeNoPlace)
{
    auto& page = makePage();
    const auto patches = generator.getPatches();
    ASSERT_GE (patches.size(), 30) << "the factory library";
    ASSERT_EQ (page.getTiles().size(), patches.size());

    for (int i = 0; i < page.getTiles().size(); ++i)
    {
        SCOPED_TRACE (i);
        // Right-aligned: x = 891 − 488 = 403 with width 472, leaving 16 pixels at the right; tile
        // i has its top at 17 + 95 i.
        EXPECT_EQ (page.getTiles()[i]->getBounds(), juce::Rectangle<int> (pageWidth - 488, 17 + 95 * i, 472, 85));
    }
    EXPECT_EQ (page.getSidePanel().getBounds(), juce::Rectangle<int> (15, 17, 350, 483));

    // Filtered out: hidden, no table entry; the tiles after them move up.
    patches[1]->setAvailable (false);
    patches[3]->setAvailable (false);
    // Re-reads availability, hides filtered tiles and packs the rest upward.
    page.updateTileVisibility();
    EXPECT_FALSE (page.getTiles()[1]->isVisible());
    EXPECT_FALSE (page.getTileTop (patches[1]).has_value());
    // Tiles 1 and 3 are gone, so tile 2 takes the second slot (17 + 95 = 112), tile 4 the third
    // (207) and tile 5 the fourth (302).
    const std::pair<int, int> expectedTops[] = { { 0, 17 }, { 2, 112 }, { 4, 207 }, { 5, 302 } };
    for (const auto& [index, top] : expectedTops)
    {
        SCOPED_TRACE (index);
        EXPECT_TRUE (page.getTiles()[index]->isVisible());
        EXPECT_EQ (page.getTileTop (patches[index]), std::optional<int> (top));
        EXPECT_EQ (page.getTiles()[index]->getBounds(), juce::Rectangle<int> (pageWidth - 488, top, 472, 85));
    }
}

// Tile k stands at 17 + 95 k and is 85 high; it shows when its top or its bottom lies strictly
// inside the 660-pixel window.
TEST_F (PatchesPageTest, ShowingFlagsFollowTheWindowAndTheActivePatch)
{
    auto& page = makePage();
    // Worked edges: at 22 the window ends at 682, exactly tile 7's top (17 + 665); at 1917 tile
    // 20's top sits on the view top but its bottom at 2002 is inside, while tile 27's top at 2582
    // is past the window's end at 2577.
    const struct
    {
        int viewTop;
        std::set<int> showing;
    } cases[] = {
        { 0, { 0, 1, 2, 3, 4, 5, 6 } },
        { 17, { 0, 1, 2, 3, 4, 5, 6 } }, // the first tile's top on the view top: shown through its bottom
        { 22, { 0, 1, 2, 3, 4, 5, 6 } }, // tile 7's top on the window's bottom: not shown
        { 23, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { 102, { 1, 2, 3, 4, 5, 6, 7 } }, // the first tile's bottom on the view top: not shown
        { 1917, { 20, 21, 22, 23, 24, 25, 26 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.viewTop);
        scrollTo (c.viewTop);
        EXPECT_EQ (showingIndices(), c.showing);
    }

    // The active patch stays showing when scrolled away and when filtered out.
    generator.setActivePatchModel (generator.getPatches()[25]);
    scrollTo (0);
    auto expected = cases[0].showing;
    expected.insert (25);
    EXPECT_EQ (showingIndices(), expected);
    generator.getPatches()[25]->setAvailable (false);
    page.updateTileVisibility();
    EXPECT_EQ (showingIndices(), expected);

    // A request for the shown tiles went out.
    EXPECT_EQ (generator.getDebounceTimer().getCountdown(), 10);
}

TEST_F (PatchesPageTest, OnlyTheVisibleTilesAndTheActivePatchAreGenerated)
{
    auto& page = makePage();
    // Patch 30 is active but outside the first window, so only being active can get it generated.
    generator.setActivePatchModel (generator.getPatches()[30]);
    scrollTo (0);
    const auto patches = generator.getPatches();
    ASSERT_TRUE (
        waitUntilGenerated ({ patches[0], patches[1], patches[2], patches[3], patches[4], patches[5], patches[6], patches[30] }));
    // Generation must have stopped, so any other patch that was going to be generated already
    // would be.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! generator.isGenerationRunning(); }));
    for (int i = 7; i < patches.size(); ++i)
        EXPECT_EQ (patches[i]->isGenerated(), i == 30) << i;

    // What the tiles show follows: the generated ones offer their MIDI, the others wait.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return page.getTiles()[0]->getDragArea().isEnabled(); }));
    EXPECT_FALSE (page.getTiles()[0]->getProgressBar().isVisible());
    // Tile 10 is neither generated nor showing: no drag and no moving bar.
    EXPECT_FALSE (page.getTiles()[10]->getDragArea().isEnabled());
    EXPECT_FALSE (page.getTiles()[10]->getProgressBar().isVisible());
}

// A pass runs through the list in order: tiles that come into view during it, before the
// pass's place in the list, are generated by a pass after it.
TEST_F (PatchesPageTest, TilesShownDuringAPassAreGeneratedAfterIt)
{
    makePage();
    const auto patches = generator.getPatches();
    scrollTo (1917); // tiles 20 … 26
    // The pass has passed the top of the list once it has rendered tile 20.
    ASSERT_TRUE (waitUntilGenerated ({ patches[20] }));
    scrollTo (0); // tiles 0 … 6: during the pass, or just after it

    ASSERT_TRUE (waitUntilGenerated ({ patches[0], patches[1], patches[2], patches[3], patches[4], patches[5], patches[6] }));
    // At least two passes: the one started for tiles 20 … 26 and a later one that reached tiles 0
    // … 6.
    EXPECT_GE (generator.getNumPassesRun(), 2);
}

TEST_F (PatchesPageTest, ASettingChangeShowsCalculatingAndThenTheNewPictures)
{
    auto& page = makePage();
    scrollTo (0);
    const auto patches = generator.getPatches();
    const juce::Array<PatchModel*> shown{ patches[0], patches[1], patches[2], patches[3], patches[4], patches[5], patches[6] };
    ASSERT_TRUE (waitUntilGenerated (shown));
    auto& tiles = page.getTiles();
    // Snapshots paint the tiles, which draws each note picture for the current part.
    const auto paintTiles = [&]
    {
        for (int i = 0; i < 7; ++i)
            tiles[i]->createComponentSnapshot (tiles[i]->getLocalBounds());
    };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tiles[6]->getDragArea().isEnabled(); }));
    paintTiles();
    // The part versions before the change, to show that new parts arrive.
    std::vector<juce::uint32> parts;
    for (auto* patch : shown)
        parts.push_back (patch->getMidiFileVersion());

    // A swing change makes every result stale; the shown tiles must fall back to waiting with a
    // moving bar.
    generator.setSwing (0.66);
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            for (int i = 0; i < 7; ++i)
                if (tiles[i]->getDragArea().isEnabled() || ! tiles[i]->getProgressBar().isVisible())
                    return false;
            return true;
        }))
        << "every shown tile waits, with its bar moving";

    ASSERT_TRUE (waitUntilGenerated (shown));
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            for (int i = 0; i < 7; ++i)
                if (! tiles[i]->getDragArea().isEnabled() || tiles[i]->getProgressBar().isVisible())
                    return false;
            return true;
        }));
    paintTiles();
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_GT (shown[i]->getMidiFileVersion(), parts[(size_t)i]) << i;
        // Two renders per tile: one for the part before the swing change and one for the new part.
        EXPECT_EQ (tiles[i]->getDragArea().getNotesPicture().getNumRenders(), 2) << i;
    }
}

TEST_F (PatchesPageTest, AClickMakesTheTileActiveAndHandsItsPartToTheHost)
{
    auto& page = makePage();
    const auto patches = generator.getPatches();
    const auto chords = generator.getChordProgressionModel().getCurrentSequence();
    // Patch 2 is generated directly so that it has a part to hand over when clicked.
    generator.generatePatch (*patches[2], chords, generator.getChordProgressionModel().getCurrentNotes());

    auto& tile = *page.getTiles()[2];
    tile.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 100.0f, 20.0f },
                                      juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &tile, &tile,
                                      juce::Time::getCurrentTime(), { 100.0f, 20.0f }, juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ (generator.getActivePatch(), patches[2]);

    const auto handedOver = generator.getDawSyncedMidiFilePlayer().getMidiFile();
    const auto part = patches[2]->getMidiFile();
    ASSERT_GT (part.getNumTracks(), 0);
    ASSERT_GT (handedOver.getNumTracks(), 0);
    // The handed-over part is compared by the event count of its first track.
    EXPECT_EQ (handedOver.getTrack (0)->getNumEvents(), part.getTrack (0)->getNumEvents());

    // The marker: the active tile paints the marker colour at its left edge, the others do not.
    const auto marker = pluginModel.getColourVariable ("cActivePatchMarker");
    const auto active = tile.createComponentSnapshot (tile.getLocalBounds(), false);
    // Both snapshots use the same bounds, since every tile has the same size.
    const auto other = page.getTiles()[3]->createComponentSnapshot (tile.getLocalBounds(), false);
    EXPECT_EQ (active.getPixelAt (2, 40), marker);
    EXPECT_NE (other.getPixelAt (2, 40), marker);
}

TEST_F (PatchesPageTest, TheTileFollowsThePatchFlags)
{
    PatchModel& patch = *generator.getPatches()[0];
    PatchComponent tile (pluginModel, patch);
    const struct
    {
        bool generated, showing;
        // The drag area follows the generated flag alone; the bar shows only for a tile that waits
        // and is showing.
        bool dragEnabled, barVisible;
    } cases[] = {
        { true, true, true, false },
        { true, false, true, false },
        { false, true, false, true },
        { false, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.generated ? "generated" : "not generated") + (c.showing ? ", showing" : ""));
        patch.setGenerated (c.generated, true);
        patch.setShowing (c.showing);
        // The tile re-reads the patch's flags only when asked, so updateState follows each change.
        tile.updateState();
        EXPECT_EQ (tile.getDragArea().isEnabled(), c.dragEnabled);
        EXPECT_EQ (tile.getProgressBar().isVisible(), c.barVisible);
    }
}

TEST_F (PatchesPageTest, TagsFillRowsThatShrinkWhenThereAreMany)
{
    // Tags of 95 … 144 pixels: two fit in a row of the 472-pixel tile (up to x 316).
    juce::StringArray tags;
    for (int i = 0; i < 12; ++i)
        tags.add ("Tagname number " + juce::String (i % 10));

    const struct
    {
        // As rows are added the labels shrink from 13 to 12 high and the name label moves up (10,
        // 4, −3) while its bottom stays at 30; with 12 tags only 10 are placed in rows.
        int numTags, rows, firstTop, labelHeight, nameTop, placed;
    } cases[] = {
        { 0, 0, 0, 0, 10, 0 },   { 1, 1, 37, 13, 10, 1 },   { 3, 2, 36, 13, 10, 3 }, { 5, 3, 30, 12, 4, 5 },
        { 7, 4, 23, 12, -3, 7 }, { 12, 6, 23, 12, -3, 10 }, // the sixth row would start at 93, below the tile
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numTags);
        juce::String text = "Name: Tagged\nTags: ";
        for (int i = 0; i < c.numTags; ++i)
            text << (i > 0 ? "," : "") << tags[i] << (i >= 10 ? "b" : "");
        // A library with one patch carrying the tags and a single page that does nothing,
        // replacing the factory library.
        generator.loadPatchLibraryFromText (
            text + "\nNumberOfBeats: 8\nPage 1:\nIfEventChordChange_(0, 1, 0): Action noOperation\n---\n");
        ASSERT_EQ (generator.getNumPatches(), 1);
        PatchComponent tile (pluginModel, *generator.getPatches()[0]);
        tile.setSize (472, 85);

        ASSERT_EQ (tile.getTagLabels().size(), c.numTags);
        EXPECT_EQ (tile.getTagRows(), c.rows);
        EXPECT_EQ (tile.getNameLabel().getY(), c.nameTop);
        EXPECT_EQ (tile.getNameLabel().getBottom(), 30);
        if (c.numTags == 0)
            continue;
        const auto& first = *tile.getTagLabels()[0];
        ASSERT_GT (first.getPreferredWidth(), 94);
        ASSERT_LE (first.getPreferredWidth(), 144);
        EXPECT_EQ (first.getBounds().getTopLeft(), juce::Point<int> (23, c.firstTop));
        EXPECT_EQ (first.getHeight(), c.labelHeight);
        EXPECT_EQ (first.getWidth(), first.getPreferredWidth());
        EXPECT_EQ (first.getTagColour(), generator.getTagColour (first.getTag()));
        int placed = 0;
        for (auto* label : tile.getTagLabels())
        {
            // Labels that did not fit are given empty bounds and are not counted.
            if (label->getBounds().isEmpty())
                continue;
            ++placed;
            // Every placed label ends at x 316 or before, leaving the right-hand 152 pixels of the
            // tile's 468 free.
            EXPECT_LE (label->getRight(), 468 - 152) << label->getTag();
            EXPECT_LT (label->getY(), 85) << label->getTag();
        }
        EXPECT_EQ (placed, c.placed);
    }
}

namespace
{
// A press at (20, 20) with the given buttons, the component being both the event's component and
// its originator.
juce::MouseEvent pressOn (juce::Component& component, juce::ModifierKeys mods)
{
    const juce::Point<float> position (20.0f, 20.0f);
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &component,
             &component,
             now,
             position,
             now,
             1,
             false };
}
} // namespace

TEST_F (PatchesPageTest, TheDeveloperMenuCopiesPatternTextsAndCurves)
{
    // Records menus, messages and clipboard text, and answers each menu with the next value of
    // answers.
    ScriptedDialogs dialogs;
    pluginModel.getLoadSave().setUserDialogs (&dialogs);
    // Developer mode makes a right click open the menu.
    pluginModel.setDevModeForTesting (true);

    // A patch with a page section, rendered once so that the section has a result.
    PatchModel* patch = nullptr;
    for (auto* candidate : generator.getPatches())
        if (! candidate->getPageScripts().isEmpty())
        {
            patch = candidate;
            break;
        }
    ASSERT_NE (patch, nullptr);
    generator.generatePatch (*patch, generator.getChordProgressionModel().getCurrentSequence(),
                             generator.getChordProgressionModel().getCurrentNotes());
    PatchComponent tile (pluginModel, *patch);
    tile.setSize (472, 85);
    // The text of every pattern on the plug-in's current page, taken before and after, to show the
    // menu leaves those pages alone.
    const auto pageText = [this]
    {
        juce::String text;
        for (auto* pattern : pluginModel.getCurrentPage()->getAllPatterns())
            text << pattern->toTextWhole() << "\n";
        return text;
    };
    const auto currentPage = pageText();

    // A left click only selects; a right click offers the menu.
    tile.mouseDown (pressOn (tile, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (dialogs.menus.isEmpty());
    EXPECT_EQ (generator.getActivePatch(), patch);

    // Item 1 copies the 32nd pattern; the clipboard then holds a text with "|".
    dialogs.answers = { 1 };
    tile.mouseDown (pressOn (tile, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (dialogs.menus.size(), 1);
    const auto lines = juce::StringArray::fromLines (dialogs.menus[0]);
    ASSERT_EQ (lines.size(), 6);
    EXPECT_EQ (lines[0], "[1] Dev: Get 32nd pattern");
    EXPECT_TRUE (lines[4].startsWith ("[5] Dev: Note average = "));
    EXPECT_EQ (lines[5], "[6] Dev: Get velocity curve");
    EXPECT_TRUE (dialogs.clipboard.contains ("|")) << dialogs.clipboard;

    // Item 3 copies a comma-separated curve of at least 128 values.
    dialogs.answers = { 3 };
    tile.mouseDown (pressOn (tile, juce::ModifierKeys::rightButtonModifier));
    juce::StringArray values;
    values.addTokens (dialogs.clipboard, ",", {});
    EXPECT_GE (values.size(), 128) << dialogs.clipboard;

    // Item 5 shows the note average as a message, not on the clipboard.
    dialogs.answers = { 5 };
    tile.mouseDown (pressOn (tile, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (dialogs.messages.size(), 1);
    EXPECT_TRUE (dialogs.messages[0].startsWith ("NoteAverage: "));

    // The plug-in's own pages are left as they were.
    EXPECT_EQ (pageText(), currentPage);
    // The scripted dialogs are local to the test, so the plug-in's own dialogs are restored before
    // they go out of scope.
    pluginModel.getLoadSave().setUserDialogs (&pluginModel.getDialogs());
}

TEST_F (PatchesPageTest, ARightClickOutsideDeveloperModeOnlySelects)
{
    ScriptedDialogs dialogs;
    pluginModel.getLoadSave().setUserDialogs (&dialogs);
    auto* patch = generator.getPatches()[4];
    PatchComponent tile (pluginModel, *patch);
    // Without developer mode the right button acts as a plain press.
    tile.mouseDown (pressOn (tile, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (generator.getActivePatch(), patch);
    EXPECT_TRUE (dialogs.menus.isEmpty());
    // The plug-in's own dialogs are restored before the local scripted dialogs go out of scope.
    pluginModel.getLoadSave().setUserDialogs (&pluginModel.getDialogs());
}
