// The chord-transform engine on preset files the tests write into a data folder of their own.
#include "subprojects/SubProjectTestHost.h"

#include "base/UserDialogs.h"
#include "subprojects/ChordTransformItems.h"
#include "subprojects/PresetVariants.h"
#include "subprojects/SubProjectLyrandel.h"

namespace
{
// One pattern of a preset written by the fixture. A child is written with input source -1 and
// every other pattern with 0.
struct PresetPattern
{
    juce::String text;
    bool child = false;
};

class ChordTransform : public ::testing::Test
{
protected:
    // Removes anything left in the folder, then writes three chord presets with one, two and three
    // patterns. It also writes four melody presets: "Lead 01", "Lead 02", "Bass" and "Pad".
    ChordTransform()
    {
        folder.deleteRecursively();
        chordsFolder().createDirectory();
        mergedFolder().createDirectory();
        writePreset (chordsFolder(), "One", { { "0|-|2|-" } });
        writePreset (chordsFolder(), "Two", { { "0|-|-|-" }, { "3|-|-|-" } });
        writePreset (chordsFolder(), "Three", { { "0|-" }, { "1|-" }, { "2|-" } });
        writePreset (mergedFolder(), "Lead 01", { { "0|1|2|3|-|-|4|-" }, { "7|-|5|-", true }, { "4|4|-|-" } });
        writePreset (mergedFolder(), "Lead 02", { { "2|-|1|-|0|-|-|-" }, { "0|0|0|0" } });
        writePreset (mergedFolder(), "Bass", { { "0|-|0|-|#|-|0|-" } });
        writePreset (mergedFolder(), "Pad", { { "0|2|4|-" }, { "1|3|5|-" } });
    }

    // The engine is released before its folder is removed, so it goes while the files it was built
    // on still exist.
    ~ChordTransform() override
    {
        engine.reset();
        folder.deleteRecursively();
    }

    juce::File chordsFolder() const { return folder.getChildFile ("data").getChildFile ("chords"); }
    juce::File mergedFolder() const { return folder.getChildFile ("data").getChildFile ("merged"); }

    // Patterns fill slots from 0 in list order and are all activated. The page is written without
    // a preset name to "<name>.pge" in the given folder.
    void writePreset (const juce::File& into, const juce::String& name, std::vector<PresetPattern> patterns)
    {
        PageModel page (host.pageHost, 42);
        for (size_t i = 0; i < patterns.size(); ++i)
        {
            auto* pattern = page.getPattern ((int)i);
            pattern->setFromText (patterns[i].text);
            pattern->setActive (1, true);
            pattern->setInputSource (patterns[i].child ? -1 : 0);
        }
        into.getChildFile (name + ".pge")
            .replaceWithText (LoadSave::toDocumentText (*host.loadSave.writePageXml (page, 0, false)));
    }

    /** Builds the engine after the presets are in place (its choosers list them then). */
    SubProjectLyrandel& make()
    {
        // Each call replaces the engine, so presets written after an earlier make() show up only
        // in a later one.
        engine = std::make_unique<SubProjectLyrandel> (host);
        return *engine;
    }

    // The whole of host page 0 as document text, so two generated pages can be compared byte for
    // byte.
    juce::String pageXml() { return LoadSave::toDocumentText (*host.loadSave.writePageXml (host.page (0), 0, false)); }
    // Only patterns whose isActive() returns exactly 1 are counted.
    juce::Array<PatternModel*> activePatterns()
    {
        juce::Array<PatternModel*> result;
        for (auto* pattern : host.page (0).getAllPatterns())
            if (pattern->isActive() == 1)
                result.add (pattern);
        return result;
    }

    // A random 64-bit number in the name keeps each fixture's folder apart from any other run's.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("chordTransformTest-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    // The host is bound to the same folder, and both writePreset and the engine use its page host
    // and load/save service.
    SubProjectTestHost host{ folder };
    std::unique_ptr<SubProjectLyrandel> engine;
};

/** Records the asynchronous question and answers it when told; the modal forms fail the test. */
class AsyncOnlyDialogs : public UserDialogs
{
public:
    void showMessage (const juce::String&, const juce::String&) override {}
    void showWarning (const juce::String&, const juce::String&) override {}
    bool askTwoButtons (const juce::String&, const juce::String&, const juce::String&, const juce::String&) override
    {
        // Reaching the modal question fails the test, since the welcome message is only meant to
        // be asked asynchronously.
        ADD_FAILURE() << "modal question";
        return false;
    }
    void askTwoButtonsAsync (const juce::String& title, const juce::String& text, const juce::String& first,
                             const juce::String& second, std::function<void (bool)> onAnswer) override
    {
        // The four texts are joined with "|" so a test can check the start and end of one recorded
        // question.
        asked.add (title + "|" + text + "|" + first + "|" + second);
        // Only the latest callback is kept, so a second question replaces the answer to the first.
        pending = std::move (onAnswer);
    }
    int askThreeButtons (const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                         const juce::String&) override
    {
        // Returns 3 without recording anything, so this form is neither checked nor failed here.
        return 3;
    }
    juce::File chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, bool) override { return {}; }
    void chooseFileToOpenAsync (const juce::String&, const juce::File&, const juce::String&, FileCallback) override {}
    void chooseFileToSaveAsync (const juce::String&, const juce::File&, const juce::String&, bool, FileCallback) override {}
    void chooseDirectoryAsync (const juce::String&, const juce::File&, FileCallback) override {}
    void showMenu (const juce::Array<MenuEntry>&, std::function<void (int)>) override {}
    juce::String getClipboardText() override { return {}; }
    void copyToClipboard (const juce::String&) override {}

    juce::StringArray asked;
    std::function<void (bool)> pending;
};
} // namespace

TEST_F (ChordTransform, ChecksumOfTheDefaultsIsTheMd5OfTheirParameterText)
{
    auto& e = make();
    // For each of the four rows the expected text lists Pattern, Velocity, Octave, Repeat and
    // Speed in that order. Only the chords row defaults to "04s beat"; the others default to
    // "Nothing". The two global settings follow at the end.
    juce::String expected;
    for (const char* row : { "top", "chords", "bottom", "extra" })
        expected << row << "Pattern: " << (juce::String (row) == "chords" ? "04s beat" : "Nothing") << "; " << row
                 << "Velocity: 1.0; " << row << "Octave: 0; " << row << "Repeat: On; " << row << "Speed: 1x; ";
    expected << "operationMode: Restart on chord change; tripletize: Off; ";
    EXPECT_EQ (e.getChecksumSource (0), expected);
    // The digest is compared as a fixed string, so any change to the wording or order of the
    // source text changes it.
    EXPECT_EQ (e.computeChecksum (0), "21a98bde2241d23fced02d78ff1c7e8f");
    // The parameter count and the window size are fixed expectations of the engine's defaults.
    EXPECT_EQ (e.getParameters().size(), 63);
    EXPECT_EQ (e.getWidth(), 900);
    EXPECT_EQ (e.getHeight(), 510);

    // Chosen items are counted, buttons never.
    e.chords.fx1.setValue ("Pattern length * 2", 0, false);
    e.top.solo.setValue ("On", 0, false);
    EXPECT_TRUE (e.getChecksumSource (0).contains ("chordsFx1: Pattern length * 2; "));
    EXPECT_TRUE (e.getChecksumSource (0).contains ("topSolo: On; "));
    // The edit button's label must not reach the checksum source.
    EXPECT_FALSE (e.getChecksumSource (0).contains ("Edit"));
}

TEST_F (ChordTransform, TransformListsAndSeparators)
{
    // The fx list holds 2 + 2 + 32 + 1 + 32 = 69 entries. Index 4 + 32 + 1 = 37 is the first entry
    // after the first 37, which is the first of the second block of 32.
    EXPECT_EQ (ChordTransformItems::list ("chords").size(), 2 + 35);
    EXPECT_EQ (ChordTransformItems::list ("nonchords").size(), 2 + 32);
    EXPECT_EQ (ChordTransformItems::list ("fx").size(), 2 + 2 + 32 + 1 + 32);
    EXPECT_EQ (ChordTransformItems::list ("fx")[4 + 32 + 1], "Non-chords: Add notes (S)");

    auto& e = make();
    // A separator is not a value. Setting it leaves the current value in place, both before the
    // item is chosen and after it.
    e.chords.fx1.setValue ("--------");
    e.chords.fx1.setValue ("Make it MultiPlay (play once)", -1, false);
    // The melody rows refuse a chords-only item, so top.fx1 keeps its default, "Nothing".
    e.top.fx1.setValue ("Make it MultiPlay (play once)"); // not an item of the melody rows
    EXPECT_EQ (e.chords.fx1.getValue(), "Make it MultiPlay (play once)");
    EXPECT_EQ (e.top.fx1.getValue(), "Nothing");
    e.chords.fx1.setValue ("--------");
    EXPECT_EQ (e.chords.fx1.getValue(), "Make it MultiPlay (play once)");
}

TEST_F (ChordTransform, PresetBaseNamesAndVariants)
{
    const auto data = folder.getChildFile ("names");
    // A trailing space and number is cut from each name: "P 06" and "P 07" give "P", "C 4 5" gives
    // "C 4", and "123" gives "". "sub/B" sits in a subfolder and is not listed. The result is
    // sorted without duplicates.
    for (const char* name : { "P 06", "P 07", "B 01", "B 02", "sub/B", "C 4 5", "123", "N", "N 01", "N 02", "N 03", "N 07" })
    {
        const auto file = data.getChildFile (juce::String (name) + ".pge");
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<page/>");
    }
    EXPECT_EQ (listPresetBaseNames (data), juce::StringArray ({ "", "B", "C 4", "N", "P" }));
    EXPECT_TRUE (listPresetBaseNames (folder.getChildFile ("missing")).isEmpty());

    juce::StringArray candidates;
    // "N 07" is missing from the candidates because 04, 05 and 06 are absent, and the scan stops
    // after three missing numbers.
    for (const auto& file : presetVariantCandidates (data, "N"))
        candidates.add (file.getFileName());
    EXPECT_EQ (candidates, juce::StringArray ({ "N.pge", "N 01.pge", "N 02.pge", "N 03.pge" }));

    // Several variants: a seeded choice is repeatable, the unique choice gives none.
    const auto picked = pickPresetVariant (data, "N", PresetVariantChoice::seeded, 99);
    EXPECT_TRUE (picked.existsAsFile());
    EXPECT_EQ (pickPresetVariant (data, "N", PresetVariantChoice::seeded, 99), picked);
    // "N" has several variants, so asking for the only one gives a file that does not exist.
    EXPECT_FALSE (pickPresetVariant (data, "N", PresetVariantChoice::uniqueOnly).existsAsFile());
    // Numbers are two digits from 01 on, and the scan gives up after three missing ones.
    EXPECT_FALSE (pickPresetVariant (data, "C 4", PresetVariantChoice::seeded, 1).existsAsFile());
    EXPECT_FALSE (pickPresetVariant (data, "P", PresetVariantChoice::seeded, 1).existsAsFile());
    // Seeds -42 and -1 are plain seeds here: the mode says what is wanted.
    EXPECT_TRUE (pickPresetVariant (data, "B", PresetVariantChoice::seeded, -42).existsAsFile());
    EXPECT_TRUE (pickPresetVariant (data, "B", PresetVariantChoice::seeded, -1).existsAsFile());
    EXPECT_TRUE (pickPresetVariant (data, "B", PresetVariantChoice::fromClock).existsAsFile());

    // Names never leave their folder.
    data.getSiblingFile ("outside.pge").replaceWithText ("<page/>");
    for (const char* name : { "../outside", "sub/B", "..", "/etc/passwd" })
    {
        // Each name that tries to reach another folder gives a file that does not exist but still
        // lies inside the data folder.
        const auto file = pickPresetVariant (data, name, PresetVariantChoice::seeded, 1);
        EXPECT_FALSE (file.existsAsFile()) << name;
        EXPECT_TRUE (file.isAChildOf (data)) << name;
    }
}

TEST_F (ChordTransform, PatternChoosersListTheFoldersAndStoredValuesStayAmongThem)
{
    auto& e = make();
    // Each list starts with "Nothing", and the rest follow in sorted order. "Lead 01" and "Lead
    // 02" appear once, as "Lead", and the chord presets are offered only to the chords row.
    EXPECT_EQ (e.chords.pattern.getOptions(), juce::StringArray ({ "Nothing", "One", "Three", "Two" }));
    EXPECT_EQ (e.top.pattern.getOptions(), juce::StringArray ({ "Nothing", "Bass", "Lead", "Pad" }));

    auto element = e.createXml (0);
    // A path to another folder, a channel out of range and a negative velocity are each expected
    // to come back as "Nothing", "1" and 0.0. A valid name such as "Pad" is kept.
    element->setAttribute ("topPattern", "../chords/One");
    element->setAttribute ("bottomPattern", "Pad");
    element->setAttribute ("chordsChannel", "99");
    element->setAttribute ("topVelocity", "-4");
    ASSERT_TRUE (e.setFromXml (*element, 0));
    EXPECT_EQ (e.top.pattern.getValue (0), "Nothing");
    EXPECT_EQ (e.bottom.pattern.getValue (0), "Pad");
    EXPECT_EQ (e.chords.channel.getValue (0), "1");
    EXPECT_EQ (e.top.velocity.getValue (0), 0.0);
}

TEST_F (ChordTransform, TheSameSeedGivesTheSamePageByteForByte)
{
    auto& e = make();
    auto generateWithSeed = [&] (int seed)
    {
        // A stored element with nothing but the seed: every setting back to its default.
        EXPECT_TRUE (e.setFromXml (*juce::parseXML ("<subProject rndSeed=\"" + juce::String (seed) + "\"/>"), 0));
        // Every chooser is set after the seed, because loading the seed alone resets them.
        e.chords.pattern.setValue ("Two", 0, false);
        e.top.pattern.setValue ("Lead", 0, false);
        e.bottom.pattern.setValue ("Bass", 0, false);
        e.extra.pattern.setValue ("Pad", 0, false);
        e.top.fx1.setValue ("Randomize notes (XL)", 0, false);
        e.bottom.fx2.setValue ("Add notes (M)", 0, false);
        e.extra.fx1.setValue ("Randomize note length: 1 to 4 steps", 0, false);
        e.chords.fx1.setValue ("Randomize velocity (L)", 0, false);
        e.fx1.setValue ("Pick only one melody row", 0, false);
        e.generate();
        // After generating, the stored checksum must match the one computed from the current
        // settings.
        EXPECT_EQ (e.getStoredChecksum (0), e.computeChecksum (0));
        return pageXml();
    };

    // The two seeds are run in turn, so a repeat of one seed must not depend on what the other
    // produced in between.
    const auto first = generateWithSeed (1234567);
    const auto other = generateWithSeed (-99);
    EXPECT_EQ (generateWithSeed (1234567), first);
    EXPECT_EQ (generateWithSeed (-99), other);

    // Two chord groups, each with its children from the melody rows.
    auto& page = host.page (0);
    // The "Two" chord preset has two patterns, which gives the two parent groups. The melody rows
    // add children to them.
    EXPECT_EQ (page.countActiveParentPatterns(), 2);
    EXPECT_GT (page.countActivePatterns(), 2);
}

TEST_F (ChordTransform, MultiPlayFillsTwelveCopiesWithinThirtySlots)
{
    struct Case
    {
        const char* preset;
        const char* item;
        int slots;
        int repeat;
    };
    // One pattern times 12 copies gives 12 slots, and two patterns give 24. Three patterns would
    // need 36, so they stop at 30. Without a MultiPlay item, "Two" keeps its 2 slots. Each item
    // sets its own repeat value on every active pattern.
    const Case cases[] = {
        { "One", "Make it MultiPlay (repeat forever)", 12, -2 },
        { "Two", "Make it MultiPlay (play once)", 24, 0 },
        { "Three", "Make it MultiPlay (no repeat)", 30, -1 },
        { "Two", "Nothing", 2, 0 },
    };
    auto& e = make();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.preset) + " " + c.item);
        e.chords.pattern.setValue (c.preset, 0, false);
        e.chords.fx2.setValue (c.item, 0, false);
        e.generate();
        const auto active = activePatterns();
        EXPECT_EQ (active.size(), c.slots);
        for (auto* pattern : active)
            EXPECT_EQ (pattern->getRepeat(), c.repeat);
        // The row's repeat control is shown only when no MultiPlay item is chosen.
        EXPECT_EQ (e.chords.repeat.isShown(), juce::String (c.item) == "Nothing");
    }
}

TEST_F (ChordTransform, SoloAndMuteSilenceRowsButKeepTheirPatterns)
{
    auto& e = make();
    e.chords.pattern.setValue ("Two", 0, false);
    e.top.pattern.setValue ("Pad", 0, false);
    e.bottom.pattern.setValue ("Bass", 0, false);
    // Giving the soloed row channel 5 lets the test tell its patterns from all the others by
    // channel alone.
    e.bottom.channel.setValue ("5", 0, false);
    e.extra.pattern.setValue ("Pad", 0, false);
    e.bottom.solo.setValue ("On", 0, false);
    e.generate();

    // Two chord groups, each with one pattern of top, bottom and extra; only the bass sounds.
    auto active = activePatterns();
    // Two chord parents plus one pattern per melody row in each group gives 2 + 3 * 2 = 8.
    EXPECT_EQ (active.size(), 2 + 3 * 2);
    EXPECT_EQ (host.page (0).countActiveParentPatterns(), 2);
    for (auto* pattern : active)
        EXPECT_EQ (pattern->countNotesFrom (0.0) > 0, pattern->getChannel() == 5) << pattern->toTextWhole();

    // Mute alone: only that row goes quiet, and keeps its patterns.
    e.bottom.solo.setValue ("Off", 0, false);
    e.chords.mute.setValue ("On", 0, false);
    e.generate();
    active = activePatterns();
    EXPECT_EQ (active.size(), 2 + 3 * 2);
    int withNotes = 0;
    for (auto* pattern : active)
        withNotes += pattern->countNotesFrom (0.0) > 0 ? 1 : 0;
    // With chords muted, only the six melody-row patterns keep notes. The two chord parents stay
    // active but silent.
    EXPECT_EQ (withNotes, 6);
}

TEST_F (ChordTransform, GlobalItemsReachTheRowsTheyName)
{
    auto& e = make();
    e.chords.pattern.setValue ("One", 0, false);
    e.bottom.pattern.setValue ("Bass", 0, false);
    e.fx1.setValue ("Non-chords: Pattern length * 2", 0, false);
    e.generate();
    // The chord preset "One" keeps its 4 steps, while "Bass" doubles from 8 to 16, since only
    // non-chord rows were named.
    EXPECT_EQ (host.page (0).getPattern (0)->getLength(), 4);
    EXPECT_EQ (host.page (0).getPattern (1)->getLength(), 16);

    e.fx1.setValue ("Pattern length * 2", 0, false);
    e.generate();
    // The unprefixed item reaches every row, so both patterns are doubled from their preset
    // lengths.
    EXPECT_EQ (host.page (0).getPattern (0)->getLength(), 8);
    EXPECT_EQ (host.page (0).getPattern (1)->getLength(), 16);
}

TEST_F (ChordTransform, EditAndInputTransformButtonsFollowTheirStates)
{
    // Two numbered files share the base name "Twice", which the edit button must treat as more
    // than one file.
    writePreset (mergedFolder(), "Twice 01", { { "0|-" } });
    writePreset (mergedFolder(), "Twice 02", { { "1|-" } });
    auto& e = make();
    auto& edit = e.top.edit;
    auto check = [&] (const juce::String& patternName, const juce::String& state, const juce::String& text, bool enabled)
    {
        SCOPED_TRACE (patternName);
        e.top.pattern.setValue (patternName, -1, false);
        e.updateRowStates();
        EXPECT_EQ (edit.getValue(), state);
        EXPECT_EQ (edit.getLook().text, text);
        EXPECT_EQ (edit.getLook().enabled, enabled);
    };

    check ("Nothing", "Nothing|noneditable", "Edit", false);
    check ("Bass", "Bass|editable", "Edit", true);
    // An edit received from the editor is kept as the row's own pattern and marks the button as
    // edited.
    edit.receiveValue ("5|-|5|-");
    EXPECT_EQ (e.top.ownPattern.getValue(), "5|-|5|-");
    EXPECT_EQ (edit.getLook().text, "* Edit *");
    EXPECT_EQ (edit.getLook().colour, juce::Colour (EditButton::editedColour));
    check ("Bass", "Bass|editable", "* Edit *", true); // the same name keeps the edit
    // "Pad" has two active patterns, so it cannot be edited. Switching to it also drops the stored
    // edit.
    check ("Pad", "Pad|noneditable", "Edit", false);   // two active patterns
    EXPECT_TRUE (e.top.ownPattern.getValue().isEmpty());
    check ("Twice", "Twice|noneditable", "Edit", false); // not one file
    check ("Bass", "Bass|editable", "Edit", true);

    // Rows hide their controls while they have nothing to play, unless soloed.
    check ("Nothing", "Nothing|noneditable", "Edit", false);
    EXPECT_FALSE (e.top.velocity.isShown());
    EXPECT_TRUE (e.isPlaceholderShown ("top"));
    e.top.solo.setValue ("On", -1, false);
    e.updateRowStates();
    EXPECT_TRUE (e.top.velocity.isShown());
    EXPECT_FALSE (e.isPlaceholderShown ("top"));

    // The row's transform chain.
    auto& cfx = e.bottom.inputTransform;
    // A row with no transform data shows the empty colour.
    cfx.refresh (-1);
    EXPECT_EQ (cfx.getValue(), "clickable");
    EXPECT_EQ (cfx.getLook().colour, juce::Colour (InputTransformButton::emptyColour));
    // A "cancel" answer leaves the row's data empty. The next answer is stored as given and turns
    // the button to the set colour.
    host.transformAnswer = "cancel";
    cfx.clicked();
    EXPECT_TRUE (e.bottom.inputTransformData.getValue().isEmpty());
    host.transformAnswer = "9,20,0,0,0,0,0_";
    cfx.clicked();
    EXPECT_EQ (e.bottom.inputTransformData.getValue(), "9,20,0,0,0,0,0_");
    EXPECT_EQ (cfx.getLook().colour, juce::Colour (InputTransformButton::setColour));

    // The page's chain asks for the full-chord dialog only with trigger type 2.
    host.page (0).setPatternTriggerType (2);
    e.globalInputTransform.clicked();
    host.page (0).setPatternTriggerType (1);
    e.globalInputTransform.clicked();
    // The first request, made with trigger type 2, is recorded as "// [full chord]". The second,
    // made with type 1, is recorded as the chain text.
    EXPECT_EQ (host.transformRequests.joinIntoString ("/"), "// [full chord]/9,20,0,0,0,0,0_");
}

TEST_F (ChordTransform, EditOpensThePatternPageOnTheRowsPreset)
{
    auto& e = make();
    e.bottom.pattern.setValue ("Bass", 0, false);
    e.bottom.channel.setValue ("3", 0, false);
    e.bottom.octave.setValue ("-2", 0, false);
    e.bottom.speed.setValue ("0.5x", 0, false);
    e.operationMode.setValue ("Keep on running", 0, false);
    e.updateRowStates();
    // Clicking edit keeps the host's state once, opens the editor with the button as receiver, and
    // loads the row's preset into page 0.
    e.bottom.edit.clicked();

    EXPECT_EQ (host.keptStates, 1);
    EXPECT_EQ (host.editorShown, 1);
    EXPECT_EQ (host.lastReceiver, static_cast<CallBackReceiver*> (&e.bottom.edit));
    ASSERT_NE (host.lastRequest, nullptr);
    EXPECT_EQ (host.lastRequest->channel, 3);
    EXPECT_EQ (host.lastRequest->octave, -2);
    EXPECT_EQ (host.lastRequest->speed, "0.5x");
    // The request carries trigger type 2 alongside the row's channel, octave and speed.
    EXPECT_EQ (host.lastRequest->triggerType, 2);
    EXPECT_EQ (host.page (0).getPattern (0)->toTextWhole(), "0|-|0|-|#|-|0|-");

    // A name without a file still empties the page and opens the editor.
    e.bottom.pattern.setValue ("Nothing", 0, false);
    // With "Nothing" chosen there is no request, but the page is still emptied and the editor
    // opened again.
    e.bottom.edit.clicked();
    EXPECT_EQ (host.editorShown, 2);
    EXPECT_EQ (host.lastRequest, nullptr);
    EXPECT_EQ (host.page (0).countActivePatterns(), 0);
}

TEST_F (ChordTransform, APresetOnChannelOneKeepsTheUsersChannels)
{
    auto& e = make();
    e.bottom.channel.setValue ("3", 0, false);
    auto presetOnOne = e.createXml (0);
    presetOnOne->setAttribute ("bottomChannel", "1");
    auto presetOnTwo = e.createXml (0);
    presetOnTwo->setAttribute ("bottomChannel", "2");

    // Before each load, the test expects a stored bottom channel of "1" to leave the user's "3" in
    // place, while "2" replaces it.
    e.beforePageFileLoad();
    ASSERT_TRUE (e.setFromXml (*presetOnOne, 0));
    EXPECT_EQ (e.bottom.channel.getValue (0), "3");

    e.beforePageFileLoad();
    ASSERT_TRUE (e.setFromXml (*presetOnTwo, 0));
    EXPECT_EQ (e.bottom.channel.getValue (0), "2");
}

TEST_F (ChordTransform, TheWelcomeMessageAppearsOnceThroughTheAsynchronousDialog)
{
    AsyncOnlyDialogs dialogs;
    host.dialogs = &dialogs;
    const auto marker = host.getSettingsFolder().getChildFile ("instructionsShown.dat");

    auto& e = make();
    // The second call must not ask again, so exactly one question is recorded.
    e.firstStart();
    e.firstStart();
    ASSERT_EQ (dialogs.asked.size(), 1);
    EXPECT_TRUE (dialogs.asked[0].startsWith ("Welcome!|Lyrandel is a flexible and powerful songwriting engine.\n"));
    EXPECT_TRUE (dialogs.asked[0].endsWith ("chord transformers.|Watch quickstart tutorial|Cancel"));
    // The marker already exists while the answer is still pending.
    EXPECT_TRUE (marker.existsAsFile()); // written before the answer
    // Declining opens no page.
    dialogs.pending (false);
    EXPECT_TRUE (host.openedPages.isEmpty());

    // The marker keeps a new engine quiet; without it the next one asks again.
    SubProjectLyrandel second (host);
    second.firstStart();
    EXPECT_EQ (dialogs.asked.size(), 1);
    marker.deleteFile();
    SubProjectLyrandel third (host);
    third.firstStart();
    ASSERT_EQ (dialogs.asked.size(), 2);
    dialogs.pending (true);
    EXPECT_EQ (host.openedPages, juce::StringArray ({ SubProjectLyrandel::quickstartAddress }));
    // The dialogs object is local to this test, so the host must not keep pointing at it after the
    // test ends.
    host.dialogs = nullptr;
}
