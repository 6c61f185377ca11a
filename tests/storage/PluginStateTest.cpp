/*
 * Tests writeState and readState for the whole plug-in state through a PluginStateAccess double.
 * The double owns twelve pages and records every setter and broadcast call as text, so the order
 * in which the state is restored can be compared exactly. The tests cover a full round trip, root
 * and child tag names in any letter case, foreign roots and odd page elements. They also check the
 * snapshot that rebuildStateXml keeps until dropKeptState.
 */
#include "storage/PluginStateAccess.h"
#include "storage/StorageFixture.h"

namespace
{
/** Twelve pages and the general settings, with a record of the calls. */
class TestStateAccess : public PluginStateAccess
{
public:
    // Each page is built with its own index 0 to 11, all on the fixture's host.
    explicit TestStateAccess (TestPageHost& host)
    {
        for (int i = 0; i < 12; ++i)
            pages.add (new PageModel (host, i));
    }

    int getNumPages() const override { return pages.size(); }
    PageModel* getPage (int index) override { return pages[index]; }
    int getCurrentPageIndex() const override { return currentPage; }
    // Records "page N", with " forced" appended when force is set, so tests can check both the
    // index and the flag.
    void setCurrentPage (int index, bool force) override
    {
        currentPage = index;
        calls.add ("page " + juce::String (index) + (force ? " forced" : ""));
    }
    int getInternalChangeNumber() const override { return changeNumber; }
    void setInternalChangeNumber (int number) override
    {
        changeNumber = number;
        calls.add ("change " + juce::String (number));
    }
    int getSoundNumber() const override { return soundNumber; }
    juce::String getSoundName() const override { return soundName; }
    void setSoundType (int number) override
    {
        soundNumber = number;
        calls.add ("sound " + juce::String (number));
    }
    void setSoundName (const juce::String& name) override
    {
        soundName = name;
        calls.add ("name " + name);
    }
    void refreshSubProjectPageView() override { calls.add ("view"); }
    // Broadcast messages are recorded unchanged, for example "repaintEverything".
    void broadcast (const juce::String& message) override { calls.add (message); }

    juce::OwnedArray<PageModel> pages;
    int currentPage = 0;
    int changeNumber = 0;
    int soundNumber = 0;
    juce::String soundName;
    juce::StringArray calls;
};
} // namespace

class PluginState : public StorageFixture
{
protected:
    // writeState renames the scratch element (it comes back tagged "Dawnhollow"), and the document
    // text is what the tests compare.
    juce::String stateText (TestStateAccess& access)
    {
        juce::XmlElement element ("x");
        loadSave.writeState (element, access);
        return LoadSave::toDocumentText (element);
    }

    TestStateAccess source{ host };
    TestStateAccess target{ host };
};

TEST_F (PluginState, RoundTripThroughTheStateElement)
{
    fillPage (*source.pages[3]);
    source.pages[3]->setPresetName ("Three");
    source.currentPage = 3;
    source.changeNumber = 41;
    source.soundNumber = 2;
    source.soundName = "Grand";

    juce::XmlElement element ("x");
    loadSave.writeState (element, source);
    EXPECT_EQ (element.getTagName(), "Dawnhollow");
    auto* general = element.getChildByName ("general");
    ASSERT_NE (general, nullptr);
    EXPECT_EQ (general->getStringAttribute ("numberOfPages"), "12");
    // Thirteen children means the general element plus one element per page for twelve pages.
    EXPECT_EQ (element.getNumChildElements(), 13);

    // Upper-casing the root tag shows that readState matches the root name without regard to
    // letter case.
    element.setTagName ("DAWNHOLLOW");
    host.reportChanges = false;
    loadSave.readState (element, target);
    // Restore order is current page, change number, sound type, sound name, view refresh, then the
    // repaint broadcast.
    EXPECT_EQ (target.calls, juce::StringArray ({ "page 3", "change 41", "sound 2", "name Grand", "view", "repaintEverything" }));
    element.setTagName ("Dawnhollow");
    // With the tag restored, the target written out must equal the source's element, so every page
    // and setting arrived.
    EXPECT_EQ (stateText (target), LoadSave::toDocumentText (element));
}

TEST_F (PluginState, ForeignRootsAndOddChildren)
{
    struct Case
    {
        const char* text;
        const char* calls;
    };
    // A foreign root produces no calls. Missing general attributes default to page 0, change 0,
    // sound 0 and an empty name. currentPageNumber 12 is outside 0..11, so only the page call is
    // skipped and the rest still runs. Page elements with no index or an out-of-range index are
    // skipped. For a duplicate index the later one wins.
    const Case cases[] = {
        { R"(<Other><general currentPageNumber="2"/></Other>)", "" },
        // A state without a sound turns the preview off and names the default sound.
        { R"(<Dawnhollow><general/></Dawnhollow>)", "page 0|change 0|sound 0|name |view|repaintEverything" },
        { R"(<Dawnhollow><general soundName="Strings"/></Dawnhollow>)",
          "page 0|change 0|sound 0|name Strings|view|repaintEverything" },
        { R"(<Dawnhollow><general soundNumber="2"/></Dawnhollow>)", "page 0|change 0|sound 2|name |view|repaintEverything" },
        { R"(<Dawnhollow><general currentPageNumber="12" internalChangeNumber="5"/></Dawnhollow>)",
          "change 5|sound 0|name |view|repaintEverything" },
        // Element names in any letter case.
        { R"(<Dawnhollow><GENERAL currentPageNumber="2"/></Dawnhollow>)",
          "page 2|change 0|sound 0|name |view|repaintEverything" },
        { R"(<Dawnhollow><page tags="x"/><page index="99" tags="y"/><page index="-1"/></Dawnhollow>)", "repaintEverything" },
        { R"(<Dawnhollow><page index="4" tags="a"/><page index="4" tags="b"/></Dawnhollow>)", "repaintEverything" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        TestStateAccess access (host);
        loadSave.readState (*juce::parseXML (c.text), access);
        EXPECT_EQ (access.calls.joinIntoString ("|"), c.calls);
        // Only page 4 may get tags, and then "b" from the later duplicate; every other page must
        // stay empty.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ (access.pages[i]->getTags(), i == 4 && juce::String (c.text).contains ("index=\"4\"") ? "b" : "");
    }
}

// After rebuildStateXml, writeState returns the kept snapshot even when pages are edited or a
// state is read. Only dropKeptState makes it write the live pages, including the tags read at the
// step above.
TEST_F (PluginState, KeptElementIsTheStateFromBeforeTheEdit)
{
    source.pages[0]->setTags ("before");
    loadSave.rebuildStateXml (source);
    const auto kept = stateText (source);
    source.pages[0]->setTags ("after");
    EXPECT_EQ (stateText (source), kept);

    loadSave.readState (*juce::parseXML (R"(<Dawnhollow><page index="0" tags="read"/></Dawnhollow>)"), source);
    EXPECT_EQ (stateText (source), kept);

    loadSave.dropKeptState();
    EXPECT_TRUE (stateText (source).contains ("tags=\"read\""));
}
