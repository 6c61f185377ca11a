/*
 * Tests the text helpers with tables of inputs and expected outputs. It covers version comparison,
 * cutting line comments, splitting lists and key/value text, range-bounded number parsing, line
 * splitting into views, and a UTF-8 check. Line views must give exactly the lines splitLines
 * gives. The UTF-8 check is run with the sequence at every offset of word-sized reads.
 */
#include "base/TextUtilities.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

TEST (TextUtilities, VersionCodes)
{
    struct Case
    {
        const char* candidate;
        const char* reference;
        bool newer;
    };
    // The bool says whether the candidate is newer than the reference. Equal versions with extra
    // zero parts are not newer, and "10.0" beats "9.9", so parts compare as numbers, not as text.
    const Case cases[] = { { "1.0.1", "1.0", true },      { "1.0", "1.0.0", false }, { "2", "1.9.9.9", true },
                           { "1.0.0.0.5", "1.0", false }, { "", "0", false },        { "1a.1", "1.0", true },
                           { "0.9", "1.0", false },       { "10.0", "9.9", true } };
    for (const auto& c : cases)
        EXPECT_EQ (versionStringParts (c.candidate, c.reference), c.newer) << c.candidate << " vs " << c.reference;
}

TEST (TextUtilities, StripTextAfterMarker)
{
    EXPECT_EQ (stripTextAfterMarker ("a = 1 // note", "//"), "a = 1 ");
    EXPECT_EQ (stripTextAfterMarker ("// all comment", "//"), "");
    EXPECT_EQ (stripTextAfterMarker ("no marker", "//"), "no marker");
    // \r\n counts as one line end and comes out as \n, and a trailing line end is dropped, as the
    // next case shows.
    EXPECT_EQ (stripTextAfterMarker ("x // a\r\ny = 2", "//"), "x \ny = 2");
    EXPECT_EQ (stripTextAfterMarker ("x // a\ny\n", "//"), "x \ny");
    // Lines holding only a comment stay as empty lines, so the line count is kept.
    EXPECT_EQ (stripTextAfterMarker ("// a\n//b\nc", "//"), "\n\nc");
}

TEST (TextUtilities, SplitToStringArray)
{
    // A trailing separator, or a trailing piece of only spaces, adds no last entry, while an empty
    // piece in the middle stays.
    EXPECT_EQ (splitToStringArray ("a,b,", ",", false), juce::StringArray ({ "a", "b" }));
    EXPECT_EQ (splitToStringArray ("a,,b", ",", false), juce::StringArray ({ "a", "", "b" }));
    EXPECT_EQ (splitToStringArray ("a,b, ", ",", false), juce::StringArray ({ "a", "b" }));
    // With the flag on, a separator inside quotes does not split, and the quotes stay in the
    // piece.
    EXPECT_EQ (splitToStringArray ("a,\"b,c\",d", ",", true), juce::StringArray ({ "a", "\"b,c\"", "d" }));
    EXPECT_EQ (splitToStringArray ("", ",", false).size(), 0);
}

TEST (TextUtilities, SplitAtFirstAndNoteAndVelocity)
{
    EXPECT_EQ (splitAtFirst (" key : a:b ", ':'), juce::StringArray ({ "key", "a:b" }));
    // Both parts are trimmed. Without the separator, the trimmed text comes back as the fourth of
    // four entries, and the test pins that shape.
    EXPECT_EQ (splitAtFirst (" lone ", ':'), juce::StringArray ({ "", "", "", "lone" }));

    const auto pair = splitNoteAndVelocity ("60,100", ',');
    EXPECT_EQ (pair.first, "60");
    EXPECT_EQ (pair.second, "100");
    const auto none = splitNoteAndVelocity ("60", ',');
    // Without the separator, both parts are empty, not the whole text as the note.
    EXPECT_TRUE (none.first.isEmpty() && none.second.isEmpty());
}

// Numbers from outside text: never past the range of their type, independent of the locale, and
// read byte by byte, so that broken UTF-8 after the digits is never stepped over.
TEST (TextUtilities, NumbersFromOutsideTextStayInRange)
{
    // Leading spaces and a sign are skipped, and reading stops at the first byte that cannot
    // continue a number. So "120,5" gives 120 whatever the locale, and an exponent without digits
    // is ignored. Results outside the double range give nullopt, as does 1e-400, below the
    // smallest subnormal. A zero mantissa with a huge negative exponent gives 0.
    const std::pair<const char*, std::optional<double>> decimals[] = {
        { " 128.5", 128.5 },
        { "+2.5e3x", 2500.0 },
        { "-.5", -0.5 },
        { "7.", 7.0 },
        { "120,5", 120.0 },
        { "1e", 1.0 },
        { "1e+", 1.0 },
        { "0e-99999999999999", 0.0 },
        { "111.1E0200000000", std::nullopt },
        { "1e-400", std::nullopt },
        { "-1e400", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { ".", std::nullopt },
        { "", std::nullopt },
        { "x1", std::nullopt },
    };
    for (const auto& [text, value] : decimals)
        EXPECT_EQ (parseFiniteDouble (text), value) << text;

    // Integers clamp to the int range instead of wrapping, in both directions, after leading
    // spaces and a tab.
    EXPECT_EQ (parseLenientInt ("711787379711787379"), std::numeric_limits<int>::max());
    EXPECT_EQ (parseLenientInt (" \t-711787379711787379"), std::numeric_limits<int>::min());

    // A cut multi-byte sequence at the end of a text the framework holds as it came.
    const char bytes[] = "42\xe0";
    // Built from exactly three bytes, so the string ends inside a three-byte sequence; both
    // parsers must stop at 42.
    const auto broken = juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + 3));
    EXPECT_EQ (parseLenientInt (broken), 42);
    EXPECT_EQ (parseFiniteDouble (broken), 42.0);
}

TEST (TextUtilities, LineViewsAreTheLinesOfTheText)
{
    // Lone \r, \r\n, \n, empty lines, surrounding spaces and two-byte characters.
    const char* texts[] = { "",          "a",          "a\n",
                            "a\nb",      "a\r\nb\r\n", "\r\r\n\n\r",
                            "a\rb\nc\r", " a \n\n b ", "\xc3\xbc\n\xc3\xbc\r\xc3\xbc" };
    for (const auto* text : texts)
    {
        juce::StringArray fromViews;
        // Each view is a byte span into the text, turned into a String here only to compare.
        for (const auto view : splitLineViews (text))
            fromViews.add (juce::String::fromUTF8 (view.data(), (int)view.size()));
        EXPECT_EQ (fromViews, splitLines (juce::String::fromUTF8 (text))) << juce::String (text).quoted();
    }
}

TEST (TextUtilities, WellFormedUtf8AcrossWordBoundaries)
{
    // ASCII runs of every length before and after a sequence, which may start anywhere in an
    // eight-byte word.
    const std::string sequences[] = { "\xc3\xbc", "\xe2\x82\xac", "\xf0\x9f\x8e\xb9" };
    // before runs from 0 to 16, so the sequence starts at every offset of two consecutive
    // eight-byte words. after runs from 0 to 8, so its end falls at every offset of the next word.
    // The sequences are 2, 3 and 4 bytes long.
    for (size_t before = 0; before < 17; ++before)
        for (size_t after = 0; after < 9; ++after)
            for (const auto& sequence : sequences)
            {
                const auto whole = std::string (before, 'a') + sequence + std::string (after, 'b');
                EXPECT_TRUE (isWellFormedUtf8 (whole.data(), whole.size())) << before << " " << after;
                // The sequence cut short, or a lone continuation byte, at the same place.
                const auto cut = std::string (before, 'a') + sequence.substr (0, sequence.size() - 1) + std::string (after, 'b');
                EXPECT_FALSE (isWellFormedUtf8 (cut.data(), cut.size())) << before << " " << after;
                // For the three- and four-byte sequences, this leaves two or three continuation
                // bytes with no lead byte.
                const auto lone = std::string (before, 'a') + sequence.substr (1) + std::string (after, 'b');
                EXPECT_FALSE (isWellFormedUtf8 (lone.data(), lone.size())) << before << " " << after;
            }
}
