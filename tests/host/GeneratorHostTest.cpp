// The plug-in's main job through a host: a saved state with a chord progression and an active
// patch comes back in a fresh instance, which plays that patch's part in step with the transport.
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "host/HostRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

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
            expected.push_back ({ sampleOfHostTick ((int)holder->message.getTimeStamp() + 1, sampleRate, blockSize, 120.0),
                                  holder->message.getNoteNumber() });
    ASSERT_FALSE (expected.empty()) << patch->getName();
    for (const auto& e : host.noteOns())
        if (e.sample < sampleOfHostTick (4 * 384 + 1, sampleRate, blockSize, 120.0))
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

TEST_P (GeneratorHostTest, ARestoredProgressionInThreeFourKeepsItsMetreAndLoopsWithoutASilentBar)
{
    if (generator.getNumPatches() == 0)
        GTEST_SKIP() << "the library has no patches";

    // Three bars of 3/4 as the project saved them, and a patch that plays on every beat.
    juce::String data;
    const std::vector<std::pair<std::vector<int>, int>> chords{ { { 45, 57, 60, 64 }, 0 },
                                                                { { 41, 57, 60, 65 }, 288 },
                                                                { { 43, 55, 59, 62 }, 576 } };
    for (const auto& [notes, start] : chords)
    {
        for (auto note : notes)
            data << "N" << note << ",100:" << start << "|";
        for (auto note : notes)
            data << "n" << note << ":" << start + 288 << "|";
    }
    const auto section = "bpm:120;mt:3;mb:4;tpq:96;sRoot:9;sScale:1;data:" + data + ";";
    auto& progression = generator.getChordProgressionModel();
    ASSERT_TRUE (progression.setFromCpsText (section + "^" + section, false));
    progression.updateChordsAndScaleHash();
    auto* patch = generator.findPatchByName ("alberti piano keys");
    if (patch == nullptr)
        patch = generator.getPatches()[generator.getNumPatches() / 2];
    generator.setActivePatchModel (patch);
    auto saved = generator.createStateXml();
    saved->getChildByName ("general")->setAttribute ("currentPageIndex", 2);
    ASSERT_TRUE (host.writeGeneratorState ("in.state", *saved)) << host.output();

    // Two loops and a little: 1,728 ticks are 9 seconds at 120 beats a minute.
    ASSERT_EQ (host.run ({ "--sample-rate", "48000", "--block", "512", "--bpm", "120", "--seconds", "9.5", "--state-xml",
                           "in.state", "--state-xml-out", "out.state" }),
               0)
        << host.output();

    // The project keeps the metre.
    const auto restored = host.readGeneratorState ("out.state");
    ASSERT_NE (restored, nullptr);
    EXPECT_TRUE (
        restored->getChildByName ("chordProgression")->getStringAttribute ("midiFile").startsWith ("bpm:120;mt:3;mb:4;"));

    // Sounding notes in ticks of the host's clock (250 samples a tick at 48 kHz and 120 bpm).
    struct Span
    {
        int from, to;
    };
    std::vector<Span> spans;
    std::map<int, std::vector<int>> struck;  // note -> ticks of its note-ons not yet released
    std::vector<std::pair<int, int>> onsets; // tick, note
    const int runEnd = (int)(9.5 * 48000 / 250);
    for (const auto& e : host.events())
    {
        const int tick = (int)((e.sample + 125) / 250);
        if (e.isNoteOn())
        {
            struck[e.note()].push_back (tick);
            onsets.emplace_back (tick, e.note());
        }
        else if (e.isNoteOff() && ! struck[e.note()].empty())
        {
            spans.push_back ({ struck[e.note()].front(), tick });
            struck[e.note()].erase (struck[e.note()].begin());
        }
    }
    for (const auto& [note, ticks] : struck)
        for (auto tick : ticks)
            spans.push_back ({ tick, runEnd });
    ASSERT_FALSE (onsets.empty()) << patch->getName();

    // Every bar of two loops sounds: the loop is the three bars, with no fourth bar of silence.
    for (int bar = 0; bar < 6; ++bar)
    {
        const int from = 1 + bar * 288, to = from + 288;
        EXPECT_TRUE (std::any_of (spans.begin(), spans.end(), [&] (const Span& s) { return s.from < to && s.to > from; }))
            << patch->getName() << ": bar " << bar + 1 << " is silent";
    }
    // The second loop plays what the first did, 864 ticks later.
    std::vector<std::pair<int, int>> first, second;
    for (const auto& [tick, note] : onsets)
    {
        if (tick >= 1 && tick < 1 + 864)
            first.emplace_back (tick + 864, note);
        else if (tick >= 1 + 864 && tick < 1 + 2 * 864)
            second.emplace_back (tick, note);
    }
    EXPECT_EQ (second, first) << patch->getName();
}

INSTANTIATE_TEST_SUITE_P (Modules, GeneratorHostTest, ::testing::ValuesIn (HostRunner::pluginPaths()));
