/*
 * Tests the side panel's tag search: a search field applied only on Return or the search button,
 * tag labels grouped in clusters, tags dimmed when they can't narrow the available parts, the
 * reset button, the found count and the wrapped layout. The fixture loads a small library of named
 * parts, opens the panel and delivers the posted messages. Tests act on the panel, then call
 * deliver(), which returns the names of the messages sent, to see what reached the generator.
 * Several tests drop the panel, set their own tag clusters and library, and open it again.
 */
#include "ui/SidePanelFixture.h"

namespace
{
class TagSearchPanelTest : public SidePanelFixture
{
protected:
    void SetUp() override
    {
        // Seven parts; names such as "Bass" and "Keys" give the tags the tests click.
        loadLibrary ({ "Deep Bass Line", "Sub Bass", "Bass Chords", "Warm Keys", "Strings Pad", "Melodic Arp Lead", "Plain" });
        openPanel();
        deliver();
    }

    void typeAndPressReturn (const juce::String& text)
    {
        auto& field = searchPanel().getSearchField();
        field.setText (text, true);
        // Text set alone applies nothing; only Return does.
        pressReturn();
    }

    void pressReturn()
    {
        searchPanel().getSearchField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The condition never holds, so this just pumps messages for the full 30.
        pumpMessagesUntil ([] { return false; }, 30);
    }

    juce::StringArray availableNames()
    {
        juce::StringArray names;
        // The parts left after the current search and tags.
        for (auto* patch : generator.getAvailablePatches())
            names.add (patch->getName());
        return names;
    }

    void click (juce::Button& button)
    {
        button.triggerClick();
        // Posted messages are delivered before the pump, so the panel has updated when the caller
        // checks it.
        deliverPostedMessages();
        pumpMessagesUntil ([] { return false; }, 30);
    }
};
} // namespace

TEST_F (TagSearchPanelTest, SearchIsAppliedOnReturnOrSearchAndResetClearsEverything)
{
    auto& count = searchPanel().getCountLabel();
    auto& reset = searchPanel().getResetButton();
    const int total = generator.getNumPatches();
    // With no search and no tag the count is blank and the reset button has no colour of its own.
    EXPECT_EQ (count.getText(), "");
    EXPECT_FALSE (reset.isColourSpecified (juce::TextButton::buttonColourId));

    // Typing alone changes nothing.
    searchPanel().getSearchField().setText ("BASS", true);
    deliver();
    EXPECT_EQ (generator.getSearchString(), "");
    // Delivering messages while text is only typed must not overwrite the field.
    EXPECT_EQ (searchPanel().getSearchField().getText(), "BASS") << "a message meanwhile keeps what is typed";

    pressReturn();
    EXPECT_EQ (generator.getSearchString(), "BASS");
    deliver();
    EXPECT_EQ (availableNames(), juce::StringArray ({ "Bass Chords", "Deep Bass Line", "Sub Bass" }));
    EXPECT_EQ (count.getText(), "Found: 3 of " + juce::String (total));
    // The reset button is coloured while a search or tag is applied.
    EXPECT_EQ (reset.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF586C8C));

    searchPanel().getSearchField().setText ("keys", true);
    click (searchPanel().getSearchButton());
    deliver();
    // Only "Warm Keys" holds "keys", ignoring case.
    EXPECT_EQ (count.getText(), "Found: 1 of " + juce::String (total));

    // A tag on top of the search, then "Reset" clears both with one message each.
    typeAndPressReturn ("");
    click (*searchPanel().findTagLabel ("bass"));
    deliver();
    EXPECT_EQ (generator.getSelectedTags(), juce::StringArray ("bass"));
    typeAndPressReturn ("deep");
    deliver();
    // Of the three bass parts, only "Deep Bass Line" also holds "deep".
    EXPECT_EQ (count.getText(), "Found: 1 of " + juce::String (total));

    click (reset);
    // Each clear is preceded by a filter message: search text first, then tags.
    EXPECT_EQ (deliver().joinIntoString (","), "gmFilterPatches,gmSetSearchString,gmFilterPatches,gmClearSelectedTags");
    EXPECT_EQ (generator.getSearchString(), "");
    EXPECT_TRUE (generator.getSelectedTags().isEmpty());
    EXPECT_EQ (count.getText(), "");
    EXPECT_EQ (searchPanel().getSearchField().getText(), "");
    EXPECT_FALSE (reset.isColourSpecified (juce::TextButton::buttonColourId));

    // Reset with only a search text clears the text alone.
    typeAndPressReturn ("pad");
    deliver();
    click (reset);
    // With no tag selected, reset sends no clear-tags message.
    EXPECT_EQ (deliver().joinIntoString (","), "gmFilterPatches,gmSetSearchString");
}

TEST_F (TagSearchPanelTest, TagsFilterAndDimmedTagsIgnoreClicks)
{
    auto* bass = searchPanel().findTagLabel ("bass");
    auto* keys = searchPanel().findTagLabel ("keys");
    auto* chords = searchPanel().findTagLabel ("chords");
    ASSERT_TRUE (bass != nullptr && keys != nullptr && chords != nullptr);
    EXPECT_TRUE (keys->isAvailable());

    click (*bass);
    deliver();
    EXPECT_TRUE (bass->isSelected());
    EXPECT_EQ (availableNames(), juce::StringArray ({ "Bass Chords", "Deep Bass Line", "Sub Bass" }));
    // No bass part has keys: the tag is dimmed and a click on it does nothing.
    EXPECT_FALSE (keys->isAvailable());
    EXPECT_TRUE (chords->isAvailable());
    click (*keys);
    // A click on an unavailable tag sends no message at all.
    EXPECT_TRUE (deliver().isEmpty());
    EXPECT_FALSE (generator.isTagSelected ("keys"));

    // A second tag narrows further; a selected tag can always be deselected.
    click (*chords);
    deliver();
    EXPECT_EQ (availableNames(), juce::StringArray ("Bass Chords"));
    click (*bass);
    deliver();
    EXPECT_FALSE (bass->isSelected());
    EXPECT_EQ (generator.getSelectedTags(), juce::StringArray ("chords"));
}

TEST_F (TagSearchPanelTest, DimmedAndSelectedTagsAreDrawnApart)
{
    auto* bass = searchPanel().findTagLabel ("bass");
    auto* keys = searchPanel().findTagLabel ("keys");
    click (*bass);
    deliver();
    auto shot = [] (juce::Component& label) { return label.createComponentSnapshot (label.getLocalBounds(), true, 1.0f); };
    const auto selected = shot (*bass);
    const auto dimmed = shot (*keys);
    // A pixel near the right edge, in the top row of the label.
    const auto middle = [] (const juce::Image& image) { return image.getPixelAt (image.getWidth() - 3, 1); };
    // The selected label is drawn opaque in its tag's hue, within 0.02.
    EXPECT_NEAR (middle (selected).getHue(), generator.getTagColour ("bass").getHue(), 0.02f);
    EXPECT_EQ (middle (selected).getAlpha(), 255);
    // 0x4E at alpha 0.3 over nothing: a faint grey.
    EXPECT_LT (middle (dimmed).getFloatAlpha(), 0.35f);
    // Pixel (0, 8) is not the tag colour on a dimmed label.
    EXPECT_NE (dimmed.getPixelAt (0, 8), generator.getTagColour ("keys")) << "no stripe on a dimmed tag";
}

TEST_F (TagSearchPanelTest, ClustersHoldWholeTags)
{
    panel.reset();
    // No tags come from part names here, so only the listed tags exist.
    pluginModel.setStringVariable ("automaticTagsFromNames", {});
    // Clusters are split at ";", each a name before ":" then comma-separated tags; "nothing" is a
    // tag no part carries.
    pluginModel.setStringVariable ("tagClusters", "Style: sub bass, house;Empty: nothing");
    generator.loadPatchLibraryFromText ("Name: one\nTags: bass, sub bass, house, keys\nPage 1:\n---\n");
    generator.applyAutomaticTagsFromNames();
    openPanel();

    // The general cluster takes what no other lists; "bass" is no member of "sub bass"'s cluster.
    EXPECT_EQ (searchPanel().getClusterNames(), juce::StringArray ({ "Style", "Tags" }));
    auto tagsOf = [&] (const juce::String& cluster)
    {
        juce::StringArray tags;
        for (auto* label : searchPanel().getTagLabels (cluster))
            tags.add (label->getTag());
        return tags;
    };
    // Labels within a cluster are in alphabetical order, not the order the cluster lists them.
    EXPECT_EQ (tagsOf ("Style"), juce::StringArray ({ "house", "sub bass" }));
    EXPECT_EQ (tagsOf ("Tags"), juce::StringArray ({ "bass", "keys" }));
    EXPECT_EQ (searchPanel().findClusterCaption ("Style")->getText(), "Style:");
    EXPECT_EQ (searchPanel().findClusterCaption ("Empty"), nullptr) << "no caption over nothing";
}

TEST_F (TagSearchPanelTest, ATagListedInSeveralClustersHasALabelInEach)
{
    panel.reset();
    pluginModel.setStringVariable ("automaticTagsFromNames", {});
    // "dark" is listed in all three clusters and is the only tag of "Energy".
    pluginModel.setStringVariable ("tagClusters", "Style: house, dark;Mood: dark, warm;Energy: dark");
    generator.loadPatchLibraryFromText ("Name: one\nTags: house, dark\nPage 1:\n---\nName: two\nTags: warm\nPage 1:\n---\n");
    generator.applyAutomaticTagsFromNames();
    // Filtered before the panel opens, so availability reflects the whole library.
    generator.filterPatches();
    openPanel();

    juce::Array<TagLabel*> dark;
    for (const auto& cluster : { "Energy", "Mood", "Style" })
    {
        const auto labels = searchPanel().getTagLabels (cluster);
        for (auto* label : labels)
            if (label->getTag() == "dark")
                dark.add (label);
    }
    ASSERT_EQ (dark.size(), 3);
    EXPECT_EQ (searchPanel().getTagLabels ("Energy").size(), 1) << "a cluster of that tag alone has its caption";
    EXPECT_NE (searchPanel().findClusterCaption ("Energy"), nullptr);

    // Each label selects the one tag, and every label of it shows the state.
    for (auto* label : dark)
    {
        label->triggerClick();
        deliver();
        EXPECT_EQ (generator.getSelectedTags(), juce::StringArray ("dark"));
        for (auto* other : dark)
            EXPECT_TRUE (other->isSelected());
        // Only part "one" carries "dark" and it lacks "warm", so "warm" is dimmed while "dark" is
        // selected.
        EXPECT_FALSE (searchPanel().findTagLabel ("warm")->isAvailable());
        label->triggerClick();
        deliver();
        EXPECT_TRUE (generator.getSelectedTags().isEmpty());
        for (auto* other : dark)
            EXPECT_FALSE (other->isSelected());
    }
}

TEST_F (TagSearchPanelTest, TagLinesWrapInsideThePanel)
{
    panel.reset();
    juce::StringArray tags;
    for (int i = 0; i < 24; ++i)
        tags.add ("tag number " + juce::String (i));
    // A tag longer than any line, to check it is still kept within the panel's width.
    tags.add ("a tag far too long to stand on any line of the side panel at all whatever the width");
    pluginModel.setStringVariable ("automaticTagsFromNames", {});
    generator.loadPatchLibraryFromText ("Name: one\nTags: " + tags.joinIntoString (", ") + "\nPage 1:\n---\n");
    generator.applyAutomaticTagsFromNames();
    auto& holder = openPanel();

    auto& search = searchPanel();
    const auto labels = search.getTagLabels ("Tags");
    ASSERT_EQ (labels.size(), tags.size());
    int lines = 1;
    for (int i = 0; i < labels.size(); ++i)
    {
        const auto bounds = labels[i]->getBounds();
        EXPECT_GE (bounds.getX(), 5);
        EXPECT_LE (bounds.getRight(), search.getWidth()) << labels[i]->getTag();
        EXPECT_LE (bounds.getBottom(), search.getHeight()) << "the frame grows with its lines";
        // A label lower than the one before starts a new line.
        if (i > 0 && bounds.getY() > labels[i - 1]->getY())
        {
            ++lines;
            // Lines are 21 pixels apart.
            EXPECT_EQ (bounds.getY(), labels[i - 1]->getY() + 21) << "no empty line";
        }
    }
    EXPECT_GT (lines, 3);
    // One cluster: its caption at 33, the first line at 58.
    EXPECT_EQ (search.findClusterCaption ("Tags")->getY(), 33);
    // The first line starts 25 pixels below the caption.
    EXPECT_EQ (labels[0]->getY(), 58);
    // The swing panel stands 5 pixels below the grown search panel, the line under both.
    ASSERT_EQ (holder.getNumPanels(), 2);
    // The second panel moves down as the first grows with its lines.
    EXPECT_EQ (holder.getPanel (1).getY(), holder.getPanel (0).getBottom() + 5);
    EXPECT_EQ (holder.getPlaybackDisplay().getY(), holder.getPanel (1).getBottom() + 5);
}

TEST_F (TagSearchPanelTest, FactoryLibrarySearchShowsTheCount)
{
    panel.reset();
    // The library is replaced, so the count below depends on its part names.
    generator.reset (false);
    const auto patches = generator.getPatches();
    if (patches.size() < 4)
        GTEST_SKIP() << "the library has too few patches";

    // A word of the names that exactly three parts share.
    juce::String word;
    // Finds the first word longer than two characters found in exactly three part names.
    for (auto* patch : patches)
        for (const auto& candidate : juce::StringArray::fromTokens (patch->getName(), " ", {}))
        {
            int matches = 0;
            for (auto* other : patches)
                matches += other->getName().containsIgnoreCase (candidate) ? 1 : 0;
            if (word.isEmpty() && matches == 3 && candidate.length() > 2)
                word = candidate;
        }
    if (word.isEmpty())
        GTEST_SKIP() << "no word of the names is shared by exactly three parts";

    openPanel();
    typeAndPressReturn (word);
    deliver();
    // The count reads against the full size of the loaded library.
    EXPECT_EQ (searchPanel().getCountLabel().getText(), "Found: 3 of " + juce::String (patches.size()));
}
