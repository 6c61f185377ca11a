/*
 * Checks that the generator's saved XML state restores into a second, separate plugin model. It
 * covers the round trip of the general attributes and the chord progression, and the clamping or
 * defaulting of out-of-range and non-numeric values. It also checks that a restore sends only one
 * model message and that patches on show after a restore get rendered. Both models load the same
 * two-patch library, so patch names saved by one resolve in the other.
 */
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Both patches share tag a and only Bass has b, so selecting both tags leaves Bass alone.
const char* const stateTestLibrary = "Name: Bass\nTags: a, b\nPage 1:\nIfEventChordChange_(0, 1, 0): Action noOperation\n---\n"
                            "Name: Lead\nTags: a\nPage 1:\nIfEventChordChange_(0, 1, 0): Action noOperation\n---\n";

class GeneratorStateTest : public testing::Test
{
protected:
    GeneratorStateTest()
    {
        // Both models need the same patches because restoring looks up the active patch by name.
        for (auto* g : { &generator, &restoredGenerator })
        {
            g->loadPatchLibraryFromText (stateTestLibrary);
            g->applyAutomaticTagsFromNames();
        }
    }

    PluginModel pluginModel;
    GeneratorModel& generator = pluginModel.getGeneratorModel();
    PluginModel restoredModel;
    GeneratorModel& restoredGenerator = restoredModel.getGeneratorModel();
};
} // namespace

TEST_F (GeneratorStateTest, EveryGeneralAttributeAndTheProgressionRoundTrip)
{
    generator.getChordProgressionModel().setExampleProgression();
    generator.setSwing (0.62);
    generator.setSwingType (8);
    generator.setSpeedModificator (0.5);
    generator.setOctaveShift (-2);
    generator.bpm = 128.0;
    generator.getScaleModel().setFromDisplayName ("A Minor");
    generator.setSearchString ("Ba");
    generator.setSelectedTags ({ "a", "b" }, true);
    generator.setActivePatchModel (generator.findPatchByName ("Bass"));
    generator.getChordProgressionModel().updateChordsAndScaleHash();
    pluginModel.getSynthAudioSource().setOutputGain (0.25f);
    generator.setPageIndex (0);

    const auto saved = generator.createStateXml();
    const auto* general = saved->getChildByName ("general");
    ASSERT_NE (general, nullptr);
    // Fourteen attributes are expected, so a new general attribute must be counted here; selected
    // tags are joined with "|".
    EXPECT_EQ (general->getNumAttributes(), 14);
    EXPECT_EQ (general->getStringAttribute ("selectedTags"), "a|b");
    EXPECT_EQ (general->getStringAttribute ("activePatchModelName"), "Bass");
    ASSERT_NE (saved->getChildByName ("chordProgression"), nullptr);

    // Saving the restored model again catches any attribute that restores to a different value;
    // with the false argument, attribute order must match too.
    restoredGenerator.setStateFromXml (*saved);
    const auto again = restoredGenerator.createStateXml();
    EXPECT_TRUE (again->isEquivalentTo (saved.get(), false)) << again->toString() << "\n" << saved->toString();

    // The active patch was rendered while loading and plays at once.
    auto* active = restoredGenerator.getActivePatch();
    ASSERT_NE (active, nullptr);
    EXPECT_EQ (active->getName(), "Bass");
    EXPECT_TRUE (active->isGenerated());
    EXPECT_GT (restoredGenerator.getDawSyncedMidiFilePlayer().getMidiFile().getNumTracks(), 0);
}

TEST_F (GeneratorStateTest, HostileValuesAreHeldToWhatTheControlsOffer)
{
    const struct
    {
        const char* attribute;
        const char* value;
        std::function<juce::String (GeneratorModel&)> read;
        const char* expected;
    } cases[] = {
        { "swing", "7.5", [] (GeneratorModel& g) { return juce::String (g.getSwing()); }, "0.8" },
        { "swing", "nan", [] (GeneratorModel& g) { return juce::String (g.getSwing()); }, "0.5" },
        { "swingType", "3", [] (GeneratorModel& g) { return juce::String (g.getSwingType()); }, "16" },
        { "speedModificator", "0", [] (GeneratorModel& g) { return juce::String (g.getSpeedModificator()); }, "1" },
        { "speedModificator", "1e300", [] (GeneratorModel& g) { return juce::String (g.getSpeedModificator()); }, "2" },
        { "speedModificator", "0.3", [] (GeneratorModel& g) { return juce::String (g.getSpeedModificator()); }, "0.25" },
        { "octaveShift", "-40", [] (GeneratorModel& g) { return juce::String (g.getOctaveShift()); }, "-2" },
        { "bpm", "-5", [] (GeneratorModel& g) { return juce::String (g.getBpm()); }, "1" },
        { "bpm", "inf", [] (GeneratorModel& g) { return juce::String (g.getBpm()); }, "120" },
        { "scaleRootNote", "99", [] (GeneratorModel& g) { return juce::String (g.getScaleModel().getRootNote()); }, "11" },
        { "scaleNumber", "-7", [] (GeneratorModel& g) { return juce::String (g.getScaleModel().getScaleNumber()); }, "0" },
        { "currentPageIndex", "9", [] (GeneratorModel& g) { return juce::String (g.getPageIndex()); }, "2" },
        { "activePatchModelName", "nobody",
          [] (GeneratorModel& g)
          { return juce::String (g.getActivePatch() != nullptr ? g.getActivePatch()->getName() : "none"); },
          "none" },
    };
    // All cases run on the same restored model in turn. A nan swing falls back to 0.5 rather than
    // keeping the 0.8 from the case before, and speed 0.3 snaps to 0.25 while 0 and 1e300 give 1
    // and 2.
    for (const auto& c : cases)
    {
        juce::XmlElement state ("Generator");
        state.createNewChildElement ("general")->setAttribute (c.attribute, c.value);
        restoredGenerator.setStateFromXml (state);
        // The patch page opens through a message of the chord progression.
        pumpMessagesUntil ([&] { return c.read (restoredGenerator) == c.expected; }, 500);
        // The wait may end on timeout, so the check is repeated to report the value actually
        // reached.
        EXPECT_EQ (c.read (restoredGenerator), c.expected) << c.attribute << " = " << c.value;
    }

    juce::XmlElement gain ("Generator");
    gain.createNewChildElement ("general")->setAttribute ("outputGain", "12");
    restoredGenerator.setStateFromXml (gain);
    EXPECT_EQ (restoredModel.getSynthAudioSource().getOutputGain(), 1.0f);

    // Another element changes nothing.
    juce::XmlElement foreign ("Other");
    foreign.createNewChildElement ("general")->setAttribute ("swing", "0.7");
    // The root element must be named Generator; otherwise the child is ignored and swing keeps
    // 0.5.
    restoredGenerator.setStateFromXml (foreign);
    EXPECT_EQ (restoredGenerator.getSwing(), 0.5);
}

TEST_F (GeneratorStateTest, LoadingIsQuietButForItsOwnAnnouncement)
{
    generator.getChordProgressionModel().setExampleProgression();
    generator.setActivePatchModel (generator.findPatchByName ("Lead"));
    generator.setPageIndex (0);
    const auto saved = generator.createStateXml();

    // The recorders are attached before restoring so that any message sent during loading is
    // caught. The Lead patch, though made active, is told nothing.
    MessageRecorder model (restoredGenerator);
    MessageRecorder lead (*restoredGenerator.findPatchByName ("Lead"));
    restoredGenerator.setStateFromXml (*saved);
    EXPECT_EQ (model.take(), juce::StringArray ({ "gmSetModelFromXml" }));
    EXPECT_TRUE (lead.take().isEmpty());
}

TEST (GeneratorStateRestore, TilesOnShowAfterARestoreAreRenderedNotOnlyTheActivePatch)
{
    PluginModel pluginModel;
    auto& generator = pluginModel.getGeneratorModel();
    generator.getChordProgressionModel().setExampleProgression();
    auto xml = generator.createStateXml();
    auto* general = xml->getChildByName ("general");
    ASSERT_NE (general, nullptr);
    // Only these two general attributes are edited, making the third patch active on page 2.
    general->setAttribute ("activePatchModelName", generator.getPatches()[2]->getName());
    general->setAttribute ("currentPageIndex", 2);
    generator.setStateFromXml (*xml);

    // The window opens and shows the first tiles: each gets its part, not an empty picture.
    for (int i = 0; i < 6; ++i)
        generator.getPatches()[i]->setShowing (true);
    // The check below is that this pass renders all six tiles on show, not only the active third
    // one.
    generator.startGeneration (true, true, false, {});
    // Waits up to 60 seconds for at least one pass to have run and none to be running; checking
    // only isGenerationRunning could succeed before the pass starts.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return generator.getNumPassesRun() > 0 && ! generator.isGenerationRunning(); }, 60000));
    for (int i = 0; i < 6; ++i)
    {
        auto* patch = generator.getPatches()[i];
        EXPECT_TRUE (patch->isGenerated()) << patch->getName();
        // The generated flag alone is not enough: each patch must also hold a MIDI file with at
        // least one track.
        EXPECT_GT (patch->getMidiFile().getNumTracks(), 0) << patch->getName();
    }
}
