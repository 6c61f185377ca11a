// The sub-project framework and its stored element, on the rhythm engine installed into a test
// instance: checksums, seeds, the change check and its debounce, and untrusted stored values.
#include "subprojects/SubProjectTestHost.h"

#include "subprojects/SubProjectQuibb.h"
#include "support/MessageRecorder.h"

namespace
{
// Each test gets a fresh host with the engine installed; giveComponent is needed before any test
// that waits for a change check.
class SubProjectFramework : public ::testing::Test
{
protected:
    SubProjectTestHost host;
    std::unique_ptr<SubProjectQuibb> engine = host.install<SubProjectQuibb>();

    /** An editor component, without which changes start no check. */
    void giveComponent() { engine->setComponent (std::make_unique<juce::Component>()); }

    /** Pumps until the engine has sent one of its check messages (or the time-out passed). */
    juce::StringArray checksAfter (MessageRecorder& recorder, int timeoutMs = 2000)
    {
        juce::StringArray checks;
        // Returns as soon as at least one check message has arrived. Other messages the recorder
        // took are dropped.
        pumpMessagesUntil (
            [&]
            {
                for (const auto& m : recorder.take())
                    if (m == SubProject::changedMessage || m == SubProject::unchangedMessage)
                        checks.add (m);
                return ! checks.isEmpty();
            },
            timeoutMs);
        // Whatever a late second timer would send arrives within another numeric delay.
        juce::Thread::sleep (engine->getNumericChangeDelayMs() + 100);
        // Check messages recorded during the sleep are added too, so a repeated check shows up as
        // an extra entry in the string the tests compare against a single message.
        for (const auto& m : recorder.take())
            if (m == SubProject::changedMessage || m == SubProject::unchangedMessage)
                checks.add (m);
        return checks;
    }
};
} // namespace

TEST_F (SubProjectFramework, ChecksumOfTheDefaultsIsTheMd5OfTheirParameterText)
{
    // The source lists every parameter as name, colon, value and semicolon in a fixed order, with
    // reals printed to one decimal place; the checksum is taken over this text.
    EXPECT_EQ (engine->getChecksumSource (0),
               "velocity: 0.0; maxLength: 12; offBeatProbability: 0.0; lengthType: All; noteDuration: 2; "
               "deterministic: Always same output; noteLength: 1/16; dropOutFactor: 0.0; ");
    EXPECT_EQ (engine->computeChecksum (0), "2339a95fcb4c223384861f4362814ab0");
    EXPECT_EQ (engine->getWidth(), 900);
    EXPECT_EQ (engine->getHeight(), 465);
}

TEST_F (SubProjectFramework, InstallingGeneratesOncePerPageAndStoresTheChecksum)
{
    EXPECT_TRUE (host.page (0).getSubProjectGeneratedDataBefore());
    EXPECT_EQ (engine->getStoredChecksum (0), engine->computeChecksum (0));
    EXPECT_EQ (host.page (0).getPattern (0)->getLength(), 12);

    // The page that is already shown, without force: nothing at all.
    host.page (0).getPattern (0)->setFromText ("5|5");
    // Without force, showing the page that is already current leaves the hand-written pattern
    // alone, so its length stays 2.
    engine->setPage (0, false);
    EXPECT_EQ (host.page (0).getPattern (0)->getLength(), 2);

    // A page written before is not written again, even without a checksum.
    host.current = 4;
    // The generated flag alone prevents a write, so page 4 keeps its own pattern and stores no
    // checksum. Every parameter still switches to page 4.
    host.page (4).setSubProjectGeneratedDataBefore (true);
    engine->setPage (4, false);
    EXPECT_EQ (engine->getCurrentPageIndex(), 4);
    EXPECT_TRUE (engine->getStoredChecksum (4).isEmpty());
    EXPECT_EQ (host.page (4).getPattern (0)->getLength(), 4);
    for (auto* parameter : engine->getParameters())
        EXPECT_EQ (parameter->getPageIndex(), 4);

    // A fresh page is written the first time it is shown.
    host.current = 5;
    // Page 5 has never been generated, so showing it writes it with the default maximum length of
    // 12.
    engine->setPage (5, false);
    EXPECT_TRUE (host.page (5).getSubProjectGeneratedDataBefore());
    EXPECT_EQ (host.page (5).getPattern (0)->getLength(), 12);
}

TEST_F (SubProjectFramework, ParametersHoldOneValuePerPageAndClampToTheirRange)
{
    // Out-of-range values are corrected per page: 99 clamps to 16, NaN becomes 0.0, and an
    // unlisted choice becomes All, while a listed choice is kept. Other pages keep their values,
    // and indexes past the pages read as 0, empty text, seed 0 or an empty checksum.
    engine->maxLength.setValue (99, 3, true);
    engine->velocity.setValue (std::nan (""), 2, true);
    engine->lengthType.setValue ("../../etc", 1, true);
    engine->lengthType.setValue ("Only even", 6, true);
    EXPECT_EQ (engine->maxLength.getValue (3), 16);
    EXPECT_EQ (engine->maxLength.getValue (0), 12);
    EXPECT_EQ (engine->velocity.getValue (2), 0.0);
    EXPECT_EQ (engine->lengthType.getValue (1), "All");
    EXPECT_EQ (engine->lengthType.getValue (6), "Only even");
    EXPECT_EQ (engine->maxLength.getValue (12), 0);
    EXPECT_EQ (engine->lengthType.getValue (13), "");
    EXPECT_EQ (engine->getPageSeed (12), 0);
    EXPECT_TRUE (engine->getStoredChecksum (40).isEmpty());
}

TEST_F (SubProjectFramework, ALabelResetResetsTheOnePageItNamesAndCountsAsAUserChange)
{
    // Setting every page to 7 first lets the test show that the reset touches only page 0.
    for (int page = 0; page < SubProject::numPages; ++page)
        engine->noteDuration.setValue (7, page, false);
    MessageRecorder recorder (engine->noteDuration);
    const int seedBefore = engine->getRandomSeed();

    // Only the current page 0 returns to its default of 2. Two messages are sent in a fixed order,
    // and a new random seed is drawn and stored as page 0's seed.
    engine->noteDuration.resetFromLabel();

    EXPECT_EQ (engine->noteDuration.getValue (0), 2);
    for (int page = 1; page < SubProject::numPages; ++page)
        EXPECT_EQ (engine->noteDuration.getValue (page), 7) << "page " << page;
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "valueChangeWithoutNewRndGenerate", "valueChange" }));
    EXPECT_NE (engine->getRandomSeed(), seedBefore);
    EXPECT_EQ (engine->getPageSeed (0), engine->getRandomSeed());
}

TEST_F (SubProjectFramework, SeveralQuickChangesLeadToOneCheckAfterTheDebounce)
{
    giveComponent();
    MessageRecorder recorder (*engine);

    // Sliders: three moves within the delay, one check that finds the change.
    engine->maxLength.setValue (5);
    engine->maxLength.setValue (6);
    engine->velocity.setValue (0.5);
    EXPECT_EQ (checksAfter (recorder).joinIntoString (","), SubProject::changedMessage);

    // A value set back to what the last generation had: one check, no change.
    engine->generate();
    engine->maxLength.setValue (9);
    engine->maxLength.setValue (6);
    EXPECT_EQ (checksAfter (recorder).joinIntoString (","), SubProject::unchangedMessage);

    // Strings: the short delay.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    engine->noteLength.setValue ("1/8");
    engine->lengthType.setValue ("Only even");
    EXPECT_EQ (checksAfter (recorder).joinIntoString (","), SubProject::changedMessage);
    // The whole call, including its sleep of one numeric delay, must finish within 3000 ms, which
    // is only possible if string changes use the shorter delay.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 3000.0);
}

TEST_F (SubProjectFramework, WithoutAnEditorComponentChangesStartNoCheck)
{
    MessageRecorder recorder (*engine);
    engine->maxLength.setValue (5);
    // The sleep and then 600 ms of pumping, with a predicate that never ends early, give any timer
    // time to fire before the recorder is checked.
    juce::Thread::sleep (500);
    pumpMessagesUntil ([] { return false; }, 600);
    EXPECT_TRUE (recorder.take().isEmpty());
}

TEST_F (SubProjectFramework, StoredElementRoundTripsSeedsChecksumsAndValues)
{
    // Zero and both ends of the int range show that the seed attribute keeps any int value through
    // writing and reading.
    for (const int seed : { -123456789, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        SCOPED_TRACE (seed);
        host.current = 3;
        engine->setPage (3, false);
        engine->maxLength.setValue (7);
        engine->velocity.setValue (0.37);
        engine->dropOutFactor.setValue (1.0 / 3.0);
        engine->noteLength.setValue ("1/32 T");
        engine->deterministic.setValue ("Randomize output each time");
        engine->generate();
        const auto checksum = engine->getStoredChecksum (3);

        auto element = engine->createXml (3);
        // The seed is overwritten after the element is created, so the other engine can only get
        // it from the element.
        element->setAttribute ("rndSeed", seed);
        EXPECT_EQ (element->getStringAttribute ("versionCode"), "1.0");
        EXPECT_EQ (element->getStringAttribute ("projectName"), "quibb");
        EXPECT_EQ (element->getIntAttribute ("index"), 3);

        SubProjectTestHost otherHost;
        otherHost.current = 3;
        auto other = otherHost.install<SubProjectQuibb>();
        other->setPage (3, false);
        // A component is given so setFromXml can start a check. It reports no change because the
        // stored checksum read in matches the values read in.
        other->setComponent (std::make_unique<juce::Component>());
        MessageRecorder recorder (*other);

        ASSERT_TRUE (other->setFromXml (*element, 3));
        EXPECT_EQ (other->getPageSeed (3), seed);
        EXPECT_EQ (other->getRandomSeed(), seed);
        EXPECT_EQ (other->getStoredChecksum (3), checksum);
        EXPECT_EQ (other->maxLength.getValue (3), 7);
        EXPECT_EQ (other->velocity.getValue (3), 0.37);
        EXPECT_EQ (other->dropOutFactor.getValue (3), 1.0 / 3.0);
        EXPECT_EQ (other->noteLength.getValue (3), "1/32 T");
        EXPECT_EQ (other->deterministic.getValue (3), "Randomize output each time");
        // Writing again gives the same text, so values such as 0.37 and 1/3 come back exactly.
        EXPECT_EQ (other->createXml (3)->toString(), element->toString());
        EXPECT_EQ (checksAfter (recorder).joinIntoString (","), SubProject::unchangedMessage);
    }
}

TEST_F (SubProjectFramework, ForeignOrNewerElementsAreRefusedAndChangeNothing)
{
    engine->maxLength.setValue (5, 0, false);
    const auto before = engine->createXml (0)->toString();

    struct Case
    {
        const char* xml;
        const char* reason;
    };
    // Versions above 1.0 (1.0.5, 2.0) are refused as newer. Another project name or a misspelled
    // tag is refused as foreign. After each refusal, page 0 is written exactly as before.
    const Case refused[] = {
        { R"(<subProject versionCode="1.0.5" projectName="quibb" rndSeed="7" maxLength="9"/>)", SubProject::newerVersionText },
        { R"(<subProject versionCode="2.0" rndSeed="7" maxLength="9"/>)", SubProject::newerVersionText },
        { R"(<subProject versionCode="1.0" projectName="Lyrandel" rndSeed="7" maxLength="9"/>)", SubProject::foreignProductText },
        { R"(<subProjekt versionCode="1.0" projectName="quibb" rndSeed="7" maxLength="9"/>)", SubProject::foreignProductText },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.xml);
        auto element = juce::parseXML (c.xml);
        ASSERT_NE (element, nullptr);
        EXPECT_FALSE (engine->setFromXml (*element, 0));
        EXPECT_EQ (engine->getLastErrorText(), c.reason);
        EXPECT_EQ (engine->createXml (0)->toString(), before);
    }

    // Seeds only for the twelve pages.
    auto element = juce::parseXML (R"(<subProject rndSeed="7"/>)");
    // Indexes past the last page and negative indexes are refused, and their seed still reads as
    // 0.
    for (const int page : { 12, 1000, -5 })
    {
        EXPECT_FALSE (engine->setFromXml (*element, page));
        EXPECT_EQ (engine->getPageSeed (page), 0);
    }

    // Versions 0.9 and 1.0, or no version at all, are accepted, and so is an element without
    // projectName.
    for (const char* accepted : { R"(<subProject versionCode="0.9" rndSeed="7"/>)",
                                  R"(<subProject versionCode="1.0" rndSeed="7"/>)", R"(<subProject rndSeed="7"/>)" })
    {
        SCOPED_TRACE (accepted);
        EXPECT_TRUE (engine->setFromXml (*juce::parseXML (accepted), 1));
        EXPECT_EQ (engine->getPageSeed (1), 7);
    }
}

TEST_F (SubProjectFramework, StoredValuesAreUntrusted)
{
    // Numbers outside a range clamp to its bound (99999999999 becomes 16, -40 becomes 1, 1e308
    // becomes 0.5). Text that is no number or no listed choice gives the default, an unreadable
    // checksum is stored as empty, and the unknown attribute is ignored without failing the read.
    auto element = juce::parseXML (R"(<subProject projectName="quibb" rndSeed="x12" parametersChecksum="../../../etc/passwd"
        velocity="nan" maxLength="99999999999" offBeatProbability="-3" lengthType="../../../../etc/passwd"
        noteDuration="-40" deterministic="" noteLength="1/64" dropOutFactor="1e308" unknownName="1"/>)");
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (engine->setFromXml (*element, 2));

    EXPECT_EQ (engine->getPageSeed (2), SubProject::defaultSeed);
    EXPECT_TRUE (engine->getStoredChecksum (2).isEmpty());
    EXPECT_EQ (engine->velocity.getValue (2), 0.0);
    EXPECT_EQ (engine->maxLength.getValue (2), 16);
    EXPECT_EQ (engine->offBeatProbability.getValue (2), 0.0);
    EXPECT_EQ (engine->lengthType.getValue (2), "All");
    EXPECT_EQ (engine->noteDuration.getValue (2), 1);
    EXPECT_EQ (engine->deterministic.getValue (2), "Always same output");
    EXPECT_EQ (engine->noteLength.getValue (2), "1/16");
    EXPECT_EQ (engine->dropOutFactor.getValue (2), 0.5);

    // Numbers of any length saturate instead of overflowing.
    ASSERT_TRUE (engine->setFromXml (*juce::parseXML (R"(<subProject projectName="quibb" rndSeed="-711787379711787379711787379"
        maxLength="711787379711787379711787379" dropOutFactor="-1e999"/>)"),
                                     2));
    // A seed too negative for an int saturates to the int minimum. A factor beyond a double's
    // range gives the default instead of a bound.
    EXPECT_EQ (engine->getPageSeed (2), std::numeric_limits<int>::min());
    EXPECT_EQ (engine->maxLength.getValue (2), 16);
    EXPECT_EQ (engine->dropOutFactor.getValue (2), 0.0); // beyond a double: the default

    // Missing attributes give the defaults.
    ASSERT_TRUE (engine->setFromXml (*juce::parseXML ("<subProject/>"), 2));
    EXPECT_EQ (engine->maxLength.getValue (2), 12);
    EXPECT_EQ (engine->getPageSeed (2), SubProject::defaultSeed);
}

TEST_F (SubProjectFramework, GenerateButtonWithoutConditionsStaysDisabled)
{
    juce::TextButton button;
    button.setEnabled (true);
    engine->setGenerateButton (&button);
    engine->updateGenerateButton();
    EXPECT_FALSE (button.isEnabled());
    // The button is a local, so the engine's pointer to it is cleared before the button is
    // destroyed.
    engine->setGenerateButton (nullptr);
}

TEST_F (SubProjectFramework, PagesOfTheInstanceCarryTheElementAndHandItBack)
{
    // Connecting the engine makes the page writer use version 1.0.0 and add the engine's element
    // for that page.
    host.loadSave.setSubProject (engine.get());
    engine->maxLength.setValue (9, 0, false);
    engine->generate();
    auto page = host.loadSave.writePageXml (host.page (0), 0, false);
    EXPECT_EQ (page->getStringAttribute ("versionCode"), "1.0.0");
    auto* child = page->getChildByName ("subProject");
    ASSERT_NE (child, nullptr);
    EXPECT_EQ (child->getIntAttribute ("maxLength"), 9);

    // Read into page 6 of an instance with its own engine.
    SubProjectTestHost other;
    auto otherEngine = other.install<SubProjectQuibb>();
    other.loadSave.setSubProject (otherEngine.get());
    // The child element is handed to the other engine for page 6, which takes the value and
    // checksum of page 0; the page's own pattern data gives pattern 0 length 9.
    ASSERT_TRUE (other.loadSave.readPageXml (other.page (6), *page, true, true));
    EXPECT_EQ (otherEngine->maxLength.getValue (6), 9);
    EXPECT_EQ (otherEngine->getStoredChecksum (6), engine->getStoredChecksum (0));
    EXPECT_EQ (other.page (6).getPattern (0)->getLength(), 9);

    // A scratch page takes the patterns and leaves the engine alone.
    PageModel scratch (other.pageHost, 42);
    otherEngine->maxLength.setValue (4, 0, false);
    ASSERT_TRUE (other.loadSave.readPageXml (scratch, *page, true, true));
    EXPECT_EQ (otherEngine->maxLength.getValue (0), 4);
    EXPECT_EQ (other.loadSave.writePageXml (scratch, 0, false)->getChildByName ("subProject"), nullptr);

    // The engine's refusal is the page reader's.
    child->setAttribute ("projectName", "Lyrandel");
    EXPECT_FALSE (other.loadSave.readPageXml (other.page (7), *page, true, true));
    EXPECT_EQ (other.loadSave.getLastError(), SubProject::foreignProductText);
}
