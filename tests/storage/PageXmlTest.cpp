/*
 * Checks how LoadSave turns a page of 30 patterns into XML and back: full and partial reads, the
 * refusals that leave a page untouched, stray pattern elements, page files on disk, and reading
 * straight from another page model. The shared StorageFixture supplies the host and the LoadSave
 * under test, and pageXml gives the text form that most tests compare. Refusals report their
 * reason through getLastError, and the last test checks that reading from a model sends the same
 * page messages and engine notices as reading its written element.
 */
#include "base/ContainerText.h"
#include "storage/StorageFixture.h"
#include "support/TestSupport.h"

#include <cstring>
#include <functional>
#include <vector>

using PageXml = StorageFixture;

TEST_F (PageXml, ThirtyPatternsSurviveXmlContainerAndPaste)
{
    PageModel source (host, 0);
    fillPage (source);
    const auto text = pageXml (source);
    // One child element per pattern slot, 30 in all.
    EXPECT_EQ (juce::parseXML (text)->getNumChildElements(), 30);

    PageModel fresh (host, 1);
    // pasteContainerText returns an empty string on success.
    EXPECT_EQ (loadSave.pasteContainerText (fresh, encodeContainer (text, "lyp1"), true), "");
    EXPECT_EQ (pageXml (fresh), text);
    // Inactive, untouched patterns are stored without their steps and read back as new ones.
    for (int slot = 0; slot < PageModel::numSlots; ++slot)
        EXPECT_EQ (fresh.getPattern (slot)->toTextWhole(),
                   source.getPattern (slot)->isActive() ? source.getPattern (slot)->toTextWhole() : "0|-|-|-");
}

TEST_F (PageXml, FullSettingsRoundTripAndPartialReadKeepsThem)
{
    PageModel source (host, 0);
    fillPage (source);
    // The sum is not exactly a decimal like 0.67 in binary, so the full round trip below checks
    // that the written text reads back to the same double.
    source.setSwing (0.1 + 0.57);
    source.setSwingType (8);
    source.setSpeedModificator (2.0 / 3.0);
    source.setOctShift (-2);
    source.setPresetName ("Sub/Bright");
    source.setDeterministicFactor (17);
    source.setSubProjectGeneratedDataBefore (true);
    source.getScaleModel()->setRootNote (4);
    source.getScaleModel()->setScaleNumber (0);
    source.getScaleModel()->updateText();
    source.getPattern (2)->setChannel (11);

    // The index passed in is written as the index attribute, and the page version code is 3.0.
    auto element = loadSave.writePageXml (source, 5, true);
    EXPECT_EQ (element->getIntAttribute ("index"), 5);
    EXPECT_EQ (element->getStringAttribute ("versionCode"), "3.0");
    // Without the preset name the attribute is written empty instead of being left out.
    EXPECT_EQ (loadSave.writePageXml (source, 5, false)->getStringAttribute ("presetName", "missing"), "");

    PageModel full (host, 1);
    ASSERT_TRUE (loadSave.readPageXml (full, *element, true, true));
    // A full read followed by a write reproduces the element's text exactly.
    EXPECT_EQ (LoadSave::toDocumentText (*loadSave.writePageXml (full, 5, true)), LoadSave::toDocumentText (*element));
    EXPECT_EQ (full.getPattern (2)->getChannel(), 11);

    PageModel partial (host, 2);
    partial.setSwing (0.55);
    partial.setPresetName ("Kept");
    partial.setDeterministicFactor (3);
    partial.getPattern (2)->setChannel (6);
    // A read with both flags false keeps the target's swing, preset name, deterministic factor,
    // swing type, root note and pattern channels, while taking tags, arp type, trigger type and
    // pattern steps from the element.
    ASSERT_TRUE (loadSave.readPageXml (partial, *element, false, false));
    EXPECT_DOUBLE_EQ (partial.getSwing(), 0.55);
    EXPECT_EQ (partial.getPresetName(), "Kept");
    EXPECT_EQ (partial.getDeterministicFactor(), 3);
    // 16 is the partial page's own swing type, not the 8 stored in the element.
    EXPECT_EQ (partial.getSwingType(), 16);
    EXPECT_EQ (partial.getScaleModel()->getRootNote(), 0);
    EXPECT_EQ (partial.getTags(), "Pad,Slow");
    EXPECT_EQ (partial.getArpType(), 1);
    EXPECT_EQ (partial.getPatternTriggerType(), 2);
    EXPECT_EQ (partial.getPattern (2)->getChannel(), 6);
    EXPECT_EQ (partial.getPattern (5)->toTextWhole(), source.getPattern (5)->toTextWhole());
}

TEST_F (PageXml, RefusalsLeaveThePageUntouched)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // Root elements other than page are incompatible; a page whose second pattern carries version
    // 1.2 is refused as newer, while version 1.0 is accepted.
    const Case cases[] = {
        { R"(<pages versionCode="3.0" tags="x"/>)", LoadSave::incompatibleFormatText },
        { R"(<settings/>)", LoadSave::incompatibleFormatText },
        { R"(<page versionCode="3.0" tags="x"><pattern versionCode="1.0" index="0"/><pattern versionCode="1.2" index="1" active="1"/></page>)",
          LoadSave::newerVersionText },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        PageModel page (host, 0);
        fillPage (page);
        const auto before = pageXml (page);
        EXPECT_FALSE (loadSave.readPageXml (page, *juce::parseXML (c.text), true, true));
        EXPECT_EQ (loadSave.getLastError(), c.error);
        // The first pattern of the third case is valid, yet the page is unchanged, so every
        // pattern is checked before any is written.
        EXPECT_EQ (pageXml (page), before);
    }
}

TEST_F (PageXml, PageVersionIsNotTestedAndStrayPatternIndicesAreSkipped)
{
    PageModel page (host, 0);
    fillPage (page);
    // Index 30 is past the last slot, -1 is before the first, and the third pattern has no index;
    // all three are skipped even with version 7.0, and only index 2 is read.
    const auto text = R"(<page versionCode="9.0" tags="new">
        <pattern versionCode="7.0" index="30" active="1"/>
        <pattern versionCode="7.0" index="-1" active="1"/>
        <pattern versionCode="1.0" active="1"/>
        <pattern versionCode="1.0" index="2" active="1" length="2"/>
    </page>)";
    ASSERT_TRUE (loadSave.readPageXml (page, *juce::parseXML (text), true, true));
    EXPECT_EQ (page.getTags(), "new");
    // The stored length of 2 gives two steps.
    EXPECT_EQ (page.getPattern (2)->toTextWhole(), "0|-");
    EXPECT_EQ (page.getPattern (2)->isActive(), 1);
    // Slot 0 isn't in the element, so it reads back as a new, inactive pattern.
    EXPECT_EQ (page.getPattern (0)->toTextWhole(), "0|-|-|-");
    EXPECT_EQ (page.getPattern (0)->isActive(), 0);
}

TEST_F (PageXml, LoadPageFile)
{
    PageModel source (host, 0);
    fillPage (source);
    const auto file = TestHome::folder().getChildFile ("PageXml/one.pge");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (pageXml (source)));

    PageModel target (host, 1);
    ASSERT_TRUE (loadSave.loadPageFile (target, file, true, true));
    EXPECT_EQ (pageXml (target), pageXml (source));

    ASSERT_TRUE (file.replaceWithText ("not xml <"));
    // Broken XML and a missing file both fail and leave the target as it was.
    EXPECT_FALSE (loadSave.loadPageFile (target, file, true, true));
    EXPECT_FALSE (loadSave.loadPageFile (target, file.getSiblingFile ("missing.pge"), true, true));
    EXPECT_EQ (pageXml (target), pageXml (source));

    // Malformed UTF-8 (a sequence cut short at the end, overlong forms) is read safely.
    for (const char* bytes :
         { "<page tags=\"a\xc1\xa9\xc0", "<page tags=\"\xf0\x9f", "<page versionCode=\"3.0\" tags=\"\xe2\"/>" })
    {
        ASSERT_TRUE (file.replaceWithData (bytes, std::strlen (bytes)));
        PageModel scratch (host, 2);
        // The result is ignored; these malformed inputs only have to be read without harm.
        loadSave.loadPageFile (scratch, file, true, true);
    }
}

TEST_F (PageXml, ReadingFromThePageModelMatchesReadingItsElement)
{
    PageModel source (host, 4243);
    fillPage (source);
    source.getInputTransformer()->setFromText ("0,0,20,0,0,0,0_");
    source.getPattern (1)->getInputTransformer()->setFromText ("0,0,20,0,0,0,0_");
    source.getPattern (2)->getStep (1)->setStopNonChordNotes();
    source.getPattern (2)->getStep (0)->setExtradataKey ("r", { 40 });
    source.getPattern (4)->getStep (0)->setVelocity (1.0 / 3.0);
    source.getPattern (6)->setLength (2);
    // Touched but inactive, so this pattern keeps its steps in the XML like an active one.
    source.getPattern (7)->setHasBeenTouched (1); // inactive, but stored with its steps
    const auto element = loadSave.writePageXml (source, 0, true);

    /** A page whose earlier content differs from the source's everywhere. */
    const auto makeDirty = [] (PageModel& page)
    {
        for (int slot = 0; slot < PageModel::numSlots; ++slot)
        {
            auto* pattern = page.getPattern (slot);
            pattern->setFromText ("5|#|3B|-|7V(20){n(60,2)}|-|-|-|-|-|1");
            pattern->setActive (1, true);
            pattern->setChannel (3);
            pattern->setWeight (99);
            pattern->getInputTransformer()->setFromText ("0,0,20,0,0,0,0_");
        }
        page.setSwing (0.7);
        page.setOctShift (2);
        page.setTags ("Old");
        page.setArpType (1);
        page.setPatternTriggerType (0);
    };
    const auto allSteps = [] (const PageModel& page)
    {
        juce::StringArray texts;
        for (auto* pattern : page.getAllPatterns())
            for (auto* step : pattern->getSteps())
                texts.add (step->toText());
        return texts;
    };

    // Two index pairs, with the source at 4243, so the comparisons don't depend on the index of
    // the target page.
    for (const int index : { 1, 4244 })
    {
        SCOPED_TRACE (index);
        PageModel fromElement (host, index), fromModel (host, index + 1);
        makeDirty (fromElement);
        makeDirty (fromModel);

        // The same page messages (they advance the change number) and engine notices.
        const auto counted = [this] (const std::function<void()>& read)
        {
            host.changeNumber = host.releases = host.finishes = host.playbackResets = 0;
            read();
            return std::vector<int>{ host.changeNumber, host.releases, host.finishes, host.playbackResets };
        };
        const auto elementCounts = counted ([&] { EXPECT_TRUE (loadSave.readPageXml (fromElement, *element, false, false)); });
        // Reading straight from the source model must send what reading its element with both
        // flags false sends.
        EXPECT_EQ (counted ([&] { loadSave.readPageFrom (fromModel, source); }), elementCounts);

        EXPECT_EQ (pageXml (fromModel, true), pageXml (fromElement, true));
        EXPECT_EQ (allSteps (fromModel), allSteps (fromElement));
        // Like the partial read of the element, reading from the model keeps the target's swing
        // and channels while taking the steps, stop flag included.
        EXPECT_DOUBLE_EQ (fromModel.getSwing(), 0.7);
        EXPECT_EQ (fromModel.getPattern (3)->getChannel(), 3);
        EXPECT_EQ (fromModel.getPattern (2)->getStep (1)->isStop(), true);
    }
}
