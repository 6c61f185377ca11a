// A line gets every definition replaced in definition order, whatever names it holds.
#include "generation/PatchLibraryDefinitions.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** Every definition replaced in turn, in definition order, by the framework's own replace. */
juce::String replacedInTurn (const PatchLibraryDefinitions& definitions, juce::String line)
{
    for (const auto& [name, value] : definitions.entries())
        if (name.isNotEmpty())
            line = line.replace (name, value);
    return line;
}
} // namespace

TEST (PatchLibraryDefinitions, NamesAreReplacedInDefinitionOrder)
{
    PatchLibraryDefinitions definitions;
    definitions.define ("{later-in-value}", "L");
    definitions.define ("{a}", "x{b}y{later-in-value}");
    definitions.define ("{b}", "B");
    definitions.define ("{ab}", "AB");
    definitions.define ("$", "dollar");
    definitions.define ("{a}", "again{b}"); // keeps its place, takes the new value

    struct Case
    {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        { "no names here", "no names here" },
        { "{a}", "againB" },
        { "{ab}{a}{b}", "ABagainBB" },
        { "{later-in-value} and {b", "L and {b" },
        { "$$ {ab", "dollardollar {ab" },
        { "{{{ {a", "{{{ {a" },
        { "end $", "end dollar" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (definitions.apply (c.line), c.expected) << c.line;
        EXPECT_EQ (definitions.apply (c.line), replacedInTurn (definitions, c.line)) << c.line;
    }
}

TEST (PatchLibraryDefinitions, AnyLineComesOutAsReplacingEveryNameInTurnMakesIt)
{
    // Short names, values and lines over a small alphabet, so that names overlap, share their
    // first bytes, sit in values (of earlier and of later names) and end lines.
    const juce::String alphabet (juce::CharPointer_UTF8 ("{}ab\xc3\xbc"));
    juce::Random random (4242);
    const auto draw = [&] (int maxLength)
    {
        juce::String text;
        for (int k = random.nextInt (maxLength + 1); --k >= 0;)
            text += alphabet[random.nextInt (alphabet.length())];
        return text;
    };
    for (int library = 0; library < 300; ++library)
    {
        PatchLibraryDefinitions definitions;
        for (int k = random.nextInt (6); --k >= 0;)
            definitions.define (draw (3), draw (4));
        for (int l = 0; l < 20; ++l)
        {
            const auto line = draw (12);
            ASSERT_EQ (definitions.apply (line), replacedInTurn (definitions, line)) << "library " << library << ": " << line;
        }
    }
}
