#include "core/OmnivexAudioProcessor.h"
#include "core/UserFolders.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock binaryState (const std::string& text, int lengthField = -1)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (lengthField >= 0 ? lengthField : (int)text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

TEST (ProcessorState, OnlyWellFormedStatesOfOurOwnAreRead)
{
    const struct
    {
        const char* name;
        juce::MemoryBlock block;
        bool read;
    } cases[] = {
        { "own state", binaryState (R"(<?xml version="1.0" encoding="UTF-8"?><Generator><general swing="0.6"/></Generator>)"),
          true },
        // The framework's parser does not return from a processing instruction followed by text.
        { "processing instruction", binaryState ("<?x y?>text<Generator/>"), false },
        { "document type", binaryState ("<!DOCTYPE a [<!ENTITY b \"c\">]><Generator/>"), false },
        { "broken UTF-8", binaryState ("<Generator><general searchString=\"\xC0\xAF\xE2\x82\"/></Generator>"), true },
        { "length beyond the block", binaryState ("<Generator/>", 1 << 30), true },
        { "no length", binaryState ("<Generator/>", 0), false },
        { "truncated", binaryState ("<Generator><general"), false },
    };
    for (const auto& c : cases)
    {
        const auto xml = OmnivexAudioProcessor::readStateXml (c.block.getData(), (int)c.block.getSize());
        EXPECT_EQ (xml != nullptr, c.read) << c.name;
    }
}

TEST (ProcessorState, AStateRoundTripsThroughTheProcessor)
{
    OmnivexAudioProcessor processor;
    auto& generator = processor.getPluginModel().getGeneratorModel();
    generator.getChordProgressionModel().setExampleProgression();
    generator.setSwing (0.7);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    OmnivexAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_EQ (restored.getPluginModel().getGeneratorModel().getSwing(), 0.7);
    juce::MemoryBlock again;
    restored.getStateInformation (again);
    EXPECT_EQ (again, saved);
}

TEST (DeveloperHooks, TheEnvironmentIsHeardOnlyInDeveloperMode)
{
    const auto loop = TestHome::folder().getChildFile ("developer-loop.mid");
    {
        juce::FileOutputStream out (loop);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (makeMidiFile ({ { 60, 0, 96 }, { 64, 96, 192 } }).writeTo (out));
    }
    setenv ("CORVALIS_DEV_LOOP", loop.getFullPathName().toRawUTF8(), 1);
    setenv ("CORVALIS_DEV_SOUND_TYPE", "0", 1);
    const auto flag = getSettingsFolder().getChildFile ("devMode.txt");

    for (const auto developer : { false, true })
    {
        SCOPED_TRACE (developer);
        if (developer)
        {
            ASSERT_TRUE (flag.create());
        }
        OmnivexAudioProcessor processor;
        auto& model = processor.getPluginModel();
        const auto looped = model.getGeneratorModel().getDawSyncedMidiFilePlayer().getMidiFile();
        EXPECT_EQ (looped.getNumTracks() > 0, developer);
        EXPECT_EQ (model.getSynthAudioSource().getSoundType() == SynthAudioSource::soundOff, developer);
    }

    flag.deleteFile();
    unsetenv ("CORVALIS_DEV_LOOP");
    unsetenv ("CORVALIS_DEV_SOUND_TYPE");
}
