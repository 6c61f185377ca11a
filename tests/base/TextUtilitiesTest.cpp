#include "base/TextUtilities.h"

#include <gtest/gtest.h>

TEST (TextUtilities, VersionCodes)
{
    struct Case
    {
        const char* candidate;
        const char* reference;
        bool newer;
    };
    const Case cases[] = { { "1.0.1", "1.0", true },    { "1.0", "1.0.0", false }, { "2", "1.9.9.9", true },
                           { "1.0.0.0.5", "1.0", false }, { "", "0", false },       { "1a.1", "1.0", true },
                           { "0.9", "1.0", false },      { "10.0", "9.9", true } };
    for (const auto& c : cases)
        EXPECT_EQ (versionStringParts (c.candidate, c.reference), c.newer) << c.candidate << " vs " << c.reference;
}

TEST (TextUtilities, StripTextAfterMarker)
{
    EXPECT_EQ (stripTextAfterMarker ("a = 1 // note", "//"), "a = 1 ");
    EXPECT_EQ (stripTextAfterMarker ("// all comment", "//"), "");
    EXPECT_EQ (stripTextAfterMarker ("no marker", "//"), "no marker");
    EXPECT_EQ (stripTextAfterMarker ("x // a\r\ny = 2", "//"), "x \ny = 2");
    EXPECT_EQ (stripTextAfterMarker ("x // a\ny\n", "//"), "x \ny");
    EXPECT_EQ (stripTextAfterMarker ("// a\n//b\nc", "//"), "\n\nc");
}

TEST (TextUtilities, SplitToStringArray)
{
    EXPECT_EQ (splitToStringArray ("a,b,", ",", false), juce::StringArray ({ "a", "b" }));
    EXPECT_EQ (splitToStringArray ("a,,b", ",", false), juce::StringArray ({ "a", "", "b" }));
    EXPECT_EQ (splitToStringArray ("a,b, ", ",", false), juce::StringArray ({ "a", "b" }));
    EXPECT_EQ (splitToStringArray ("a,\"b,c\",d", ",", true), juce::StringArray ({ "a", "\"b,c\"", "d" }));
    EXPECT_EQ (splitToStringArray ("", ",", false).size(), 0);
}

TEST (TextUtilities, SplitAtFirstAndNoteAndVelocity)
{
    EXPECT_EQ (splitAtFirst (" key : a:b ", ':'), juce::StringArray ({ "key", "a:b" }));
    EXPECT_EQ (splitAtFirst (" lone ", ':'), juce::StringArray ({ "", "", "", "lone" }));

    const auto pair = splitNoteAndVelocity ("60,100", ',');
    EXPECT_EQ (pair.first, "60");
    EXPECT_EQ (pair.second, "100");
    const auto none = splitNoteAndVelocity ("60", ',');
    EXPECT_TRUE (none.first.isEmpty() && none.second.isEmpty());
}
