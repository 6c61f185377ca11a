/*
 * Checks that LibraryLint::lint flags each broken rule of a patch library by name, and only that
 * rule. The fixture encodes one page description once, in its constructor. library() places that
 * page under a DEFINE line, adds three collection lines and a separator, then appends the patches
 * being tested. rulesOf() reduces the findings to their distinct rule names. The table test turns
 * the clean patch into one broken variant per case with string replacements. The last test checks
 * the line, patch name and text that a single finding carries.
 */
#include "LibraryLint.h"
#include "PageDescription.h"

#include "core/PluginModel.h"

#include <gtest/gtest.h>

namespace
{
/** Each fixture breaks one rule in an otherwise clean library: a page template, two collections
    and a patch named with tag and sound words. "PATCH" in a fixture stands for the clean patch's
    lines after its "Page 1:" line. */
class LibraryLintTest : public ::testing::Test
{
protected:
    // The page is encoded once per test; a failed encode is recorded as a test failure, but the
    // test still runs with whatever page holds.
    LibraryLintTest()
    {
        EXPECT_TRUE (
            PageDescription::encode (model, "trigger: chords\npattern\n    mode: input\n    steps: 0|1|2|3\n", page).wasOk());
    }

    juce::String library (const juce::String& patches) const
    {
        return "DEFINE {arp-page}: " + page + "\n"
               + "String for collection: orders, 0|1|2|3\n"
                 "String for collection: orders, 3|2|1|0\n"
                 "String for collection: others, 0|2|1|3\n"
                 "---\n"
               + patches;
    }

    // addIfNotAlreadyThere collapses repeated findings of one rule, and keeps rules in the order
    // lint first reports them. Expected arrays must therefore list rules in that order.
    juce::StringArray rulesOf (const juce::String& patches)
    {
        juce::StringArray rules;
        for (const auto& finding : LibraryLint::lint (model, library (patches)))
            rules.addIfNotAlreadyThere (finding.rule);
        return rules;
    }

    // The same model serves both the page encoding and the lint, so the encoded page and its check
    // agree.
    PluginModel model;
    juce::String page;
};

// The trailing "---" line ends the patch. Two copies can then be concatenated into two patches,
// and replacing "---\n" inserts lines at the patch's end.
const char* const cleanPatch = R"(Name: up arpeggio
Page 1:
Preset data: {arp-page}
Action target: 1
Action replaceWithRandomPatternFrom: orders, 101
Spawn collection: orders
IfEventChordChange_(0.0, 1.1, 0.1): Action noteWalkAtEnd: 0.0, eventPositionRelative, 2, INCREASING_ADD
---
)";
} // namespace

TEST_F (LibraryLintTest, TheCleanFixturePassesAndEachBrokenOneNamesItsRule)
{
    EXPECT_EQ (rulesOf (cleanPatch), juce::StringArray()) << "the clean fixture";

    const juce::String clean (cleanPatch);
    // Each case applies one or two textual edits to the clean patch. Text put before the clean
    // patch lands after the library's separator, as when a DEFINE or collection line is misplaced.
    // The two cases with empty rule lists show that a metre word in the name passes when a
    // matching metre tag is present.
    const struct
    {
        juce::StringArray rules;
        juce::String patches;
    } cases[] = {
        { { "page-block" }, clean.replace ("Preset data: {arp-page}", "Preset data: none") },
        { { "page-block" }, clean.replace ("Preset data: {arp-page}", "Preset data: {arp-page}\nPreset data: {arp-page}") },
        { { "page-sections" }, clean.replace ("---\n", "Page 2:\nPreset data: {arp-page}\n---\n") },
        { { "target" }, clean.replace ("Action target: 1", "Action target: 2") },
        // The name is replaced inside the patch's name too: the name loses its keyword.
        { { "define-substring", "name-keywords" }, "DEFINE arp: x\n" + clean },
        { { "define-substring" }, "DEFINE arp-page: y\n" + clean },
        { { "collection-order" },
          clean.replace ("orders, 101", "laterOrders, 101").replace ("Spawn collection: orders", "")
              + "String for collection: laterOrders, 0|1\n" },
        { { "collection-order" }, clean.replace ("orders, 101", "missing, 101") },
        { { "collection-order" }, "Collection for collection: more, missing\n" + clean },
        { { "collection-order" }, clean.replace ("Spawn collection: orders", "Action appendRandomPatternFrom: missing") },
        { { "shared-collection" },
          clean + clean.replace ("up arpeggio", "down arpeggio").replace ("Spawn collection: orders", "") },
        { { "random-then" }, clean.replace ("orders, 101", "orders, 101 THEN Action shiftOctave: 1") },
        { { "unknown-action" }, clean.replace ("Spawn collection: orders", "Action shiftOctaves: 1") },
        { { "argument-count" }, clean.replace ("Spawn collection: orders", "Action clearArea: 0.0, 0.5") },
        { { "argument-count" }, clean.replace ("Spawn collection: orders", "Action randomizeVelocity: 0.0, 1.0, 10, 0, 5") },
        { { "argument-count" }, clean.replace ("Spawn collection: orders", "Action setOctave:") },
        { { "argument-count" }, clean.replace ("Spawn collection: orders", "Action setPatternNoteLength: LENGTH_EIGHTH") },
        { { "argument-count" }, clean.replace ("orders, 101", "orders") },
        { { "condition-after-event" }, clean.replace ("0.1): Action", "0.1): IfEmpty: Action") },
        { { "unknown-condition" }, clean.replace ("Spawn collection: orders", "IfFull: Action shiftOctave: 1") },
        { { "run-dependent" }, clean.replace ("Spawn collection: orders", "Action pitchNotes: 0.0, eventPositionRelative, 1") },
        { { "run-dependent" },
          clean.replace ("IfEventChordChange_(0.0, 1.1, 0.1): ", "")
              .replace ("eventPositionRelative", "1.0")
              .replace ("Spawn collection: orders", "Action setPatternLength: currentRunNumberOfSteps") },
        { { "property-outside-page" }, clean.replace ("Page 1:", "Velocity: fixed 90\nPage 1:") },
        { { "duplicate-name" }, clean + clean.replace ("orders, 101", "others, 102").replace ("Spawn collection: orders", "") },
        { { "name-keywords" }, clean.replace ("up arpeggio", "something") },
        { { "metre-tag" }, clean.replace ("up arpeggio", "waltz arpeggio") },
        { { "metre-tag" }, clean.replace ("up arpeggio", "six-eight arpeggio\nTags: 3/4") },
        { {}, clean.replace ("up arpeggio", "waltz arpeggio\nTags: 3/4") },
        { {}, clean.replace ("up arpeggio", "six-eight arpeggio\nTags: pluck, 6/8") },
        { { "unknown-statement" }, clean.replace ("Action target: 1", "Acton target: 1") },
    };
    // The patch text is the failure message, so a failing case shows the exact library it linted.
    for (const auto& c : cases)
        EXPECT_EQ (rulesOf (c.patches), c.rules) << c.patches;
}

// A run-dependent value is fine where the section is run again for every generation anyway.
TEST_F (LibraryLintTest, RunStepsAreFineInSectionsThatAreNotKept)
{
    const juce::String clean (cleanPatch);
    // With the chord-change condition kept, a run-dependent length in the spawn line is accepted.
    EXPECT_EQ (rulesOf (clean.replace ("Spawn collection: orders", "Action setPatternLength: currentRunNumberOfSteps")),
               juce::StringArray());
    // Without the condition, the same setPatternLength is accepted only after setRndSource:
    // RND_CHORDS. The table's run-dependent case is the same edit without that line.
    EXPECT_EQ (rulesOf (clean.replace ("IfEventChordChange_(0.0, 1.1, 0.1): ", "")
                            .replace ("eventPositionRelative", "1.0")
                            .replace ("Spawn collection: orders",
                                      "Action setRndSource: RND_CHORDS\nAction setPatternLength: currentRunNumberOfSteps")),
               juce::StringArray());
}

// Findings carry the library line and the definition's name.
TEST_F (LibraryLintTest, FindingsNameTheLineAndThePatch)
{
    const auto findings = LibraryLint::lint (
        model, library (juce::String (cleanPatch).replace ("Action target: 1", "Action target: 1\nAction nothing: 1")));
    // ASSERT rather than EXPECT, so that findings[0] below is never read from an empty result.
    ASSERT_EQ (findings.size(), 1u);
    EXPECT_EQ (findings[0].rule, "unknown-action");
    EXPECT_EQ (findings[0].line, 10);
    EXPECT_EQ (findings[0].patch, "up arpeggio");
    EXPECT_EQ (findings[0].toString(), "line 10: \"up arpeggio\": no action \"nothing\" [unknown-action]");
}
