// The chord-transform engine's generation: the chords preset becomes the page's parent patterns,
// each melody row attaches one of its preset's pattern groups to every chord group, and every
// copied pattern is edited with its row's settings and transform items.
#include "subprojects/SubProjectLyrandel.h"

#include "patterns/PageHost.h"
#include "patterns/PageModel.h"
#include "patterns/PatternActions.h"
#include "patterns/PatternModel.h"
#include "subprojects/ChordTransformItems.h"
#include "subprojects/PresetVariants.h"
#include "subprojects/SubProjectHost.h"

namespace
{
// Preset files are loaded into throwaway pages with this index. They are never the current page.
constexpr int lyrandelPresetPageIndex = 42; // a page above 30: sends nothing
// A MultiPlay chords preset is repeated this many times. With two active patterns, for example,
// that makes 24, which must still fit in numSlots.
constexpr int multiPlayCopies = 12;
// Pick-one covers chord groups 0 to 99. Later groups are never silenced by it.
constexpr int pickOneEntries = 100;

/** What one generation reads of a row. */
struct RowSettings
{
    juce::String title;
    juce::String pattern;
    double velocity = 1.0;
    int octave = 0;
    bool repeatOn = false;
    juce::String speed;
    int channel = 1;
    bool solo = false, mute = false;
    juce::String ownPattern;
    juce::String inputTransform;
    juce::String fx1, fx2;
    bool active = true;
    juce::File folder;
    int pickIndex = -1;
};

// Order matters: stops and velocity are normalised before the row's velocity factor is applied,
// then octave and triplets, then speed. "2x" halves note lengths, "0.5x" doubles them, and "1x"
// changes nothing.
void applyRowFinish (PatternActions& actions, const RowSettings& row, bool tripletize)
{
    actions.cleanStopsAndNormalizeVelocity();
    actions.multiplyVelocities (row.velocity);
    actions.shiftOctave (row.octave);
    if (tripletize)
        actions.tripletize();
    if (row.speed == "2x")
        actions.multiplyNoteLength (0.5);
    else if (row.speed == "0.5x")
        actions.multiplyNoteLength (2.0);
}
} // namespace

// In a row pass the item comes from the row's own FX slot, and otherwise from the page-wide slot.
// The titles used by generate pick the row, and "Bass" is the bottom row. An unknown title applies
// nothing.
void SubProjectLyrandel::applyTransformItem (int slot, const juce::String& rowTitle, PatternActions& actions, bool rowPass) const
{
    juce::String item;
    if (rowPass)
    {
        const Row* row = rowTitle == "Top"                            ? &top
                         : rowTitle == "Chords"                       ? &chords
                         : rowTitle == "Bottom" || rowTitle == "Bass" ? &bottom
                         : rowTitle == "Extra"                        ? &extra
                                                                      : nullptr;
        if (row == nullptr)
            return;
        item = slot == 1 ? row->fx1.getValue() : row->fx2.getValue();
    }
    else
    {
        item = slot == 1 ? fx1.getValue() : fx2.getValue();
    }

    // Items marked for non-chord rows are skipped on the chords row and applied to the others
    // without their prefix.
    if (item.startsWith (ChordTransformItems::nonChordsPrefix))
    {
        if (rowTitle == "Chords")
            return;
        item = item.replace (ChordTransformItems::nonChordsPrefix, "");
    }
    ChordTransformItems::apply (item, actions);
}

void SubProjectLyrandel::generate()
{
    auto& host = getHost();
    // The pages are a running generation's until it has ended.
    host.stopPageGeneration();
    // Set for the whole run and cleared on both exits.
    generating = true;
    auto& pages = host.getPageHost();
    pages.releaseAllTriggeredPatterns();
    pages.finishSequencePlayers();
    // Called before the snapshot, so visibility matches the values being read.
    updateRowStates();

    // Everything this run reads, from the engine's current page.
    auto readRow = [this] (const Row& row, const juce::String& title, const juce::File& folder, int pickIndex)
    {
        RowSettings s;
        s.title = title;
        s.pattern = row.pattern.getValue();
        s.velocity = row.velocity.getValue();
        s.octave = getRowOctave (row.prefix);
        s.repeatOn = row.repeat.getValue() == "On";
        s.speed = row.speed.getValue();
        // Clamped to 1-16 so any stored text gives a valid channel.
        s.channel = juce::jlimit (1, 16, row.channel.getValue().getIntValue());
        s.solo = row.solo.getValue() == "On";
        s.mute = row.mute.getValue() == "On";
        s.ownPattern = row.ownPattern.getValue();
        s.inputTransform = row.inputTransformData.getValue();
        s.fx1 = row.fx1.getValue();
        s.fx2 = row.fx2.getValue();
        s.folder = folder;
        s.pickIndex = pickIndex;
        return s;
    };
    RowSettings chordsRow = readRow (chords, "Chords", chordsPresetFolder, -1);
    // The pick indices 0, 1 and 2 are what pickOne entries refer to.
    std::array<RowSettings, 3> melodyRows{ readRow (top, "Top", mergedPresetFolderA, 0),
                                           readRow (bottom, "Bass", mergedPresetFolderB, 1),
                                           readRow (extra, "Extra", mergedPresetFolderA, 2) };
    // Solo overrides mute. With top soloed and bass muted, only top plays, and every other row is
    // still generated but silenced.
    const bool anySolo = chordsRow.solo || melodyRows[0].solo || melodyRows[1].solo || melodyRows[2].solo;
    chordsRow.active = anySolo ? chordsRow.solo : ! chordsRow.mute;
    for (auto& row : melodyRows)
        row.active = anySolo ? row.solo : ! row.mute;
    const bool tripletizeOn = tripletize.getValue() == "On";

    auto* page = host.getCurrentPage();
    if (page == nullptr)
    {
        generating = false;
        storeChecksumAfterGenerate();
        return;
    }

    // Every draw below comes from this one generator. Adding, removing or reordering a nextInt
    // call changes every page produced from the same seed.
    randomSeed = getPageSeed (currentPage);
    juce::Random random ((juce::int64)randomSeed);

    // Pick only one melody row per chord group.
    juce::Array<int> pickOne;
    // Either page FX slot can request it.
    if (fx1.getValue() == ChordTransformItems::pickOneMelodyRow || fx2.getValue() == ChordTransformItems::pickOneMelodyRow)
    {
        juce::Array<int> candidates;
        for (const auto& row : melodyRows)
            if (row.active && row.pattern.isNotEmpty() && row.pattern != ChordTransformItems::nothing)
                candidates.add (row.pickIndex);
        // 100 entries, all 0 at first. Entry 0 is a random candidate and the rest cycle through
        // the list: with candidates {0, 2}, entries 1, 2, 3 are 2, 0, 2. With no candidates every
        // entry stays 0.
        pickOne.insertMultiple (0, 0, pickOneEntries);
        if (! candidates.isEmpty())
        {
            const int n = candidates.size();
            pickOne.set (0, candidates[PatternActions::drawBelow (random, n)]);
            for (int i = 1; i < pickOneEntries; ++i)
                pickOne.set (i, candidates[i % n]);
        }
    }

    // The page is emptied before anything is copied in. An early return below leaves it without
    // chords.
    page->reset (false, false);
    // "Restart on chord change" gives trigger type 1 and "Keep on running" gives 2. The arp types
    // are 0 and 1 in the order of their options.
    page->setPatternTriggerType (operationMode.getValue() == "Restart on chord change" ? 1 : 2);
    page->setArpType (arpMode.getValue() == "Constant direction" ? 0 : 1);
    page->getInputTransformer()->setFromText (globalInputTransformData.getValue());

    // The chords row.
    [&]
    {
        // A seeded variant of the chosen preset. A missing file, a failed load or too many
        // patterns ends only the chords part, and the melody rows still run.
        const auto file = pickPresetVariant (chordsRow.folder, chordsRow.pattern, PresetVariantChoice::seeded, random.nextInt());
        if (! file.existsAsFile())
            return;
        PageModel preset (pages, lyrandelPresetPageIndex);
        if (! host.loadPageFile (preset, file, true, true))
            return;

        const bool multiPlay = chordsRow.fx1.contains ("Make it MultiPlay") || chordsRow.fx2.contains ("Make it MultiPlay");
        bool forever = false;
        if (multiPlay)
        {
            // "repeat forever" wins over repeat on or off, and "no repeat" in either slot turns
            // repeat off.
            forever = chordsRow.fx1.contains ("repeat forever") || chordsRow.fx2.contains ("repeat forever");
            const bool repeatWanted = ! chordsRow.fx1.contains ("no repeat") && ! chordsRow.fx2.contains ("no repeat");
            PageModel single (pages, lyrandelPresetPageIndex);
            // The preset's active patterns are copied once into single. Twelve copies of them are
            // then written back into the preset at offsets of n.
            single.copyActivePatternsFrom (preset, 0);
            const int n = single.countActivePatterns();
            for (int copy = 0; copy < multiPlayCopies && n > 0; ++copy)
                for (auto* pattern : preset.copyActivePatternsFrom (single, copy * n))
                    if (n == 1 && chordsRow.ownPattern.isNotEmpty())
                        pattern->setFromText (chordsRow.ownPattern);
            chordsRow.repeatOn = repeatWanted;
        }

        const int a = preset.countActivePatterns();
        if (a > PageModel::numSlots)
            return;

        for (auto* pattern : page->copyActivePatternsFrom (preset, 0))
        {
            // Repeat is -2 for forever, 0 for repeat on and -1 for off.
            pattern->setRepeat (forever ? -2 : (chordsRow.repeatOn ? 0 : -1));
            pattern->setChannel (chordsRow.channel);
            pattern->getInputTransformer()->setFromText (chordsRow.inputTransform);
            if (a == 1 && chordsRow.ownPattern.isNotEmpty())
                pattern->setFromText (chordsRow.ownPattern);

            // Each pattern gets its own seed from the shared generator. The row FX slots are
            // applied first, then the page-wide ones, then the row finish.
            PatternActions actions (&pages, pattern, random.nextInt());
            applyTransformItem (1, "Chords", actions, true);
            applyTransformItem (2, "Chords", actions, true);
            applyTransformItem (1, "Chords", actions, false);
            applyTransformItem (2, "Chords", actions, false);
            applyRowFinish (actions, chordsRow, tripletizeOn);

            // Inactive chords keep their patterns but lose every note, stop and extra data, so the
            // groups still exist for the melody rows.
            if (! chordsRow.active)
            {
                actions.removeNotesFrom (0.0);
                actions.stopFrom (0.0);
                actions.clearExtradataFrom (0.0);
            }
        }
    }();

    // The melody rows: one group of the row's preset for every chord group.
    for (const auto& row : melodyRows)
    {
        // Runs once per chord group. Each group draws its own variant file, so groups can get
        // different variants of the same preset.
        for (int group = 0;; ++group)
        {
            const auto file = pickPresetVariant (row.folder, row.pattern, PresetVariantChoice::seeded, random.nextInt());
            if (! file.existsAsFile())
                break;
            PageModel preset (pages, lyrandelPresetPageIndex);
            if (! host.loadPageFile (preset, file, true, true))
                break;
            const int a = preset.countActivePatterns();

            // With no chord groups, only group 0 is filled and the loop ends after it.
            int parents = page->countActiveParentPatterns();
            const int sources = preset.countActiveParentPatterns();
            bool lastPass = false;
            if (parents == 0)
            {
                parents = 1;
                lastPass = true;
            }
            // The variant for this group was already drawn, so the draw that ends the loop still
            // moves the generator forward for later rows.
            if (group >= parents)
                break;

            // Draws which of the preset's parent groups is attached to chord group group.
            const int sourceGroup = PatternActions::drawBelow (random, sources);
            for (auto* pattern : page->copyPatternGroupFrom (group, preset, sourceGroup))
            {
                pattern->setRepeat (row.repeatOn ? 0 : -1);
                pattern->setChannel (row.channel);
                pattern->getInputTransformer()->setFromText (row.inputTransform);
                if (a == 1 && row.ownPattern.isNotEmpty())
                    pattern->setFromText (row.ownPattern);

                PatternActions actions (&pages, pattern, random.nextInt());
                applyTransformItem (1, row.title, actions, true);
                applyTransformItem (2, row.title, actions, true);
                applyTransformItem (1, row.title, actions, false);
                applyTransformItem (2, row.title, actions, false);
                applyRowFinish (actions, row, tripletizeOn);

                // A row is silenced where pick-one is active and chose another row for this group,
                // or when the row is inactive. Its patterns are then cut to length 1 and emptied.
                const bool notPicked = ! pickOne.isEmpty() && group < pickOneEntries && pickOne[group] != row.pickIndex;
                if (notPicked || ! row.active)
                {
                    actions.setPatternLength (1);
                    actions.removeNotesFrom (0.0);
                    actions.stopFrom (0.0);
                    actions.clearExtradataFrom (0.0);
                }
            }
            if (lastPass)
                break;
        }
    }

    // Reached on every path that found a page, even when no preset file was usable.
    generating = false;
    storeChecksumAfterGenerate();
}
