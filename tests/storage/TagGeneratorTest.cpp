/*
 * Builds a page from a short list of pattern descriptions and checks the tags the generator
 * returns, in their exact order, one parameterised case per table entry. A separate test checks
 * that generating tags leaves the page's silent flag as it found it.
 */
#include "storage/TagGenerator.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/TestPageHost.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// One pattern to place on the page. The mode and note length default to 1 and 24. A child pattern
// is given input source -1.
struct PatternSpec
{
    juce::String text;
    int mode = 1;
    int noteLength = 24;
    bool child = false;
};

struct TagCase
{
    const char* name;
    std::vector<PatternSpec> patterns;
    juce::StringArray tags;
};

// Places the patterns in slots 0, 1, 2 and so on, in list order, and activates each one. An empty
// list leaves every slot as the page made it, so that case tests a page with no active pattern.
juce::StringArray tagsOf (const std::vector<PatternSpec>& patterns)
{
    TestPageHost host;
    PageModel page (host, 0);
    int slot = 0;
    for (const auto& given : patterns)
    {
        auto* pattern = page.getPattern (slot++);
        pattern->setFromText (given.text);
        pattern->setMode (given.mode);
        pattern->setNoteLength (given.noteLength);
        pattern->setActive (1, true);
        // Only child patterns get their input source set. The rest keep whatever the page gave
        // them.
        if (given.child)
            pattern->setInputSource (-1);
    }
    return TagGenerator::generateTags (page);
}

// Each expected list is compared as an ordered array, so a tag that is right but in the wrong
// place fails its case. Case names become test names and must stay unique.
const std::vector<TagCase> tagCases{
    { "ChordOnEveryBeat", { { "0|-|-|-|0|-|-|-|0|-|-|-|0|-|-|-", 2 } }, { "chords", "beatFocused", "legato", "monotonic" } },
    { "OneNoteRingsSixteenSteps",
      { { "0|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-" } },
      { "monophonic", "beatFocused", "legato", "monotonic" } },
    { "TwoMelodicPatterns", { { "0|-|-|-" }, { "0|-|-|-" } }, { "polyphonic", "beatFocused", "legato", "monotonic" } },
    { "RandomNotesKey", { { "0{r(100)}|-|-|-" } }, { "polyphonic", "beatFocused", "legato", "monotonic" } },
    { "RisingValues", { { "1|2|3|-" } }, { "monophonic", "syncopated", "legato", "melodic", "upwardMelody" } },
    { "FallingValues", { { "3|2|1|-" } }, { "monophonic", "syncopated", "legato", "melodic", "downwardMelody" } },
    { "LowValueIsHighRange", { { "-5|-|-|-" } }, { "monophonic", "beatFocused", "legato", "melodic", "highRange" } },
    { "VelocityChangeInOnePattern", { { "0|0V(80)|-|-" } }, { "monophonic", "syncopated", "legato", "dynamic", "monotonic" } },
    { "VelocitiesInTwoPatterns", { { "0|-|-|-" }, { "0V(80)|-|-|-" } }, { "polyphonic", "beatFocused", "legato", "monotonic" } },
    { "ShortNoteThenSilence",
      { { "0|#|-|-|-|-|-|-|-|-|-|-|-|-|-|-" } },
      { "monophonic", "beatFocused", "minimalistic", "staccato", "monotonic", "stabs" } },
    { "StopKey", { { "0{#(100)}|-|-|-" } }, { "monophonic", "beatFocused", "staccato", "monotonic" } },
    { "TripletLength", { { "0|-|-|-|-|-", 1, 16 } }, { "monophonic", "beatFocused", "triplet", "legato", "monotonic" } },
    { "OctavesAndStrum",
      { { "0B|-|0BS(2)|-" } },
      { "monophonic", "syncopated", "legato", "strum", "octaveJumps", "monotonic", "highRange" } },
    { "ChordWithInversion", { { "1|-|-|-", 2 } }, { "chords", "beatFocused", "legato", "inversions", "monotonic" } },
    { "ChordsAndMelody", { { "0|-|-|-", 2 }, { "0|-|-|-" } }, { "chordsAndMelody", "beatFocused", "legato", "monotonic" } },
    { "OnlyBetweenBeats", { { "-|0|-|-" } }, { "monophonic", "irregular", "legato", "monotonic" } },
    { "NoActivePattern", {}, {} },
    { "ChildPatternIsHeardToo",
      { { "0|-|-|-" }, { "-|0|-|-", 1, 24, true } },
      { "polyphonic", "syncopated", "legato", "monotonic" } },
    { "OnlyChildPatterns", { { "0|-|-|-", 1, 24, true } }, {} },
};
} // namespace

// The parameter is a whole TagCase, so each instance sees its own pattern list and expected tags.
class TagGeneratorCase : public ::testing::TestWithParam<TagCase>
{
};

TEST_P (TagGeneratorCase, PageGivesTheseTagsInOrder)
{
    EXPECT_EQ (tagsOf (GetParam().patterns), GetParam().tags);
}

// Google Test accepts only letters, digits and underscores in generated names, which is why the
// case names are written in camel case.
INSTANTIATE_TEST_SUITE_P (TagGenerator, TagGeneratorCase, ::testing::ValuesIn (tagCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (TagGenerator, LeavesThePageAsSilentAsItWas)
{
    TestPageHost host;
    PageModel page (host, 0);
    // Pattern 0 is activated so the generator has something to analyse. The flag is then checked
    // both unset and set.
    page.getPattern (0)->setActive (1, true);
    TagGenerator::generateTags (page);
    EXPECT_FALSE (page.getSilent());
    page.setSilent (true);
    TagGenerator::generateTags (page);
    EXPECT_TRUE (page.getSilent());
}
