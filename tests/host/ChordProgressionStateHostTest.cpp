// The chord progression travels with the plug-in's state through a host: both sections come
// back as they went in, and hostile sections are cleaned on the way.
#include "host/HostRunner.h"

#include <gtest/gtest.h>

namespace
{
// Runs once for each plug-in module path that HostRunner::pluginPaths gives.
class ChordProgressionStateHostTest : public ::testing::TestWithParam<std::string>
{
protected:
    HostRunner host{ GetParam() };

    // Builds a Generator element with an empty general child and a chordProgression child carrying
    // both sections, and has the host write it to the named file.
    void writeState (const juce::String& name, const juce::String& current, const juce::String& original)
    {
        juce::XmlElement generator ("Generator");
        generator.createNewChildElement ("general");
        auto* progression = generator.createNewChildElement ("chordProgression");
        progression->setAttribute ("midiFile", current);
        progression->setAttribute ("originalMidiFile", original);
        ASSERT_TRUE (host.writeGeneratorState (name, generator)) << host.output();
    }

    // Gives a copy of the chordProgression child, since the state it came from is gone on return;
    // null when the state cannot be read or has no such child.
    std::unique_ptr<juce::XmlElement> readProgression (const juce::String& name)
    {
        const auto state = host.readGeneratorState (name);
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
    // With zero seconds the host only loads in.state and saves what the plug-in holds to
    // out.state.
    ASSERT_EQ (host.run ({ "--seconds", "0", "--state-xml", "in.state", "--state-xml-out", "out.state" }), 0) << host.output();
    const auto saved = readProgression ("out.state");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("midiFile"), current);
    EXPECT_EQ (saved->getStringAttribute ("originalMidiFile"), original);

    // Every field is bad: a bpm that is no number, a root of 99, a negative time, note 300 with
    // velocity 999, and a time of 4000000000, beyond a 32-bit signed int; the original is not in
    // the format at all.
    writeState ("hostile.state", "bpm:x;sRoot:99;data:N60,100:-5|N300,999:0|n44:0|n300:4000000000|;", "garbage");
    ASSERT_EQ (host.run ({ "--seconds", "0", "--state-xml", "hostile.state", "--state-xml-out", "clean.state" }), 0)
        << host.output();
    const auto cleaned = readProgression ("clean.state");
    ASSERT_NE (cleaned, nullptr);
    // Of the events only a note of no length is left, and that is no note.
    EXPECT_EQ (cleaned->getStringAttribute ("midiFile"), "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:;");
    // The unreadable original comes back as the same header defaults with no events.
    EXPECT_EQ (cleaned->getStringAttribute ("originalMidiFile"), "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:;");
}

INSTANTIATE_TEST_SUITE_P (Modules, ChordProgressionStateHostTest, ::testing::ValuesIn (HostRunner::pluginPaths()));
