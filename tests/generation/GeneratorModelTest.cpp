/*
 * Exercises the generator model through a plugin model built fresh for each test. It covers tags
 * and sounds taken from patch names, tag colours and clusters, and how the search string and
 * selected tags decide which patches are available. It also checks that setters invalidate
 * rendered results, that the page index decides what the host player hears, and that the preview
 * player loops and stops. MessageRecorder objects attached to the model or to single patches
 * capture the messages each step sends, so tests can assert both the change and exactly which
 * notifications it raised.
 */
#include "generation/GeneratorModel.h"
#include "core/PluginModel.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A library of one-section patches with the given names. */
juce::String libraryOf (const juce::StringArray& names)
{
    // Each name becomes its own entry ending in the "---" separator, so three names give three
    // patches with one empty page each.
    juce::String text;
    for (const auto& name : names)
        text << "Name: " << name << "\nPage 1:\n---\n";
    return text;
}

class GeneratorModelTest : public testing::Test
{
protected:
    void load (const juce::StringArray& names)
    {
        generator.loadPatchLibraryFromText (libraryOf (names));
        // Tags and sounds are derived from the loaded names, so they are applied after loading; a
        // test that loads text directly must call these itself.
        generator.applyAutomaticTagsFromNames();
        generator.applyAutomaticSoundsFromNames();
    }

    PatchModel& patch (const juce::String& name)
    {
        auto* found = generator.findPatchByName (name);
        // EXPECT_NE reports a missing name without stopping the test, so names passed here must be
        // ones load() created.
        EXPECT_NE (found, nullptr) << name;
        return *found;
    }

    PluginModel pluginModel;
    // Members are initialised in declaration order, so this reference must stay below pluginModel
    // to bind to a constructed model.
    GeneratorModel& generator = pluginModel.getGeneratorModel();
};
} // namespace

TEST_F (GeneratorModelTest, TagsAndSoundsComeFromTheNames)
{
    load ({ "Melodic Arp Lead", "Layered Melody Keys", "Chords and Bass", "Deep Bass Line", "Acid Pluck", "Plain" });

    // A tag alone does not choose a sound: this patch gets melody and arpeggio tags but no sound
    // name, while "Layered Melody Keys" does get one.
    EXPECT_EQ (patch ("Melodic Arp Lead").getTags(), juce::StringArray ({ "melody", "arpeggio" }));
    EXPECT_EQ (patch ("Melodic Arp Lead").getSoundName(), "");
    EXPECT_EQ (patch ("Layered Melody Keys").getSoundName(), "wkq_supersaw_2");
    EXPECT_EQ (patch ("Chords and Bass").getSoundName(), "wkq_supersaw_2");
    EXPECT_EQ (patch ("Chords and Bass").getTags(), juce::StringArray ({ "bass", "chords" }));
    EXPECT_EQ (patch ("Deep Bass Line").getSoundName(), "wkq_bass_1");
    EXPECT_EQ (patch ("Acid Pluck").getSoundName(), "wkq_303_5");
    EXPECT_TRUE (patch ("Plain").getTags().isEmpty());

    // Colours in the order tags are first met; dark text on the bright colours.
    EXPECT_EQ (generator.getAllTags(), juce::StringArray ({ "arpeggio", "bass", "chords", "keys", "melody" }));
    // The expected colours are fixed palette entries, so changing the palette or the order in
    // which tags take colours breaks these lines. An unknown tag gets a separate fallback colour,
    // and a tag in no configured cluster falls in "Tags".
    EXPECT_EQ (generator.getTagColour ("bass"), juce::Colour (0xFFE9325F));
    EXPECT_EQ (generator.getTagColour ("arpeggio"), juce::Colour (0xFF3CB44B));
    EXPECT_EQ (generator.getTagTextColour ("bass"), juce::Colour (0xFF141414));
    EXPECT_EQ (generator.getTagTextColour ("arpeggio"), juce::Colours::white);
    EXPECT_EQ (generator.getTagColour ("unknown"), juce::Colour (0xFF7FFFD4));
    EXPECT_EQ (generator.getClusterOfTag ("bass"), "Tags");
}

TEST_F (GeneratorModelTest, ElevenTagsWrapThePaletteAndClustersCompareWholeTags)
{
    // Clearing the name rules keeps the name "one" from adding tags, so only the Tags line counts.
    // The cluster string names one cluster, Style, with two comma-separated members.
    pluginModel.setStringVariable ("automaticTagsFromNames", {});
    pluginModel.setStringVariable ("tagClusters", "Style: sub bass, house");
    generator.loadPatchLibraryFromText (
        "Name: one\nTags: t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, bass, sub bass, house\nPage 1:\n---\n");
    generator.applyAutomaticTagsFromNames();

    // The eleventh distinct tag comes round to the colour also expected for bass in the test
    // above, so the palette wraps.
    EXPECT_EQ (generator.getTagColour ("t11"), juce::Colour (0xFFE9325F));
    EXPECT_EQ (generator.getTagTextColour ("t5"), juce::Colours::white);
    EXPECT_EQ (generator.getClusterOfTag ("sub bass"), "Style");
    EXPECT_EQ (generator.getClusterOfTag ("house"), "Style");
    // "bass" is part of the text of "sub bass" but no member of its cluster.
    EXPECT_EQ (generator.getClusterOfTag ("bass"), "Tags");
}

TEST_F (GeneratorModelTest, FilterSetsAvailabilityAndReportsOnlyChanges)
{
    load ({ "Deep Bass Line", "Chords and Bass", "Arp Lead", "Soft Keys" });
    MessageRecorder deep (patch ("Deep Bass Line"));
    MessageRecorder keys (patch ("Soft Keys"));
    MessageRecorder model (generator);

    // Matching ignores case: "BASS" keeps the two names containing Bass. Only patches whose
    // availability flips are told, so Deep Bass Line hears nothing and Soft Keys gets one message.
    // The model sends its filter message before the search-string message.
    generator.setSearchString ("BASS");
    EXPECT_EQ (generator.getAvailablePatches().size(), 2);
    EXPECT_EQ (deep.count ("pmAvailabilityChanged"), 0);
    EXPECT_EQ (keys.count ("pmAvailabilityChanged"), 1);
    EXPECT_EQ (model.take(), juce::StringArray ({ "gmFilterPatches", "gmSetSearchString" }));

    // Repeating the same string changes nothing and sends nothing.
    generator.setSearchString ("BASS");
    EXPECT_TRUE (model.take().isEmpty());

    generator.setSearchString ({});
    // A patch must carry every selected tag: bass alone would keep two patches, but with chords
    // added only Chords and Bass remains. The available tags shrink to that patch's tags.
    generator.toggleSelectedTag ("bass", true);
    generator.toggleSelectedTag ("chords", true);
    EXPECT_EQ (generator.getAvailablePatches(), juce::Array<PatchModel*> ({ &patch ("Chords and Bass") }));
    EXPECT_EQ (generator.getAvailableTags(), juce::StringArray ({ "bass", "chords" }));

    model.take();
    // Deselecting a tag that was never selected stays silent.
    generator.toggleSelectedTag ("melody", false);
    EXPECT_TRUE (model.take().isEmpty());

    // A tag no patch carries empties both lists rather than being ignored.
    generator.toggleSelectedTag ("nobody", true);
    EXPECT_TRUE (generator.getAvailablePatches().isEmpty());
    EXPECT_TRUE (generator.getAvailableTags().isEmpty());

    // Clearing brings back all four patches, and the clear message is the last one sent.
    generator.clearSelectedTags();
    EXPECT_EQ (generator.getAvailablePatches().size(), 4);
    EXPECT_EQ (model.take().strings.getLast(), "gmClearSelectedTags");
}

TEST_F (GeneratorModelTest, SettersInvalidateResultsAndEmptyTheLoop)
{
    load ({ "a", "b" });
    // The active patch matters below: invalidation hides every showing patch except this one.
    generator.setActivePatchModel (&patch ("a"));
    generator.setMidiFileForDawPlay ({ 384, {}, makeMidiFile ({ { 60, 0, 96 } }) }, 1.0f);
    ASSERT_GT (generator.getDawSyncedMidiFilePlayer().getMidiFile().getNumTracks(), 0);
    MessageRecorder messages (generator);

    // 0.5 is the swing the model already holds, so nothing is invalidated.
    generator.setSwing (0.5);
    EXPECT_GT (generator.getDawSyncedMidiFilePlayer().getMidiFile().getNumTracks(), 0) << "an unchanged value does nothing";
    EXPECT_TRUE (patch ("b").isGenerated());

    const struct
    {
        std::function<void()> set;
        const char* message;
    } setters[] = {
        { [this] { generator.setSwing (0.6); }, "gmSwingChange" },
        { [this] { generator.setSwingType (8); }, "gmSwingTypeChange" },
        { [this] { generator.setOctaveShift (-1); }, "gmOctShiftChange" },
        { [this] { generator.setSpeedModificator (2.0); }, "gmSpeedModificatorChange" },
    };
    // Each pass first rebuilds the loop file, marks both patches generated and b showing, then
    // empties the recorder. Every setter is thus checked from the same state and must send only
    // its own message.
    for (const auto& setter : setters)
    {
        generator.setMidiFileForDawPlay ({ 384, {}, makeMidiFile ({ { 60, 0, 96 } }) }, 1.0f);
        patch ("a").setGenerated (true, true);
        patch ("b").setGenerated (true, true);
        patch ("b").setShowing (true);
        messages.take();

        setter.set();
        // A real change empties the loop file, clears the generated flag of every patch, and hides
        // showing patches other than the active one.
        EXPECT_EQ (generator.getDawSyncedMidiFilePlayer().getMidiFile().getNumTracks(), 0) << setter.message;
        EXPECT_FALSE (patch ("a").isGenerated());
        EXPECT_FALSE (patch ("b").isGenerated());
        EXPECT_TRUE (patch ("a").isShowing()) << "the active patch keeps showing";
        EXPECT_FALSE (patch ("b").isShowing());
        EXPECT_EQ (messages.take(), juce::StringArray (setter.message));
    }

    // While the model is quiet, the changes still happen.
    generator.notifyListeners = false;
    generator.setSwing (0.7);
    EXPECT_EQ (generator.getSwing(), 0.7);
    EXPECT_TRUE (messages.take().isEmpty());
}

TEST_F (GeneratorModelTest, PagesDecideWhatTheHostHears)
{
    load ({ "a" });
    generator.getChordProgressionModel().setExampleProgression();
    auto& player = generator.getDawSyncedMidiFilePlayer();
    MessageRecorder messages (generator);

    // Page 1 plays the chord progression itself, with the high-pass filter at 71.
    generator.setPageIndex (1);
    EXPECT_GT (player.getMidiFile().getNumTracks(), 0) << "the chords play on the edit page";
    EXPECT_EQ (pluginModel.getSynthAudioSource().getHighPassFrequency(), 71.0);

    generator.setPageIndex (2);
    EXPECT_EQ (player.getMidiFile().getNumTracks(), 0) << "no active patch: silence";
    EXPECT_EQ (messages.take().strings.getLast(), "gmPageIndex");

    // On page 2, setting the active patch loads its MIDI file and applies its sound. The high-pass
    // drops to 2.0, the sound gain takes the patch gain of 0.5, and the file message comes before
    // the active-patch message.
    auto withSound = makeMidiFile ({ { 48, 0, 96 } });
    patch ("a").setMidiFile (withSound);
    patch ("a").setSoundName ("wkq_bass_1");
    patch ("a").setGain (0.5f);
    generator.setActivePatchModel (&patch ("a"));
    EXPECT_EQ (player.getMidiFile().getNumTracks(), 1);
    EXPECT_EQ (pluginModel.getSynthAudioSource().getHighPassFrequency(), 2.0);
    EXPECT_EQ (pluginModel.getSynthAudioSource().getSoundGain(), 0.5f);
    EXPECT_EQ (messages.take(), juce::StringArray ({ "gmSetMidiFileForDawPlay", "gmActivePatchModelChanged" }));

    // Selecting the patch that is already active sends nothing.
    generator.setActivePatchModel (&patch ("a"));
    EXPECT_TRUE (messages.take().isEmpty());

    // Page 0 silences the player, and returning to page 2 reloads the active patch's file without
    // selecting it again.
    generator.setPageIndex (0);
    EXPECT_EQ (player.getMidiFile().getNumTracks(), 0);
    generator.setPageIndex (2);
    EXPECT_EQ (player.getMidiFile().getNumTracks(), 1) << "back on the patch page the active part plays again";
}

TEST_F (GeneratorModelTest, PreviewPlayerLoopsItsFileAndStopsSilently)
{
    auto& preview = generator.getPreviewPlayer();
    // A note ending at tick 400 gives a loop of 768 ticks with the second argument 0 and 576 with
    // 100, so the second argument shortens the loop.
    preview.setMidiFile (makeMidiFile ({ { 60, 0, 400 } }), 0);
    EXPECT_EQ (preview.getLoopLength(), 768);
    preview.setMidiFile (makeMidiFile ({ { 60, 0, 400 } }), 100);
    EXPECT_EQ (preview.getLoopLength(), 576);

    // The first rendered block holds only the note-on at tick 0, and that note stays held.
    preview.play (nullptr);
    EXPECT_TRUE (preview.isPlaying());
    auto first = preview.renderNextBlock();
    ASSERT_EQ (first.size(), 1);
    EXPECT_TRUE (first[0].isNoteOn());
    EXPECT_EQ (preview.getNumHeldNotes(), 1);
    // stop empties the held notes at once, and the next block renders nothing, not even a
    // note-off.
    preview.stop();
    EXPECT_FALSE (preview.isPlaying());
    EXPECT_EQ (preview.getNumHeldNotes(), 0);
    EXPECT_TRUE (preview.renderNextBlock().isEmpty());
}
