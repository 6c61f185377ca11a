/*
 * Tests PageDescription, which encodes a description text into a tagged container, decodes a
 * container back into description text, and reads a description into a PageModel. The round-trip
 * tests check stability through page XML and containers, the exactness tests check that any page
 * built with setters survives decode then read, and the remaining tests check refusals,
 * line-numbered fault messages and the library templates. The fixture helpers wrap encode and
 * decode in non-fatal checks and share one PluginModel.
 */
#include "PageDescription.h"

#include "base/ContainerText.h"
#include "core/PluginModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"

#include <gtest/gtest.h>

class PageDescriptionTest : public ::testing::Test
{
protected:
    // The check is non-fatal, so after a failed encode the test goes on with whatever the
    // container holds, and later comparisons report the damage.
    juce::String encode (const juce::String& description)
    {
        juce::String container;
        const auto result = PageDescription::encode (model, description, container);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return container;
    }

    juce::String decode (const juce::String& container)
    {
        juce::String description;
        const auto result = PageDescription::decode (model, container, description);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return description;
    }

    // Serialises the page through the model's LoadSave into document text, so two pages can be
    // compared as plain strings.
    juce::String pageXml (const PageModel& page)
    {
        return LoadSave::toDocumentText (*model.getLoadSave().writePageXml (page, 0, true));
    }

    PluginModel model;
};

// Canonical descriptions read into a page, written as page XML, and decoded back give themselves;
// encoding the decoded text gives the same container again.
TEST_F (PageDescriptionTest, CanonicalDescriptionsRoundTripThroughPageXml)
{
    // Each text must be canonical, since decode has to reproduce it byte for byte: keys in the
    // order and spelling shown, and numbers in the form the writer prints them.
    const char* const cases[] = {
        // the smallest page
        "trigger: chords\n"
        "\n"
        "pattern\n"
        "    mode: input\n"
        "    step: 1/16\n"
        "    steps: 0|-|-|-\n",

        // every page setting; a chain with names and an on-chord-change action
        "trigger: sequence\n"
        "arp: octave-cycle\n"
        "transform: closed-root, none, complete-bass-smooth\n"
        "on chord change: stop-non-chord\n"
        "tags: bass, dark\n"
        "swing: 0.66\n"
        "swing type: 8\n"
        "speed: 2\n"
        "octave: -1\n"
        "preset name: Deep One\n"
        "deterministic factor: 3\n"
        "scale: A Minor\n"
        "sub-project data: yes\n"
        "\n"
        "pattern\n"
        "    mode: chord\n"
        "    step: 1/8\n"
        "    steps: 0|-|1|-|2|#|-1|-\n",

        // a scale with steps of its own; an action without a chain
        "trigger: notes\n"
        "on chord change: repeat-last\n"
        "scale: D# User defined\n"
        "scale steps: 0343\n"
        "\n"
        "pattern\n"
        "    mode: scale-safe\n"
        "    step: 1/4\n"
        "    steps: 0|2|4\n",

        // every pattern setting, a transformer text that is not in its rebuilt form, step marks and
        // extra data, bar lines of thirty-seconds, slots with gaps and an inactive touched pattern
        "trigger: chords\n"
        "\n"
        "pattern 2\n"
        "    mode: bass-and-scale-safe\n"
        "    step: 1/32\n"
        "    repeat: forever\n"
        "    weight: 3\n"
        "    start here: yes\n"
        "    octave: 1\n"
        "    gate: 0.5\n"
        "    channel: 3\n"
        "    transform text: 6,0,0_1000\n"
        "    steps: "
        "0|-|1B|-|2B(2)V(50)|-|-1B(-1)S(3)|-|0{a(100,2)}|-|#|-|-{-(50)}|-|0V(12)S(-4){v(30,2)n(50,1)}|-|0|-|-|-|-|-|-|-|0|-|-|-|-"
        "|-|-|-\n"
        "    steps: 0|1|2|3\n"
        "\n"
        "pattern\n"
        "    mode: input-and-scale\n"
        "    step: 1/8t\n"
        "    repeat: once-then-silent\n"
        "    child: yes\n"
        "    transform: remove-bass, open\n"
        "    steps: 0|1|2\n"
        "\n"
        "pattern 7\n"
        "    active: no\n"
        "    mode: 9\n"
        "    step: 20\n"
        "    repeat: 2\n"
        "    input source: 4\n"
        "    steps: 0|-\n",

        // what a step token cannot state: a velocity that is no whole percentage
        "trigger: chords\n"
        "\n"
        "pattern\n"
        "    mode: input\n"
        "    step: 1/16\n"
        "    steps: 5B(3)|7V(50)|-|#\n"
        "    step 1 velocity: 0.5039370078740157\n",
    };

    // Three checks per case: the container carries the "lyp1" tag, decoding gives back the exact
    // text, and re-encoding the decoded text is stable.
    for (const juce::String description : cases)
    {
        SCOPED_TRACE (description);
        const auto container = encode (description);
        EXPECT_EQ (getContainerTag (container), "lyp1");
        const auto decoded = decode (container);
        EXPECT_EQ (decoded, description);
        EXPECT_EQ (encode (decoded), container);
    }
}

// Any page, made with the models' setters, is described exactly: the description gives its XML.
TEST_F (PageDescriptionTest, AnyPageIsDescribedExactly)
{
    PageModel page (model, 424242);
    // The step alternates between 1 and 2, visiting slots 0, 1, 3, 4, 6, 7, …, so neighbouring and
    // gapped slots both appear.
    for (int slot = 0; slot < PageModel::numSlots; slot += 1 + slot % 3)
    {
        auto* pattern = page.getPattern (slot);
        // For slot 5 this gives "0|-|5V(45)S(2)|#|-1B", mixing velocity, shift and bass marks.
        pattern->setFromText ("0|-|" + juce::String (slot) + "V(" + juce::String (40 + slot) + ")S(2)|#|-"
                              + juce::String (slot % 4) + "B");
        // Slots 3, 7, 11, … are made inactive while still holding steps.
        pattern->setActive (slot % 4 == 3 ? 0 : 1, true);
        pattern->setWeight (slot);
        pattern->setMode (1 + slot % 8);
        pattern->setNoteLength (slot % 2 == 0 ? 24 : 16);
        pattern->setGate (0.1 + slot / 7.0);
        pattern->setOctShift (slot % 3 - 1);
        pattern->setInputSource (slot % 5 == 1 ? -1 : 0);
        // Gives repeat values from -2 to 1, covering negative settings.
        pattern->setRepeat (slot % 4 - 2);
        pattern->getInputTransformer()->setFromText (juce::String (slot % 25) + ",1,0,0,0,0,0_");
        // slot / 127.0 is generally not a whole percentage, so the description must carry it as a
        // separate velocity override line.
        pattern->getStep (0)->setVelocity (slot / 127.0);
        pattern->getStep (0)->setOctaveShift (slot % 7 - 3);
    }
    page.setPatternTriggerType (2);
    page.setArpType (1);
    page.setSwing (0.1 + 0.57);
    page.setSpeedModificator (2.0 / 3.0);
    page.setTags ("Pad,Slow");

    const auto xml = pageXml (page);
    // The XML is wrapped under the "dwp1" tag rather than "lyp1", so decode must accept a
    // container it did not produce itself.
    const auto description = decode (encodeContainer (xml, "dwp1"));
    // Built with the same arguments as the first page, so any difference in the written XML comes
    // only from what read sets.
    PageModel again (model, 424242);
    ASSERT_TRUE (PageDescription::read (description, again).wasOk());
    EXPECT_EQ (pageXml (again), xml);
}

TEST_F (PageDescriptionTest, DecodeRefusesWhatADescriptionCannotHold)
{
    PageModel page (model, 424242);
    // Tags containing "//" cannot be stated in a description, so decode must fail instead of
    // giving text that reads back differently.
    page.setTags ("a//b");
    juce::String description;
    EXPECT_TRUE (PageDescription::decode (model, encodeContainer (pageXml (page), "lyp1"), description).failed());
    // Covers input with no container at all, and then a container whose XML is not a page.
    EXPECT_TRUE (PageDescription::decode (model, "no container here", description).failed());
    EXPECT_TRUE (PageDescription::decode (model, encodeContainer ("<other/>", "lyp1"), description).failed());
}

TEST_F (PageDescriptionTest, FaultsNameTheirLine)
{
    struct Case
    {
        const char* description;
        const char* fault;
    };
    // Faults are matched with contains, so each entry fixes only the line number and the start of
    // the message; some entries give only a prefix.
    const Case cases[] = {
        { "trigger: chords\nfoo: 1\n", "line 2: unknown key \"foo\"" },
        { "trigger: chords\ntrigger: notes\n", "line 2: \"trigger\" is given twice" },
        { "trigger: chord\n", "line 1: \"chord\" is no value for \"trigger\"" },
        { "swing: 0.5x\n", "line 1: \"0.5x\" is no value for \"swing\"" },
        { "mode: chord\n", "line 1: \"mode\" belongs to a pattern block" },
        { "pattern\nsteps: 0\ntags: x\n", "line 3: \"tags\" is a page setting" },
        { "just words\n", "line 1: expected \"key: value\" or \"pattern\"" },
        { "pattern 3\nsteps: 0\npattern 2\nsteps: 0\n", "line 3: a pattern slot is a number from 4 to 29" },
        { "pattern 30\nsteps: 0\n", "line 1: a pattern slot" },
        { "pattern\nmode: input\n", "line 1: a pattern needs at least one \"steps:\" line" },
        { "pattern\nsteps: 0||1\n", "line 1: an empty step token" },
        { "pattern\nsteps: MODE_FULL_CHORD 0|-\n", "line 1: no header words" },
        { "pattern\nsteps: 0|-\nstep 1 velocity: 0.2\n", "line 3: a velocity override names a note step" },
        { "pattern\nsteps: 0|-\nstep 0 octave: 2\n", "line 3: unknown key \"step 0 octave\"" },
        { "transform: closed-root, bogus\n", "line 1: unknown transformer action \"bogus\"" },
        { "transform text: 6,0,0_\non chord change: stop\n", "line 1: \"transform text\" stands alone" },
        { "scale: H Minor\n", "line 1: a scale is a root and a scale name" },
        { "pattern\nsteps: 0\nchild: yes\ninput source: 2\n", "\"child\" and \"input source\" exclude each other" },
    };
    // A fresh page for each case keeps settings from an earlier read from hiding or causing a
    // fault.
    for (const auto& c : cases)
    {
        PageModel page (model, 424242);
        const auto result = PageDescription::read (c.description, page);
        ASSERT_TRUE (result.failed()) << c.description;
        EXPECT_TRUE (result.getErrorMessage().contains (c.fault)) << c.description << " gave: " << result.getErrorMessage();
    }
}

// Every page template of the library reads, and encodes to a container whose description gives the
// same container again.
TEST_F (PageDescriptionTest, LibraryTemplatesRoundTrip)
{
    // CORVALIS_SOURCE_DIR must name the source tree at build time; the search is recursive over
    // every "*.page" below the folder.
    const auto folder = juce::File (CORVALIS_SOURCE_DIR).getChildFile ("resources/patches");
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*.page");
    // Stops the test from passing with nothing checked when the folder is missing or empty.
    ASSERT_FALSE (files.isEmpty());
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        // Template files need not be canonical, so their text is not compared; only the
        // re-encoding of the decoded text must match the first container.
        const auto container = encode (file.loadFileAsString());
        EXPECT_EQ (encode (decode (container)), container);
    }
}
