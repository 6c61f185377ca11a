// The preview sound of the built plug-in, heard through tools/host: the sine voice, a
// SoundFont written by the test into the user's sound folder, the sound types, the gain
// file and the high-pass.
#include "host/HostRunner.h"
#include "support/AudioAnalysis.h"
#include "support/SoundFontFixture.h"
#include "support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace audio_analysis;

namespace
{

juce::File soundsFolder()
{
    // The host inherits the test's home: its documents folder is the plug-in's.
    return TestHome::folder().getChildFile ("Documents/Brightmoss/Corvalis/data/sounds");
}

class PreviewSoundHostTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override { TestHome::remove (soundsFolder()); }
    void TearDown() override { TestHome::remove (soundsFolder()); }

    /** Runs the host with a loop and returns the plug-in's left channel. */
    juce::AudioBuffer<float> render (const juce::String& loopNotes, juce::StringArray options, double seconds = 2.0)
    {
        options.addArray (
            { "--loop-notes", loopNotes, "--loop-hint", "384", "--seconds", juce::String (seconds), "--audio-out", "out.wav" });
        EXPECT_EQ (host.run (options), 0) << host.output();

        juce::AudioBuffer<float> audio;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::FileInputStream (host.file ("out.wav")), true));
        if (reader == nullptr)
        {
            ADD_FAILURE() << "no audio written";
            return audio;
        }
        audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    HostRunner host{ GetParam() };
};
} // namespace

TEST_P (PreviewSoundHostTest, SineVoicePlaysNote69At440Hz)
{
    const auto audio = render ("69:0:192", { "--sound-type", "2" });
    ASSERT_EQ (audio.getNumChannels(), 2);
    // The note starts at tick 1 (sample 250) and holds for a bar.
    EXPECT_EQ (peakFrequency (audio.getReadPointer (0, 2400), 24000, hostSampleRate, 400, 480), 440);
    EXPECT_EQ (peakFrequency (audio.getReadPointer (1, 2400), 24000, hostSampleRate, 400, 480), 440);

    // The sine stops shortly after its note-off at tick 193 (sample 48250).
    EXPECT_GT (audio.getMagnitude (0, 42000, 6000), 0.1f);
    EXPECT_EQ (audio.getMagnitude (0, 50250, 2000), 0.0f);
}

TEST_P (PreviewSoundHostTest, SoundFontNotesSoundWhereTheirMidiIs)
{
    // The SoundFont plays note 69 an octave up, so it cannot be mistaken for the sine voice.
    ASSERT_TRUE (writeSineSoundFont (soundsFolder().getChildFile ("Grand Piano.sf2"), 57));
    const auto audio = render ("69:0:24,72:192:216", {}, 4.0);

    const auto ons = host.noteOns();
    ASSERT_GE (ons.size(), 4u);
    for (const auto& on : ons)
    {
        const auto p = static_cast<int> (on.sample);
        if (p + 4800 > audio.getNumSamples())
            break;
        // Quiet before the note; the onset on FluidSynth's 64-sample grid right after it.
        EXPECT_LT (audio.getMagnitude (0, std::max (0, p - 2000), std::min (p, 2000)), 0.01f) << "before sample " << p;
        const auto onset = firstSoundAfter (audio.getReadPointer (0), audio.getNumSamples(), std::max (0, p - 2000), 0.01f);
        EXPECT_GE (onset, p);
        EXPECT_LT (onset, p + 64 + 12) << "note at sample " << p;
    }
    EXPECT_EQ (peakFrequency (audio.getReadPointer (0, 1000), 4000, hostSampleRate, 800, 960), 880);
}

TEST_P (PreviewSoundHostTest, SoundTypeZeroIsSilent)
{
    ASSERT_TRUE (writeSineSoundFont (soundsFolder().getChildFile ("Grand Piano.sf2")));
    const auto audio = render ("69:0:384", { "--sound-type", "0" });
    EXPECT_FALSE (host.noteOns().empty());
    EXPECT_EQ (audio.getMagnitude (0, audio.getNumSamples()), 0.0f);
}

TEST_P (PreviewSoundHostTest, GainFileOfOneHalfHalvesTheLevel)
{
    ASSERT_TRUE (writeSineSoundFont (soundsFolder().getChildFile ("Grand Piano.sf2")));
    const auto plain = rms (render ("69:0:384", {}), 0, 4800, 14400);
    ASSERT_GT (plain, 0.01);

    soundsFolder().getChildFile ("Grand Pianogain.txt").replaceWithText ("0.5\n");
    const auto halved = rms (render ("69:0:384", {}), 0, 4800, 14400);
    EXPECT_NEAR (halved / plain, 0.5, 0.01);
}

TEST_P (PreviewSoundHostTest, SoundNamesWithWkqSkipTheHighPass)
{
    // 55 Hz on the sine voice: the 71 Hz high-pass takes much of it, the 2 Hz one nothing.
    const auto level = [&] (const char* name) {
        return rms (render ("33:0:384", { "--sound-type", "2", "--sound", name }), 0, 12000, 12000);
    };
    const auto open = level ("WKQ_Sub");
    const auto filtered = level ("Sub");
    EXPECT_NEAR (open, 0.15 * 100.0 / 127.0 / std::sqrt (2.0), 0.002);
    EXPECT_LT (filtered / open, 0.6);
}

TEST_P (PreviewSoundHostTest, SoundGainFromTheHandOver)
{
    const auto plain = rms (render ("69:0:384", { "--sound-type", "2", "--sound", "x" }), 0, 4800, 14400);
    const auto scaled =
        rms (render ("69:0:384", { "--sound-type", "2", "--sound", "x", "--sound-gain", "0.25" }), 0, 4800, 14400);
    EXPECT_NEAR (scaled / plain, 0.25, 0.005);
}

TEST_P (PreviewSoundHostTest, FluidSynthsLinesFailTheRunUnlessTheyReportASoundFontTheTestMeantToBeBroken)
{
    // The loop handed over with a broken SoundFont as its preview sound: FluidSynth says why it
    // does not load, on the host's output.
    const auto broken = soundsFolder().getChildFile ("Broken.sf2");
    ASSERT_TRUE (broken.getParentDirectory().createDirectory());
    ASSERT_TRUE (broken.replaceWithText ("RIFF but not really a SoundFont"));
    const juce::StringArray options{ "--loop-notes", "69:0:96", "--sound", "Broken", "--seconds", "0.5" };

    struct Case
    {
        const char* what;
        const char* meantToBeBroken;
    };
    for (const auto& c : { Case{ "nothing said", nullptr }, Case{ "another SoundFont meant to be broken", "Other.sf2" } })
    {
        SCOPED_TRACE (c.what);
        HostRunner runner (GetParam());
        if (c.meantToBeBroken != nullptr)
            runner.allowFluidSynthReportOn (soundsFolder().getChildFile (c.meantToBeBroken));
        EXPECT_NONFATAL_FAILURE (runner.run (options), "Failed to load SoundFont");
    }

    // Said: FluidSynth's report on the file fails nothing, and names it.
    host.allowFluidSynthReportOn (broken);
    EXPECT_EQ (host.run (options), 0);
    EXPECT_TRUE (host.fluidSynthLines().joinIntoString ("\n").contains (broken.getFileName()));
}

INSTANTIATE_TEST_SUITE_P (Modules, PreviewSoundHostTest, ::testing::ValuesIn (HostRunner::pluginPaths()),
                          [] (const auto& info)
                          { return juce::File (info.param).getFileExtension().substring (1).toStdString(); });
