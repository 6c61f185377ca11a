/*
 * Tests the processor's saved state in four ways. First, which hand-built binary blocks
 * readStateXml accepts. Second, that a state saved and restored keeps its swing and gives the same
 * bytes when saved again. Third, that a restored state plays the same MIDI whether or not the
 * message thread has caught up before the first block. Fourth, that developer environment
 * variables take effect only when devMode.txt exists in the settings folder. Playback goes through
 * a play head the test controls, and each outgoing MIDI event becomes a "sample: bytes" string, so
 * two runs compare line for line.
 */
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Writes a leading int, a length field, the text and a terminating zero byte; the default length
// counts that zero, so "<Generator/>" of 12 characters gets 13, while other values let a case
// claim a wrong length.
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
    // read tells whether readStateXml is expected to return an element for that block.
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
        // The block's real size is passed too; the case whose length field is 1 << 30 still
        // expects a result, so the stored length alone does not decide how much is read.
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
    // Captures the state after the progression and swing of 0.7 are set, so the restore has
    // non-default values to carry.
    processor.getStateInformation (saved);

    OmnivexAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_EQ (restored.getPluginModel().getGeneratorModel().getSwing(), 0.7);
    juce::MemoryBlock again;
    restored.getStateInformation (again);
    // Saving the restored processor again must give the same bytes, so the restore keeps
    // everything getStateInformation writes.
    EXPECT_EQ (again, saved);
}

namespace
{
// Returns whatever info holds at each call, so the loop can move the position between blocks.
class SteadyPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

/** Every message the processor sends in its first two seconds of playing from quarter 0, as
    "sample: bytes" lines; with pumping, the message thread has its turn after every block. */
juce::StringArray playFromTheFirstBlock (OmnivexAudioProcessor& processor, bool pumpBetweenBlocks)
{
    SteadyPlayHead playHead;
    playHead.info.setBpm (120.0);
    playHead.info.setIsPlaying (true);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::StringArray sent;
    // 96000 samples are two seconds at 48000 Hz; at 120 bpm a quarter lasts 24000 samples, so the
    // block at 512 reports 512 / 24000 ≈ 0.0213 quarters.
    for (int pos = 0; pos < 96000; pos += 512)
    {
        playHead.info.setPpqPosition (pos / 24000.0);
        // processBlock adds its output to this buffer, so it is emptied first and only this
        // block's events are read after.
        midi.clear();
        processor.processBlock (buffer, midi);
        // samplePosition is counted from the block start; adding pos makes it a sample counted
        // from the start of playing.
        for (const auto meta : midi)
            sent.add (juce::String (pos + meta.samplePosition) + ": " + juce::String::toHexString (meta.data, meta.numBytes));
        if (pumpBetweenBlocks)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    // Detached before returning, since playHead lives on this function's stack.
    processor.setPlayHead (nullptr);
    return sent;
}
} // namespace

TEST (ProcessorState, ARestoredStatePlaysItsPartFromTheFirstBlock)
{
    OmnivexAudioProcessor source;
    auto& generator = source.getPluginModel().getGeneratorModel();
    ASSERT_GT (generator.getNumPatches(), 0);
    generator.getChordProgressionModel().setExampleProgression();
    generator.getChordProgressionModel().updateChordsAndScaleHash();
    auto* patch = generator.getPatches()[generator.getNumPatches() / 2];
    generator.setActivePatchModel (patch);

    // The patches page plays the active patch, the chord-editing page the chords.
    for (const auto page : { 2, 1 })
    {
        SCOPED_TRACE (page);
        // The state comes from the source generator and only currentPageIndex is changed, so the
        // two passes differ in the page alone.
        auto state = generator.createStateXml();
        state->getChildByName ("general")->setAttribute ("currentPageIndex", page);
        juce::MemoryBlock saved;
        // copyXmlToBinary writes the same kind of block that setStateInformation is given for a
        // restore.
        juce::AudioProcessor::copyXmlToBinary (*state, saved);

        // As an offline bounce right after loading a project: the first block comes at once,
        // while the message thread catches up on what the restore left it.
        OmnivexAudioProcessor atOnce;
        atOnce.setStateInformation (saved.getData(), (int)saved.getSize());
        // Plays at once and pumps only 5 after each block, as a bounce right after a project load
        // would.
        const auto sentAtOnce = playFromTheFirstBlock (atOnce, true);

        OmnivexAudioProcessor settled;
        settled.setStateInformation (saved.getData(), (int)saved.getSize());
        // The condition never holds, so messages are pumped for the whole limit of 300 before
        // playing.
        pumpMessagesUntil ([] { return false; }, 300);
        const auto sentSettled = playFromTheFirstBlock (settled, false);

        // More than 8 events shows something played, so the equality below is not between two
        // near-empty lists.
        EXPECT_GT (sentAtOnce.size(), 8);
        EXPECT_EQ (sentAtOnce, sentSettled);
    }
}

TEST (DeveloperHooks, TheEnvironmentIsHeardOnlyInDeveloperMode)
{
    const auto loop = TestHome::folder().getChildFile ("developer-loop.mid");
    {
        // The stream is closed at the end of this scope, before the processor reads the file.
        juce::FileOutputStream out (loop);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (makeMidiFile ({ { 60, 0, 96 }, { 64, 96, 192 } }).writeTo (out));
    }
    // The last argument 1 overwrites any value already set.
    setenv ("CORVALIS_DEV_LOOP", loop.getFullPathName().toRawUTF8(), 1);
    setenv ("CORVALIS_DEV_SOUND_TYPE", "0", 1);
    const auto flag = getSettingsFolder().getChildFile ("devMode.txt");

    for (const auto developer : { false, true })
    {
        SCOPED_TRACE (developer);
        if (developer)
        {
            // The flag is created only in the second pass, before that pass's processor is
            // constructed.
            ASSERT_TRUE (flag.create());
        }
        OmnivexAudioProcessor processor;
        auto& model = processor.getPluginModel();
        const auto looped = model.getGeneratorModel().getDawSyncedMidiFilePlayer().getMidiFile();
        EXPECT_EQ (looped.getNumTracks() > 0, developer);
        // With CORVALIS_DEV_SOUND_TYPE set, the synth's sound type is soundOff only in developer
        // mode.
        EXPECT_EQ (model.getSynthAudioSource().getSoundType() == SynthAudioSource::soundOff, developer);
    }

    // Removes the flag and variables so later tests build processors without developer mode.
    flag.deleteFile();
    unsetenv ("CORVALIS_DEV_LOOP");
    unsetenv ("CORVALIS_DEV_SOUND_TYPE");
}
