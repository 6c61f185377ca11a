/*
 * Tests how GeneratorDefinitions turns "Option: value | value" lines into named option lists, and
 * how it reads them from settings. It also checks the definitions that the factory settings give
 * the chord progression model. A definition is stored under a file name unless a "Name:" line
 * renames it. Definitions added as hidden can be found but are not in getNames.
 */
#include "harmony/GeneratorDefinitions.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Turns C strings into the StringArray that addDefinition takes, one line per entry.
juce::StringArray lines (std::initializer_list<const char*> texts)
{
    juce::StringArray result;
    for (auto* t : texts)
        result.add (t);
    return result;
}
} // namespace

TEST (GeneratorDefinitions, MalformedLinesAreSkippedAndNameLineNamesTheDefinition)
{
    GeneratorDefinitions definitions;
    // Each option line becomes its key followed by its values. The empty value between the two
    // pipes is dropped, so "Key" gets A and C. The line starting with "- ", the line with no colon
    // and "Scale:" with only blanks all yield no option.
    definitions.addDefinition (
        "tmp", lines ({ "Name: My generator", "Key: A |  | C", "- Scale: Minor", "no colon here", "Scale:   " }), true);

    EXPECT_EQ (definitions.getNames(), juce::StringArray ({ "My generator" }));
    ASSERT_NE (definitions.findDefinition ("My generator"), nullptr);
    const auto& options = *definitions.findDefinition ("My generator");
    ASSERT_EQ (options.size(), 1u);
    EXPECT_EQ (options[0], juce::StringArray ({ "Key", "A", "C" }));
    // The Name line replaced "tmp", so the definition is not found under its file name.
    EXPECT_EQ (definitions.findDefinition ("tmp"), nullptr);
}

TEST (GeneratorDefinitions, EdgeCasesOfNamesAndValues)
{
    GeneratorDefinitions definitions;
    // Only the first colon separates the key. The rest, "from chordlist: trance", stays one value.
    definitions.addDefinition ("tmp", lines ({ "Name: a | b", "Bass Notes: from chordlist: trance" }), true);
    EXPECT_EQ (definitions.getNames(), juce::StringArray ({ "tmp" })); // "Name" with "|" is an option line
    const auto& options = *definitions.findDefinition ("tmp");
    ASSERT_EQ (options.size(), 2u);
    EXPECT_EQ (options[0], juce::StringArray ({ "Name", "a", "b" }));
    EXPECT_EQ (options[1], juce::StringArray ({ "Bass Notes", "from chordlist: trance" }));

    // The same name added twice appears twice in getNames. findDefinition returns the later one,
    // whose key is B.
    definitions.addDefinition ("tmp", lines ({ "Name: Twice", "Key: A" }), true);
    definitions.addDefinition ("tmp", lines ({ "Name: Twice", "Key: B" }), true);
    // With false the definition is stored but not offered: findDefinition finds "Hidden" while
    // getNames leaves it out.
    definitions.addDefinition ("tmp", lines ({ "Name: Hidden", "Key: C" }), false);
    // Its only line is skipped, so no options remain and "Empty" is not stored at all.
    definitions.addDefinition ("tmp", lines ({ "Name: Empty", "- Key: C" }), true);
    EXPECT_EQ (definitions.getNames(), juce::StringArray ({ "tmp", "Twice", "Twice" }));
    EXPECT_EQ ((*definitions.findDefinition ("Twice"))[0], juce::StringArray ({ "Key", "B" }));
    EXPECT_NE (definitions.findDefinition ("Hidden"), nullptr);
    EXPECT_EQ (definitions.findDefinition ("Empty"), nullptr);
}

TEST (GeneratorDefinitions, SettingsListsLoadHiddenThenOffered)
{
    // The hidden list is loaded, then the offered list. Entries are split at ";", trimmed, and
    // empty ones are ignored. "missing" reads as an empty string and adds nothing. The "//" line
    // in "first" gives no option.
    const std::map<juce::String, juce::String> settings = {
        { "chordProgressionGeneratorsInvisible", "hiddenOne" },
        { "chordProgressionGenerators", " first ;; missing; second" },
        { "hiddenOne", "Name: Hidden\nKey: A" },
        { "first", "Name: First\nScale: Minor | Major\n// not a line\n" },
        { "second", "Name: Second\nKey: G" },
    };
    GeneratorDefinitions definitions;
    // The lookup function is called with each list name and each entry name, and must return an
    // empty string for unknown names.
    definitions.loadFromSettings (
        [&settings] (const juce::String& name)
        {
            const auto found = settings.find (name);
            return found == settings.end() ? juce::String() : found->second;
        });
    EXPECT_EQ (definitions.getNames(), juce::StringArray ({ "First", "Second" }));
    EXPECT_NE (definitions.findDefinition ("Hidden"), nullptr);
    EXPECT_EQ ((*definitions.findDefinition ("First"))[0], juce::StringArray ({ "Scale", "Minor", "Major" }));
}

// The factory settings offer five generators in this order.
TEST (GeneratorDefinitions, FactorySettingsOfferTheFiveGenerators)
{
    PluginModel model;
    auto& progression = model.getGeneratorModel().getChordProgressionModel();
    EXPECT_EQ (progression.getGeneratorNames(),
               juce::StringArray ({ "4 bars standard [Minor, Major...]", "8 bars standard [Minor, Major...]",
                                    "4 bars ascending top [Minor, Major...]", "8 bars ascending top [Minor, Major...]",
                                    "8 bars mostly ascending top [Minor, Major...]" }));

    const auto* standard = progression.getGeneratorDefinitions().findDefinition ("8 bars standard [Minor, Major...]");
    ASSERT_NE (standard, nullptr);
    // The 8-bar standard generator has 12 option lines. The first is its scale choices and the
    // last is the Flow choices.
    ASSERT_EQ (standard->size(), 12u);
    EXPECT_EQ ((*standard)[0], juce::StringArray ({ "Scale", "Minor", "Minor", "Minor", "Major" }));
    EXPECT_EQ ((*standard)[11], juce::StringArray ({ "Flow", "Add passing chords (2)", "Nothing", "Nothing" }));
    const auto* goUp = progression.getGeneratorDefinitions().findDefinition ("4 bars ascending top [Minor, Major...]");
    ASSERT_NE (goUp, nullptr);
    EXPECT_EQ (goUp->back(), juce::StringArray ({ "Flow", "Top and bass lead go up always ascending" }));

    // Three named chord transforms are loaded, each mapped to its action text.
    EXPECT_EQ (progression.getChordTransformActions().at ("Smooth player"), "9,20,0,0,0,0,0_");
    EXPECT_EQ (progression.getChordTransformActions().size(), 3u);
}
