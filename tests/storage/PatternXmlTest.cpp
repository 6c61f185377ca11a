/*
 * Tests that pattern XML from writePatternXml reads back through readPatternXml. An accepted read
 * replaces the target pattern: attributes that are missing fall back to defaults, so old content
 * is not kept. A rejected read leaves the pattern untouched and sets a last-error text that
 * belongs to the calling thread. With the flags (false, true) settings and steps are both taken
 * from the element. With (true, false) the target keeps its own settings and channel and takes
 * only the steps.
 */
#include "storage/StorageFixture.h"

#include <thread>

namespace
{
// Callers dereference the result at once, so the text given must be well-formed XML.
std::unique_ptr<juce::XmlElement> xml (const juce::String& text)
{
    return juce::parseXML (text);
}
} // namespace

using PatternXml = StorageFixture;

// The untouched pattern writes only versionCode and index. Reading that element back must reset a
// target that had three steps and weight 3 to the default four steps and weight 10.
TEST_F (PatternXml, UntouchedPatternWritesTwoAttributesAndReadsBackAsReset)
{
    PageModel page (host, 0);
    auto* pattern = page.getPattern (0);

    // The index written is the 7 passed here, not the pattern's own slot in the page.
    auto element = loadSave.writePatternXml (*pattern, 7);
    EXPECT_EQ (element->getNumAttributes(), 2);
    EXPECT_EQ (element->getStringAttribute ("versionCode"), "1.0");
    EXPECT_EQ (element->getIntAttribute ("index"), 7);
    EXPECT_EQ (element->getNumChildElements(), 0);

    auto* target = page.getPattern (1);
    target->setFromText ("1|2|#");
    target->setWeight (3);
    ASSERT_TRUE (loadSave.readPatternXml (*target, *element, false, true));
    EXPECT_EQ (target->toTextWhole(), "0|-|-|-");
    EXPECT_EQ (target->getWeight(), 10);
}

TEST_F (PatternXml, SettingsAndStepsRoundTrip)
{
    PageModel page (host, 0);
    auto* source = page.getPattern (0);
    // The first step carries several modifiers and extra data at once, so all of them must survive
    // the XML pass.
    source->setFromText ("3B(-2)V(37)S(2){a(50,4)}|-|#|0");
    source->setActive (1, true);
    source->setWeight (4);
    source->setStartHere (1);
    source->setRepeat (2);
    source->setOctShift (-1);
    // In binary doubles 0.1 + 0.2 is not exactly 0.3, so the gate check below shows the value is
    // written and read without rounding.
    source->setGate (0.1 + 0.2);
    source->setMode (5);
    source->setNoteLength (12);
    source->setChannel (9);
    source->getInputTransformer()->setFromText ("1|2");

    const auto text = patternXml (*source);
    auto* target = page.getPattern (1);
    ASSERT_TRUE (loadSave.readPatternXml (*target, *xml (text), false, true));

    EXPECT_EQ (target->toTextWhole(), source->toTextWhole());
    EXPECT_EQ (target->getWeight(), 4);
    EXPECT_EQ (target->getStartHere(), 1);
    EXPECT_EQ (target->getRepeat(), 2);
    EXPECT_EQ (target->getOctShift(), -1);
    EXPECT_EQ (target->getGate(), source->getGate());
    EXPECT_EQ (target->getMode(), 5);
    EXPECT_EQ (target->getNoteLength(), 12);
    EXPECT_EQ (target->getChannel(), 9);
    EXPECT_EQ (target->getInputTransformer()->getText(), source->getInputTransformer()->getText());
    EXPECT_EQ (target->getStep (0)->getVelocity(), source->getStep (0)->getVelocity());
    // Writing the read-back pattern must give byte-identical text, which shows the second pass
    // neither drops nor adds anything.
    EXPECT_EQ (patternXml (*target), text);

    // Steps only keeps the target's settings, without the channel it keeps the channel.
    auto* other = page.getPattern (2);
    other->setWeight (7);
    other->setChannel (3);
    // Weight 7 and channel 3 survive this read while the steps still change to the source's.
    ASSERT_TRUE (loadSave.readPatternXml (*other, *xml (text), true, false));
    EXPECT_EQ (other->toTextWhole(), source->toTextWhole());
    EXPECT_EQ (other->getWeight(), 7);
    EXPECT_EQ (other->getChannel(), 3);
}

TEST_F (PatternXml, VersionCodesAndForeignElements)
{
    // Each case pairs an element's text with whether it is accepted and, when it is not, the error
    // expected.
    struct Case
    {
        const char* text;
        bool accepted;
        const char* error;
    };
    // A newer version, whether in the minor or the major part, is rejected with newerVersionText.
    // An older version, a three-part "1.0.0" or no versionCode at all is accepted. A tag other
    // than pattern is rejected with incompatibleFormatText whatever its version.
    const Case cases[] = {
        { R"(<pattern versionCode="1.1" index="0" active="1" length="2"/>)", false, LoadSave::newerVersionText },
        { R"(<pattern versionCode="2" index="0"/>)", false, LoadSave::newerVersionText },
        { R"(<pattern versionCode="0.9" index="0" active="1" length="2"/>)", true, "" },
        { R"(<pattern versionCode="1.0.0" index="0" active="1" length="2"/>)", true, "" },
        { R"(<pattern index="0" active="1" length="2"/>)", true, "" },
        { R"(<pages versionCode="1.0"/>)", false, LoadSave::incompatibleFormatText },
        { R"(<page versionCode="3.0"/>)", false, LoadSave::incompatibleFormatText },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        PageModel page (host, 0);
        auto* pattern = page.getPattern (0);
        pattern->setFromText ("5|6|7");
        // The read and the error check run inside the same worker thread, because the last error
        // is kept per thread.
        std::thread (
            [&]
            {
                const bool accepted = loadSave.readPatternXml (*pattern, *xml (c.text), false, true);
                EXPECT_EQ (accepted, c.accepted);
                if (! accepted)
                {
                    EXPECT_EQ (loadSave.getLastError(), c.error);
                }
            })
            .join();
        // Every accepted case has length="2", giving a reset "0|-"; every rejected case keeps the
        // "5|6|7" set above.
        EXPECT_EQ (pattern->toTextWhole(), c.accepted ? "0|-" : "5|6|7");
    }
}

// The main thread's failure on <x/> sets incompatibleFormatText. A fresh thread first sees an
// empty error and then only its own newerVersionText. After the join the main thread still sees
// its own error.
TEST_F (PatternXml, LastErrorBelongsToTheReadingThread)
{
    PageModel page (host, 0);
    EXPECT_FALSE (loadSave.readPatternXml (*page.getPattern (0), *xml ("<x/>"), false, false));
    std::thread (
        [&]
        {
            EXPECT_EQ (loadSave.getLastError(), "");
            EXPECT_FALSE (loadSave.readPatternXml (*page.getPattern (0), *xml (R"(<pattern versionCode="5"/>)"), false, false));
            EXPECT_EQ (loadSave.getLastError(), LoadSave::newerVersionText);
        })
        .join();
    EXPECT_EQ (loadSave.getLastError(), LoadSave::incompatibleFormatText);
}

TEST_F (PatternXml, StepElements)
{
    struct Case
    {
        const char* steps;
        const char* expected;
    };
    // A step index outside 0..3 (including the int extremes) or a missing index leaves the default
    // steps. For a duplicate index the later element wins, so the strum of the first is lost.
    // Velocity 0.5 shows as V(50). stepType 0, an unknown stepType 7 and velocity "nan" all end
    // with the same text as the defaults.
    const Case cases[] = {
        { R"(<step index="-1" stepType="2" noteValue="9"/>)", "0|-|-|-" },
        { R"(<step index="4" stepType="2" noteValue="9"/>)", "0|-|-|-" },
        { R"(<step index="-2147483648" stepType="1"/><step index="2147483647" stepType="1"/>)", "0|-|-|-" },
        { R"(<step stepType="1"/>)", "0|-|-|-" },
        { R"(<step index="1" stepType="2" noteValue="4" octaveShift="1" velocity="0.5"/>)", "0|4BV(50)|-|-" },
        { R"(<step index="1" stepType="2" noteValue="4" strum="3"/><step index="1" stepType="2" noteValue="4"/>)", "0|4|-|-" },
        { R"(<step index="2" stepType="0" noteValue="4"/>)", "0|-|-|-" },
        { R"(<step index="3" stepType="1" extraData="{a(50,2)}"/>)", "0|-|-|#{a(50,2)}" },
        { R"(<step index="0" stepType="2" velocity="nan"/>)", "0|-|-|-" },
        { R"(<step index="1" stepType="7"/>)", "0|-|-|-" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.steps);
        PageModel page (host, 0);
        auto* pattern = page.getPattern (0);
        // Both the pattern and its patternsteps list declare length 4, so indices 0 to 3 are in
        // range.
        const auto text = juce::String (R"(<pattern versionCode="1.0" index="0" active="1" length="4"><patternsteps length="4">)")
                          + c.steps + "</patternsteps></pattern>";
        ASSERT_TRUE (loadSave.readPatternXml (*pattern, *xml (text), false, true));
        EXPECT_EQ (pattern->toTextWhole(), c.expected);
    }
}

// A patternsteps list without its own length attribute has its steps skipped, leaving the reset
// two-step pattern from length="2".
TEST_F (PatternXml, StepsWithoutListLengthAreIgnored)
{
    PageModel page (host, 0);
    auto* pattern = page.getPattern (0);
    ASSERT_TRUE (loadSave.readPatternXml (
        *pattern,
        *xml (
            R"(<pattern versionCode="1.0" index="0" active="1" length="2"><patternsteps><step index="0" stepType="1"/></patternsteps></pattern>)"),
        false, true));
    EXPECT_EQ (pattern->toTextWhole(), "0|-");
}
