// The plug-in's main job through a host: a saved state with a chord progression and an active
// patch comes back in a fresh instance, which plays that patch's part in step with the transport.
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "host/HostRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class GeneratorHostTest : public ::testing::TestWithParam<std::string>
{
protected:
    HostRunner host{ GetParam() };
    PluginModel model;
    GeneratorModel& generator = model.getGeneratorModel();
};
} // namespace

TEST_P (GeneratorHostTest, ARestoredStatePlaysTheActivePatch)
{
    if (generator.getNumPatches() == 0)
        GTEST_SKIP() << "the library has no patches";

    // The state as an instance saves it: a factory progression and an active patch.
    const auto cps = getDataFolder().getChildFile ("chord progressions/4 bars Minor pop 01.cps").loadFileAsString();
    generator.getChordProgressionModel().setFromCpsText (cps, false);
    generator.getChordProgressionModel().updateChordsAndScaleHash();
    auto* patch = generator.getPatches()[generator.getNumPatches() / 2];
    generator.generatePatch (*patch, generator.getChordProgressionModel().getCurrentSequence(),
                             generator.getChordProgressionModel().getCurrentNotes());
    generator.setActivePatchModel (patch);
    auto saved = generator.createStateXml();
    saved->getChildByName ("general")->setAttribute ("currentPageIndex", 2);
    ASSERT_TRUE (host.writeGeneratorState ("in.state", *saved)) << host.output();

    ASSERT_EQ (host.run ({ "--sample-rate", "48000", "--block", "512", "--bpm", "120", "--seconds", "8", "--state-xml",
                           "in.state", "--state-xml-out", "out.state" }),
               0)
        << host.output();

    // The part the patch renders, note-ons at tick t sounding at running tick t + 1.
    const auto part = patch->getMidiFile();
    ASSERT_GT (part.getNumTracks(), 0);
    std::vector<std::pair<juce::int64, int>> expected, sent;
    for (const auto* holder : *part.getTrack (0))
        if (holder->message.isNoteOn() && holder->message.getTimeStamp() < 4 * 384)
            expected.push_back ({ sampleOfHostTick ((int)holder->message.getTimeStamp() + 1, hostSampleRate, hostBlockSize, 120.0),
                                  holder->message.getNoteNumber() });
    ASSERT_FALSE (expected.empty()) << patch->getName();
    for (const auto& e : host.noteOns())
        if (e.sample < sampleOfHostTick (4 * 384 + 1, hostSampleRate, hostBlockSize, 120.0))
            sent.push_back ({ e.sample, e.note() });
    std::sort (expected.begin(), expected.end());
    std::sort (sent.begin(), sent.end());
    EXPECT_EQ (sent, expected) << patch->getName();

    for (const auto& e : host.events())
        EXPECT_EQ (e.channel(), 1);

    // The instance saves what it was given.
    const auto restored = host.readGeneratorState ("out.state");
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getChildByName ("general")->getStringAttribute ("activePatchModelName"), patch->getName());
    EXPECT_TRUE (
        restored->getChildByName ("chordProgression")->isEquivalentTo (saved->getChildByName ("chordProgression"), false));
}

TEST_P (GeneratorHostTest, ARestoredStateGivesTheSameMidiInEveryRun)
{
    if (generator.getNumPatches() == 0)
        GTEST_SKIP() << "the library has no patches";

    // As an offline bounce right after a project is loaded: the state is restored and the host
    // plays from its first block at once.
    const auto cps = getDataFolder().getChildFile ("chord progressions/4 bars Minor pop 01.cps").loadFileAsString();
    generator.getChordProgressionModel().setFromCpsText (cps, false);
    generator.getChordProgressionModel().updateChordsAndScaleHash();
    generator.setActivePatchModel (generator.getPatches()[generator.getNumPatches() / 3]);
    auto saved = generator.createStateXml();
    saved->getChildByName ("general")->setAttribute ("currentPageIndex", 2);
    ASSERT_TRUE (host.writeGeneratorState ("in.state", *saved));

    auto asText = [this]
    {
        juce::StringArray lines;
        for (const auto& e : host.events())
        {
            juce::String line (e.sample);
            for (const auto b : e.bytes)
                line << " " << b;
            lines.add (line);
        }
        return lines;
    };
    juce::StringArray first;
    for (int run = 0; run < 10; ++run)
    {
        ASSERT_EQ (host.run ({ "--sample-rate", "48000", "--block", "512", "--bpm", "120", "--seconds", "2", "--state-xml",
                               "in.state" }),
                   0)
            << host.output();
        ASSERT_FALSE (host.noteOns().empty());
        if (run == 0)
            first = asText();
        else
            ASSERT_EQ (asText(), first) << "run " << run << " differs from the first";
    }
}

INSTANTIATE_TEST_SUITE_P (Modules, GeneratorHostTest, ::testing::ValuesIn (HostRunner::pluginPaths()));
