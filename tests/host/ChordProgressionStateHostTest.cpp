// The chord progression travels with the plug-in's state through a host: both sections come
// back as they went in, and hostile sections are cleaned on the way.
#include "host/HostRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A VST2 host keeps a chunk-saving plug-in's state as a bank: a 160-byte big-endian header
// ("CcnK" ... "FBCh", then the chunk size at offset 156) followed by the plug-in's own block.
constexpr size_t bankHeaderSize = 160;

bool isBank (const juce::MemoryBlock& block)
{
    return block.getSize () >= bankHeaderSize && std::memcmp (block.getData (), "CcnK", 4) == 0;
}

juce::MemoryBlock bankChunk (const juce::MemoryBlock& bank)
{
    const auto* bytes = static_cast<const juce::uint8*> (bank.getData ());
    const auto size = juce::ByteOrder::bigEndianInt (bytes + 156);
    return { bytes + bankHeaderSize, std::min<size_t> (size, bank.getSize () - bankHeaderSize) };
}

juce::MemoryBlock withBankChunk (const juce::MemoryBlock& bank, const juce::MemoryBlock& chunk)
{
    juce::MemoryBlock result (bank.getData (), bankHeaderSize);
    auto* bytes = static_cast<juce::uint8*> (result.getData ());
    const auto putBigEndian = [bytes] (size_t offset, juce::uint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + (size_t)i] = (juce::uint8) (value >> (24 - 8 * i));
    };
    putBigEndian (4, (juce::uint32) (bankHeaderSize - 8 + chunk.getSize ()));
    putBigEndian (156, (juce::uint32) chunk.getSize ());
    result.append (chunk.getData (), chunk.getSize ());
    return result;
}

class ChordProgressionStateHostTest : public ::testing::TestWithParam<std::string>
{
protected:
    HostRunner host{GetParam ()};

    // The host keeps a VST3 module's state as the framework's binary XML "VST3PluginState",
    // whose "IComponent" text is the module's own state block in the framework's base64 form;
    // a VST2 module's state is its own block itself.
    void writeState (const juce::String& name, const juce::String& current, const juce::String& original)
    {
        ASSERT_EQ (host.run ({"--seconds", "0", "--state-out", "fresh.state"}), 0) << host.output ();
        juce::MemoryBlock fresh;
        ASSERT_TRUE (host.file ("fresh.state").loadFileAsData (fresh));
        const auto bank = isBank (fresh);
        if (bank)
            fresh = bankChunk (fresh);
        auto outer = juce::AudioProcessor::getXmlFromBinary (fresh.getData (), (int)fresh.getSize ());
        ASSERT_NE (outer, nullptr);

        juce::XmlElement generator ("Generator");
        generator.createNewChildElement ("general");
        auto* progression = generator.createNewChildElement ("chordProgression");
        progression->setAttribute ("midiFile", current);
        progression->setAttribute ("originalMidiFile", original);
        juce::MemoryBlock inner;
        juce::AudioProcessor::copyXmlToBinary (generator, inner);

        auto* component = outer->getChildByName ("IComponent");
        if (component == nullptr)
        {
            ASSERT_TRUE (outer->hasTagName ("Generator"));
            ASSERT_TRUE (bank);
            juce::MemoryBlock freshBank;
            ASSERT_TRUE (host.file ("fresh.state").loadFileAsData (freshBank));
            const auto state = withBankChunk (freshBank, inner);
            ASSERT_TRUE (host.file (name).replaceWithData (state.getData (), state.getSize ()));
            return;
        }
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
        if (isBank (block))
            block = bankChunk (block);
        auto state = juce::AudioProcessor::getXmlFromBinary (block.getData (), (int)block.getSize ());
        if (state != nullptr && ! state->hasTagName ("Generator"))
        {
            const auto* component = state->getChildByName ("IComponent");
            juce::MemoryBlock inner;
            if (component == nullptr || ! inner.fromBase64Encoding (component->getAllSubText ()))
                return {};
            state = juce::AudioProcessor::getXmlFromBinary (inner.getData (), (int)inner.getSize ());
        }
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
