// The chord progression travels with the plug-in's state through a host: both sections come
// back as they went in, and hostile sections are cleaned on the way.
#include "host/HostRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
class ChordProgressionStateHostTest : public ::testing::TestWithParam<std::string>
{
protected:
    HostRunner host{GetParam ()};

    // The host keeps a VST3 module's state as the framework's binary XML "VST3PluginState",
    // whose "IComponent" text is the module's own state block in the framework's base64 form.
    void writeState (const juce::String& name, const juce::String& current, const juce::String& original)
    {
        ASSERT_EQ (host.run ({"--seconds", "0", "--state-out", "fresh.state"}), 0) << host.output ();
        juce::MemoryBlock fresh;
        ASSERT_TRUE (host.file ("fresh.state").loadFileAsData (fresh));
        auto outer = juce::AudioProcessor::getXmlFromBinary (fresh.getData (), (int)fresh.getSize ());
        ASSERT_NE (outer, nullptr);
        auto* component = outer->getChildByName ("IComponent");
        ASSERT_NE (component, nullptr);

        juce::XmlElement generator ("Generator");
        generator.createNewChildElement ("general");
        auto* progression = generator.createNewChildElement ("chordProgression");
        progression->setAttribute ("midiFile", current);
        progression->setAttribute ("originalMidiFile", original);
        juce::MemoryBlock inner;
        juce::AudioProcessor::copyXmlToBinary (generator, inner);

        component->deleteAllTextElements ();
        component->addTextElement (inner.toBase64Encoding ());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*outer, block);
        ASSERT_TRUE (host.file (name).replaceWithData (block.getData (), block.getSize ()));
    }

    std::unique_ptr<juce::XmlElement> readProgression (const juce::String& name)
    {
        juce::MemoryBlock block;
        if (!host.file (name).loadFileAsData (block))
            return {};
        const auto outer = juce::AudioProcessor::getXmlFromBinary (block.getData (), (int)block.getSize ());
        const auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;
        juce::MemoryBlock inner;
        if (component == nullptr || !inner.fromBase64Encoding (component->getAllSubText ()))
            return {};
        const auto state = juce::AudioProcessor::getXmlFromBinary (inner.getData (), (int)inner.getSize ());
        if (state == nullptr || state->getChildByName ("chordProgression") == nullptr)
            return {};
        return std::make_unique<juce::XmlElement> (*state->getChildByName ("chordProgression"));
    }
};
} // namespace

TEST_P (ChordProgressionStateHostTest, BothSectionsRoundTripAndHostileEventsAreDropped)
{
    const juce::String current = "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:N45,100:0|N57,100:0|n45:384|n57:384|;";
    const juce::String original = "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:N57,100:0|N69,100:0|n57:384|n69:384|;";
    writeState ("in.state", current, original);
    ASSERT_EQ (host.run ({"--seconds", "0", "--state-in", "in.state", "--state-out", "out.state"}), 0) << host.output ();
    const auto saved = readProgression ("out.state");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("midiFile"), current);
    EXPECT_EQ (saved->getStringAttribute ("originalMidiFile"), original);

    writeState ("hostile.state", "bpm:x;sRoot:99;data:N60,100:-5|N300,999:0|n44:0|n300:4000000000|;", "garbage");
    ASSERT_EQ (host.run ({"--seconds", "0", "--state-in", "hostile.state", "--state-out", "clean.state"}), 0) << host.output ();
    const auto cleaned = readProgression ("clean.state");
    ASSERT_NE (cleaned, nullptr);
    EXPECT_EQ (cleaned->getStringAttribute ("midiFile"), "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:N44,127:0|n44:0|;");
    EXPECT_EQ (cleaned->getStringAttribute ("originalMidiFile"), "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:;");
}

INSTANTIATE_TEST_SUITE_P (Modules, ChordProgressionStateHostTest, ::testing::ValuesIn (HostRunner::pluginPaths ()));
