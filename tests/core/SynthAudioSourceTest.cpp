// The preview sound with real FluidSynth and SoundFonts written by the test itself.
#include "core/SynthAudioSource.h"
#include "core/SharedSoundFonts.h"
#include "support/AudioAnalysis.h"
#include "support/FluidLogCapture.h"
#include "support/SoundFontFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

using namespace audio_analysis;

namespace
{
// Sample rate used for every prepareToPlay and every peakFrequency call below, so at 48000 a
// window of 4800 samples is 0.1 s and 19200 is 0.4 s.
constexpr double rate = 48000.0;

// A message with its position counted from the start of the whole render, not from a block; play
// turns that into an offset inside the block holding it.
struct TimedMessage
{
    int sample;
    juce::MidiMessage message;
};

/** Renders `total` samples in blocks of blockSize, queueing each message in its block. */
juce::AudioBuffer<float> play (SynthAudioSource& source, const std::vector<TimedMessage>& messages, int total, int blockSize,
                               int channels = 2)
{
    juce::AudioBuffer<float> out (channels, total), block (channels, blockSize);
    out.clear();
    for (int pos = 0; pos < total; pos += blockSize)
    {
        // Each block is blockSize long except the last: for total 8000 and blockSize 512 the last
        // block starts at 7680 and has n = 320 samples.
        const auto n = std::min (blockSize, total - pos);
        // Each message goes to the one block whose range [pos, pos + n) holds its sample. For
        // example, sample 1210 with blocks of 37 lands in the block at 1184 at offset 26. A
        // message at or past total is never queued.
        for (const auto& m : messages)
            if (m.sample >= pos && m.sample < pos + n)
                source.addMessageToQueue (m.message, m.sample - pos);
        // The block is resized to exactly n samples, so renderBlock never writes past the end of
        // the render. The last argument lets the shorter final block reuse the same memory instead
        // of reallocating.
        block.setSize (channels, n, false, false, true);
        source.renderBlock (block, 0, n);
        for (int c = 0; c < channels; ++c)
            out.copyFrom (c, pos, block, c, 0, n);
    }
    return out;
}

juce::MidiMessage on (int note, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8)100);
}
juce::MidiMessage off (int note, int channel = 1)
{
    return juce::MidiMessage::noteOff (channel, note);
}

// Each test gets its own fresh sounds folder under TestHome, with a user and a common subfolder.
// Sources are always built with the user folder first and the common folder second.
class PreviewSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = TestHome::folder().getNonexistentChildFile ("sounds", "");
        user = root.getChildFile ("user");
        common = root.getChildFile ("common");
        user.createDirectory();
        common.createDirectory();
    }

    void TearDown() override { TestHome::remove (root); }

    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void. The file is returned so that tests can compare it with the source's current path.
    juce::File addSoundFont (const juce::File& folder, const juce::String& fileName)
    {
        const auto file = folder.getChildFile (fileName);
        EXPECT_TRUE (writeSineSoundFont (file));
        return file;
    }

    // The source is prepared before the type is requested. Without selectSoundFontInBackground,
    // whatever setSoundType resolves to is already in place when this returns.
    std::unique_ptr<SynthAudioSource> makeSource (int type)
    {
        auto source = std::make_unique<SynthAudioSource> (user, common);
        source->prepareToPlay (512, rate);
        source->setSoundType (type);
        return source;
    }

    juce::File root, user, common;
};
} // namespace

TEST_F (PreviewSoundTest, SineVoicePlaysNote69At440Hz)
{
    auto source = makeSource (SynthAudioSource::sineSound);
    ASSERT_EQ (source->getSoundType(), SynthAudioSource::sineSound);

    const auto out = play (*source, { { 0, on (69) } }, 9600, 512);
    // 9600 samples is 0.2 s of the sine. The peak is searched only between 400 and 480 Hz.
    EXPECT_EQ (peakFrequency (out.getReadPointer (0), 9600, rate, 400, 480), 440);
    // 0.15 scaled by velocity/127, about 0.118, is the sine's amplitude for velocity 100.
    EXPECT_NEAR (out.getMagnitude (0, 0, 9600), 0.15 * 100.0 / 127.0, 0.01);
}

// Requests are raw numbers. As the table shows, 0 stays 0 and mutes, 1 is answered with 3, and 2
// and 3 are kept as asked; this runs with a Grand Piano present.
TEST_F (PreviewSoundTest, SoundTypeRequests)
{
    addSoundFont (user, "Grand Piano.sf2");
    struct Case
    {
        int request;
        int expected;
    };
    for (const auto& c : std::vector<Case>{ { 0, 0 }, { 1, 3 }, { 2, 2 }, { 3, 3 } })
    {
        auto source = makeSource (c.request);
        EXPECT_EQ (source->getSoundType(), c.expected) << "request " << c.request;
        EXPECT_EQ (source->isMuted(), c.expected == 0);
    }

    // A number outside the known types (5 here) leaves the current type as it was.
    auto source = makeSource (SynthAudioSource::sineSound);
    source->setSoundType (5);
    EXPECT_EQ (source->getSoundType(), SynthAudioSource::sineSound);
}

// The note-on at sample 10 arrives while the sound is off. The second render shows it was thrown
// away rather than held for later.
TEST_F (PreviewSoundTest, SoundOffIsSilentAndDropsWhatWasQueued)
{
    auto source = makeSource (SynthAudioSource::soundOff);
    const auto silent = play (*source, { { 10, on (69) } }, 2048, 512);
    EXPECT_EQ (silent.getMagnitude (0, 2048), 0.0f);

    // Switching the sound on later does not replay the drained note.
    source->setSoundType (SynthAudioSource::sineSound);
    // No new messages are queued here, so any sound could only come from the note queued while the
    // sound was off.
    const auto after = play (*source, {}, 2048, 512);
    EXPECT_EQ (after.getMagnitude (0, 2048), 0.0f);
}

// Every render must match the 512-sample render exactly, not just nearly. This holds only if
// messages start at their own sample whatever the block edges, including one-sample blocks.
TEST_F (PreviewSoundTest, RenderingDoesNotDependOnHowTheHostSplitsBlocks)
{
    addSoundFont (user, "Grand Piano.sf2");
    // The notes at 1210 and 1222 are 12 samples apart, and two note-offs share sample 4321. With
    // blocks of 37, 1210 falls at offset 26 of one block and 1222 at offset 1 of the next.
    const std::vector<TimedMessage> messages{ { 250, on (60) },   { 1210, on (64) },  { 1222, on (67) }, { 3000, off (60) },
                                              { 4321, off (64) }, { 4321, off (67) }, { 5000, on (72) } };

    for (const auto type : { SynthAudioSource::sineSound, SynthAudioSource::soundFontSound })
    {
        std::vector<juce::AudioBuffer<float>> renders;
        // Each block size gets a fresh source, so no voice or queue state carries from one render
        // into the next.
        for (const auto blockSize : { 512, 100, 37, 1 })
        {
            auto source = makeSource (type);
            ASSERT_EQ (source->getSoundType(), type);
            renders.push_back (play (*source, messages, 8000, blockSize));
        }

        // Exact float equality, sample by sample on both channels, against the render made with
        // blocks of 512.
        for (size_t r = 1; r < renders.size(); ++r)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 8000; ++i)
                    ASSERT_EQ (renders[r].getSample (c, i), renders[0].getSample (c, i))
                        << "type " << type << " render " << r << " sample " << i;
    }
}

TEST_F (PreviewSoundTest, SoundFontNotesStartAtTheirSamples)
{
    addSoundFont (user, "Grand Piano.sf2");
    auto source = makeSource (SynthAudioSource::soundFontSound);
    ASSERT_EQ (source->getSoundType(), SynthAudioSource::soundFontSound);

    // FluidSynth starts voices on its own 64-sample grid, with an attack of about a millisecond:
    // an onset lies at most one grid step (plus the first samples of the attack) after its
    // message, never before it.
    for (const auto at : { 300, 1337, 2500, 4000 })
    {
        // A fresh source per position keeps the tail of an earlier note from being taken for the
        // onset of this one.
        auto fresh = makeSource (SynthAudioSource::soundFontSound);
        const auto out = play (*fresh, { { at, on (69) } }, at + 2048, 512);
        const auto onset = firstSoundAfter (out.getReadPointer (0), out.getNumSamples(), 0);
        EXPECT_GE (onset, at);
        // The bound is one 64-sample grid step plus 12 samples for the attack to rise above
        // firstSoundAfter's threshold.
        EXPECT_LT (onset, at + 64 + 12) << "message at " << at;
    }
}

TEST_F (PreviewSoundTest, SoundFontFromPreparedSourcePlaysAtPitch)
{
    addSoundFont (user, "Grand Piano.sf2");
    auto source = makeSource (SynthAudioSource::soundFontSound);
    const auto out = play (*source, { { 0, on (69) } }, 19200, 512);
    // The first 0.1 s is skipped so the attack does not disturb the measure; the next 0.3 s is
    // analysed.
    EXPECT_EQ (peakFrequency (out.getReadPointer (0, 4800), 14400, rate, 400, 480), 440);
}

// Both B.sf2 files give a single B, A_.sf3 is listed as A, and C comes from the subfolder "more",
// so subfolders are scanned. A and a both stay, and the order puts uppercase before lowercase.
// notes.txt is not listed.
TEST_F (PreviewSoundTest, SoundNamesAreListedOnceSortedWithoutTrailingUnderscore)
{
    addSoundFont (user, "B.sf2");
    addSoundFont (user, "A_.sf3");
    addSoundFont (user.getChildFile ("more"), "C.sf2");
    addSoundFont (common, "B.sf2");
    addSoundFont (common, "a.sf2");
    user.getChildFile ("notes.txt").replaceWithText ("x");

    SynthAudioSource source (user, common);
    EXPECT_EQ (source.getSoundNames(), juce::StringArray ({ "A", "B", "C", "a" }));
}

TEST_F (PreviewSoundTest, SoundFilesAreFoundByNameWithFallbacks)
{
    struct Case
    {
        const char* description;
        std::vector<std::pair<bool, const char*>> files; // (in the all-users folder, file name)
        const char* request;
        int expectedType;
        const char* expectedFile;
        const char* expectedName;
    };
    // Read with the files: a plain .sf2 beats _.sf2, and _.sf2 beats .sf3. The common folder's
    // copy beats the user's. An unknown name falls back to the user's Grand Piano and reports that
    // name. A path stepping out with .. is treated like a missing name.
    const std::vector<Case> cases{
        { "plain name", { { false, "Pad.sf2" }, { false, "Grand Piano.sf2" } }, "Pad", 3, "user/Pad.sf2", "Pad" },
        { "only the underscore sf3", { { false, "Pad_.sf3" } }, "Pad", 3, "user/Pad_.sf3", "Pad" },
        { "sf2 before _sf2 and sf3", { { false, "Pad.sf3" }, { false, "Pad_.sf2" } }, "Pad", 3, "user/Pad_.sf2", "Pad" },
        { "all-users copy first", { { false, "Pad.sf2" }, { true, "Pad.sf2" } }, "Pad", 3, "common/Pad.sf2", "Pad" },
        { "missing name plays the piano", { { false, "Grand Piano.sf2" } }, "Nothing", 3, "user/Grand Piano.sf2", "Grand Piano" },
        { "piano only for all users", { { true, "Grand Piano.sf2" }, { false, "Other.sf2" } }, "Nothing", 2, "", "Nothing" },
        { "no way out of the folder",
          { { false, "Grand Piano.sf2" } },
          "../user/Grand Piano",
          3,
          "user/Grand Piano.sf2",
          "Grand Piano" },
    };

    for (const auto& c : cases)
    {
        // Calling SetUp and TearDown by hand gives each case fresh, empty folders, so files from
        // one case never answer another case's request.
        SetUp();
        for (const auto& [inCommon, name] : c.files)
            addSoundFont (inCommon ? common : user, name);

        auto source = makeSource (SynthAudioSource::soundFontSound);
        source->setSoundName (c.request);
        EXPECT_EQ (source->getSoundType(), c.expectedType) << c.description;
        EXPECT_EQ (source->getSoundName(), juce::String (c.expectedName)) << c.description;
        const auto path = source->getSoundfontAudioSource().getCurrentPath();
        // An empty expectedFile means the case checks type and name only. In the
        // piano-only-for-all-users case, type 2 is expected and the name stays the one asked for.
        if (*c.expectedFile != 0)
        {
            EXPECT_EQ (juce::File (path), root.getChildFile (c.expectedFile)) << c.description;
        }
        TearDown();
    }
}

TEST_F (PreviewSoundTest, GainFiles)
{
    // The gain file name is the sound file's name without its extension, followed directly by
    // "gain.txt" with no separator.
    EXPECT_EQ (SynthAudioSource::gainFileFor (user.getChildFile ("Grand Piano.sf2")), user.getChildFile ("Grand Pianogain.txt"));
    EXPECT_EQ (SynthAudioSource::gainFileFor (user.getChildFile ("Bass_.sf3")), user.getChildFile ("Bass_gain.txt"));

    struct Case
    {
        const char* text;
        double expected;
    };
    // Read off the table: leading whitespace and a UTF-8 byte order mark are skipped, and the
    // longest leading number is taken ("2x" and "2e" give 2). Text with no number gives the
    // default. An exponent that overflows gives the default, while one that underflows gives 0.0.
    // Negative values are returned as they are.
    for (const auto& c : std::vector<Case>{ { " 0.5\n", 0.5 },
                                            { "0.25", 0.25 },
                                            { "\n", 1.0 },
                                            { "", 1.0 },
                                            { "loud", 1.0 },
                                            { "-", 1.0 },
                                            { "2x", 2.0 },
                                            { ".5", 0.5 },
                                            { "-0.5", -0.5 },
                                            { "5e-1", 0.5 },
                                            { "2e", 2.0 },
                                            { "1e999999999", 1.0 },
                                            { "3e-99999", 0.0 },
                                            { "\xEF\xBB\xBF"
                                              "0.5",
                                              0.5 },
                                            { "0.5\xE2", 0.5 } })
    {
        // The exact bytes are written, so the byte order mark and the trailing stray byte reach
        // readGainFile unchanged.
        const auto file = user.getChildFile ("gain.txt");
        file.replaceWithData (c.text, std::strlen (c.text));
        EXPECT_DOUBLE_EQ (SynthAudioSource::readGainFile (file, 1.0), c.expected) << "'" << c.text << "'";
    }
    // A file that does not exist gives the default passed in.
    EXPECT_DOUBLE_EQ (SynthAudioSource::readGainFile (user.getChildFile ("missing.txt"), 1.0), 1.0);
}

TEST_F (PreviewSoundTest, GainFileScalesTheSoundFontAndNonsenseLeavesItAlone)
{
    addSoundFont (user, "Grand Piano.sf2");
    const auto gainFile = user.getChildFile ("Grand Pianogain.txt");

    // Passing nullptr deletes the gain file. Each call builds a new source after writing the file,
    // and measures the second 0.1 s of note 69.
    const auto level = [&] (const char* gainText)
    {
        if (gainText == nullptr)
            gainFile.deleteFile();
        else
            gainFile.replaceWithText (gainText);
        auto source = makeSource (SynthAudioSource::soundFontSound);
        const auto out = play (*source, { { 0, on (69) } }, 9600, 512);
        return rms (out, 0, 4800, 4800);
    };

    const auto plain = level (nullptr);
    ASSERT_GT (plain, 0.01);
    // A gain of 0.5 halves the RMS; text that is not a number leaves the level as if there were no
    // gain file.
    EXPECT_NEAR (level ("0.5\n") / plain, 0.5, 0.01);
    EXPECT_NEAR (level ("not a number") / plain, 1.0, 0.01);
}

TEST_F (PreviewSoundTest, OutputAndSoundGainsMultiply)
{
    auto source = makeSource (SynthAudioSource::sineSound);
    const auto plain = rms (play (*source, { { 0, on (69) } }, 4800, 512), 0, 0, 4800);

    auto quieter = makeSource (SynthAudioSource::sineSound);
    quieter->setOutputGain (0.5f);
    quieter->setSoundGain (0.5f);
    const auto scaled = rms (play (*quieter, { { 0, on (69) } }, 4800, 512), 0, 0, 4800);
    // The two gains multiply: 0.5 × 0.5 gives an RMS ratio of 0.25.
    EXPECT_NEAR (scaled / plain, 0.25, 0.001);
}

TEST_F (PreviewSoundTest, HighPassFiltersOnlyAbove20Hz)
{
    // When beforePrepare is true, the cut-off is also set before prepareToPlay. Both cases set it
    // again after the sine is chosen.
    const auto level = [&] (double cutOff, bool beforePrepare)
    {
        SynthAudioSource source (user, common);
        if (beforePrepare)
            source.setHighPass (cutOff, 0.42);
        source.prepareToPlay (512, rate);
        source.setSoundType (SynthAudioSource::sineSound);
        source.setHighPass (cutOff, 0.42);
        // Note 33 is 55 Hz, so a 71 Hz cut-off lies above the tone while 2 Hz and 20 Hz lie below
        // it.
        const auto out = play (source, { { 0, on (33) } }, 48000, 512); // 55 Hz
        for (int i = 0; i < out.getNumSamples(); ++i)
            EXPECT_TRUE (std::isfinite (out.getSample (0, i)));
        // Only the second half-second is measured, after the filter has settled.
        return rms (out, 0, 24000, 24000);
    };

    const auto unfiltered = level (2.0, false);
    ASSERT_GT (unfiltered, 0.05);
    // The ratio to the 2 Hz render must be within 1e-6 of 1, so a cut-off of 20 Hz leaves the
    // sound exactly as it was.
    EXPECT_NEAR (level (20.0, false) / unfiltered, 1.0, 1.0e-6);
    EXPECT_LT (level (71.0, false) / unfiltered, 0.6);
    EXPECT_LT (level (71.0, true) / unfiltered, 0.6);
}

TEST_F (PreviewSoundTest, OneChannelBuffersGetTheSound)
{
    addSoundFont (user, "Grand Piano.sf2");
    for (const auto type : { SynthAudioSource::sineSound, SynthAudioSource::soundFontSound })
    {
        auto source = makeSource (type);
        // Two blocks of 4500 samples each, into a buffer with a single channel, for both the sine
        // and the SoundFont.
        const auto out = play (*source, { { 5, on (69) } }, 9000, 4500, 1);
        EXPECT_GT (rms (out, 0, 4000, 4000), 0.01) << "type " << type;
    }
}

TEST_F (PreviewSoundTest, SoundFontIgnoresTheDrumlessChannel16)
{
    addSoundFont (user, "Grand Piano.sf2");
    auto source = makeSource (SynthAudioSource::soundFontSound);
    // FluidSynth's effects leave a noise floor of about 1e-8.
    EXPECT_LT (play (*source, { { 0, on (69, 16) } }, 4096, 512).getMagnitude (0, 4096), 1.0e-6f);
    // The same note on channel 15 sounds, so channel 16's silence comes from that channel alone.
    EXPECT_GT (play (*source, { { 0, on (69, 15) } }, 4096, 512).getMagnitude (0, 4096), 0.01f);
}

TEST_F (PreviewSoundTest, BrokenSoundFontFallsBackToSineAndIsFreed)
{
    addSoundFont (user, "Good.sf2");
    const auto broken = user.getChildFile ("Broken.sf2");
    broken.replaceWithText ("RIFF but not really a SoundFont");

    // FluidSynth says why the file is no SoundFont, each time it is asked for.
    FluidLogCapture log;
    auto source = makeSource (SynthAudioSource::soundFontSound);
    // Ten rounds of good then broken. The loaded count staying at 1 each round shows that failed
    // attempts do not pile up.
    for (int round = 0; round < 10; ++round)
    {
        source->setSoundName ("Good");
        ASSERT_EQ (source->getSoundType(), SynthAudioSource::soundFontSound);
        // Loading the good SoundFont again clears the error left by the broken one.
        EXPECT_TRUE (source->getLastError().isEmpty());

        source->setSoundName ("Broken");
        EXPECT_EQ (source->getSoundType(), SynthAudioSource::sineSound);
        EXPECT_TRUE (source->getLastError().contains ("Broken.sf2")) << source->getLastError();
        // The good SoundFont stays the current one; the broken one left nothing behind.
        EXPECT_EQ (juce::File (source->getSoundfontAudioSource().getCurrentPath()).getFileName(), "Good.sf2");
        EXPECT_EQ (source->getSoundfontAudioSource().getNumLoadedSoundFonts(), 1);

        const auto out = play (*source, { { 0, on (69) } }, 4800, 512);
        EXPECT_EQ (peakFrequency (out.getReadPointer (0), 4800, rate, 400, 480), 440);
        // The note-off ends the note, so the next round starts with nothing held.
        play (*source, { { 0, off (69) } }, 4800, 512);
    }
    EXPECT_TRUE (log.named (broken)) << log.lines().joinIntoString ("\n");
}

TEST_F (PreviewSoundTest, RescanAfterInstallFindsTheNewSoundFont)
{
    auto source = makeSource (SynthAudioSource::soundFontSound);
    // With no SoundFont installed, a SoundFont request falls back to the sine.
    EXPECT_EQ (source->getSoundType(), SynthAudioSource::sineSound);

    addSoundFont (user, "Grand Piano.sf2");
    source->rescanSoundNames();
    EXPECT_EQ (source->getSoundType(), SynthAudioSource::soundFontSound);
    EXPECT_EQ (source->getSoundNames(), juce::StringArray ({ "Grand Piano" }));

    // An explicit choice of the sine is kept.
    auto sine = makeSource (SynthAudioSource::sineSound);
    // The sine was chosen explicitly, so the rescan leaves it alone even though a SoundFont now
    // exists.
    sine->rescanSoundNames();
    EXPECT_EQ (sine->getSoundType(), SynthAudioSource::sineSound);
}

TEST_F (PreviewSoundTest, SwitchingBackReusesTheSynthesiserAndTheSamePathKeepsNotes)
{
    const auto a = addSoundFont (user, "A.sf2");
    const auto b = addSoundFont (user, "B.sf2");

    // SoundfontAudioSource is used directly here, without SynthAudioSource around it.
    SoundfontAudioSource fonts;
    fonts.prepareToPlay (512, rate);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer noteOn;
    noteOn.addEvent (on (69), 0);

    ASSERT_TRUE (fonts.loadSoundFont (a.getFullPathName()));
    fonts.renderNextBlock (buffer, noteOn, 0, 512);
    ASSERT_TRUE (fonts.loadSoundFont (a.getFullPathName()));
    fonts.renderNextBlock (buffer, {}, 0, 512);
    // Loading the path that is already current does not reset the voice held from the previous
    // block.
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.01f) << "the same path again keeps the note sounding";

    ASSERT_TRUE (fonts.loadSoundFont (b.getFullPathName()));
    fonts.renderNextBlock (buffer, {}, 0, 512);
    EXPECT_LT (buffer.getMagnitude (0, 0, 512), 1.0e-6f) << "B has no note";

    // A comes back reset: its old note fades out within the first block.
    ASSERT_TRUE (fonts.loadSoundFont (a.getFullPathName()));
    // Two blocks are rendered: the first may still hold the fade-out, and the second is measured.
    fonts.renderNextBlock (buffer, {}, 0, 512);
    fonts.renderNextBlock (buffer, {}, 0, 512);
    EXPECT_LT (buffer.getMagnitude (0, 0, 512), 1.0e-3f) << "A comes back without its old note";
    // Two loaded, not three: A's synthesiser was reused when switching back rather than loaded
    // again.
    EXPECT_EQ (fonts.getNumLoadedSoundFonts(), 2);

    juce::String error;
    EXPECT_FALSE (fonts.loadSoundFont (user.getChildFile ("missing.sf2").getFullPathName(), &error));
    EXPECT_FALSE (fonts.loadSoundFont ({}, &error));
    EXPECT_FALSE (error.isEmpty());
    // Failed loads, of a missing file or an empty path, fill the error and leave A current.
    EXPECT_EQ (fonts.getCurrentPath(), a.getFullPathName());
}

TEST_F (PreviewSoundTest, ANoteReleasedWhileAnotherSoundPlaysStaysReleased)
{
    // A state restore or the user switches the preview away while a SoundFont note sounds; its
    // note-off goes to the other sound; the SoundFont comes back.
    addSoundFont (user, "Grand Piano.sf2");
    // SCOPED_TRACE labels each failure with the sound the preview was switched to.
    for (const auto away : { SynthAudioSource::sineSound, SynthAudioSource::soundOff })
    {
        SCOPED_TRACE (away);
        auto source = makeSource (SynthAudioSource::soundFontSound);
        ASSERT_EQ (source->getSoundType(), SynthAudioSource::soundFontSound);
        const auto held = play (*source, { { 0, on (69) } }, 4800, 512);
        ASSERT_GT (rms (held, 0, 2400, 2400), 0.01);

        source->setSoundType (away);
        play (*source, { { 100, off (69) } }, 4800, 512);
        source->setSoundType (SynthAudioSource::soundFontSound);
        ASSERT_EQ (source->getSoundType(), SynthAudioSource::soundFontSound);

        // Two seconds with no new messages. Both the first and the last 0.1 s must stay silent, so
        // the note-off sent to the other sound also released the SoundFont's note.
        const auto after = play (*source, {}, 96000, 512);
        EXPECT_LT (rms (after, 0, 91200, 4800), 1.0e-5);
        EXPECT_LT (rms (after, 0, 0, 4800), 1.0e-5) << "the released note came back";

        // The SoundFont still plays what it gets afterwards.
        const auto again = play (*source, { { 0, on (69) } }, 4800, 512);
        EXPECT_GT (rms (again, 0, 2400, 2400), 0.01);
    }
}

TEST_F (PreviewSoundTest, SoundFontsSwitchFromAnotherThreadWhileBlocksRender)
{
    const auto a = addSoundFont (user, "A.sf2");
    const auto b = addSoundFont (user, "B.sf2");
    auto source = makeSource (SynthAudioSource::soundFontSound);

    std::atomic<bool> done{ false };
    std::thread switcher (
        [&]
        {
            // Two hundred switches alternate between A and B while the main thread renders.
            for (int i = 0; i < 200 && ! done; ++i)
                source->setSoundName (i % 2 == 0 ? "A" : "B");
            done = true;
        });

    juce::AudioBuffer<float> block (2, 256);
    // Rendering goes on until the switcher is done, and for at least 8 blocks.
    for (int i = 0; ! done || i < 8; ++i)
    {
        // Each odd block sends the note-off for the previous block's note-on: block 3 sends
        // off(62) for the on(62) of block 2. Every message sits at offset 7.
        source->addMessageToQueue (i % 2 == 0 ? on (60 + i % 12) : off (60 + (i - 1) % 12), 7);
        source->renderBlock (block, 0, 256);
        for (int s = 0; s < 256; ++s)
            ASSERT_TRUE (std::isfinite (block.getSample (0, s)));
    }
    switcher.join();

    EXPECT_EQ (source->getSoundType(), SynthAudioSource::soundFontSound);
    // Both SoundFonts stay loaded after the switching ends.
    EXPECT_EQ (source->getSoundfontAudioSource().getNumLoadedSoundFonts(), 2);
}

// Background loads: an instance selects its SoundFont without waiting for FluidSynth to read it.

TEST_F (PreviewSoundTest, SoundFontLoadedInTheBackgroundPlaysOnceItArrives)
{
    // The type and name are in place at once, before the load has finished.
    addSoundFont (user, "Grand Piano.sf2");
    SynthAudioSource source (user, common);
    source.prepareToPlay (512, rate);
    source.selectSoundFontInBackground();
    EXPECT_EQ (source.getSoundType(), SynthAudioSource::soundFontSound);
    EXPECT_EQ (source.getSoundName(), "Grand Piano");

    // After finishBackgroundLoad, loading is over, one SoundFont is in, and no error is left.
    source.getSoundfontAudioSource().finishBackgroundLoad();
    EXPECT_FALSE (source.getSoundfontAudioSource().isLoadingInBackground());
    EXPECT_EQ (source.getSoundfontAudioSource().getNumLoadedSoundFonts(), 1);
    EXPECT_TRUE (source.getLastError().isEmpty());
    const auto out = play (source, { { 0, on (69) } }, 19200, 512);
    EXPECT_EQ (peakFrequency (out.getReadPointer (0, 4800), 14400, rate, 400, 480), 440);
}

TEST_F (PreviewSoundTest, PreparingWaitsForTheBackgroundLoadSoTheFirstBlockSounds)
{
    // A host that prepares and renders right after making the instance (an offline render).
    addSoundFont (user, "Grand Piano.sf2");
    SynthAudioSource source (user, common);
    source.selectSoundFontInBackground();
    // prepareToPlay, called after the background request, finishes the load, so the first
    // 512-sample block already sounds.
    source.prepareToPlay (512, rate);
    EXPECT_FALSE (source.getSoundfontAudioSource().isLoadingInBackground());
    const auto out = play (source, { { 0, on (69) } }, 512, 512);
    EXPECT_GT (out.getMagnitude (0, 0, 512), 0.01f);
}

TEST_F (PreviewSoundTest, BrokenSoundFontLoadedInTheBackgroundFallsBackToSine)
{
    const auto broken = user.getChildFile ("Grand Piano.sf2");
    broken.replaceWithText ("RIFF but not really a SoundFont");
    // FluidSynth says why on the loading thread; the load has ended before the capture goes.
    FluidLogCapture log;
    SynthAudioSource source (user, common);
    source.prepareToPlay (512, rate);
    source.selectSoundFontInBackground();
    source.getSoundfontAudioSource().finishBackgroundLoad();
    EXPECT_TRUE (log.named (broken)) << log.lines().joinIntoString ("\n");

    EXPECT_EQ (source.getSoundType(), SynthAudioSource::sineSound);
    EXPECT_TRUE (source.getLastError().contains ("Grand Piano.sf2")) << source.getLastError();
    // The broken file leaves nothing loaded and no current path, and the preview plays the sine.
    EXPECT_EQ (source.getSoundfontAudioSource().getNumLoadedSoundFonts(), 0);
    EXPECT_TRUE (source.getSoundfontAudioSource().getCurrentPath().isEmpty());
    const auto out = play (source, { { 0, on (69) } }, 4800, 512);
    EXPECT_EQ (peakFrequency (out.getReadPointer (0), 4800, rate, 400, 480), 440);
}

// Each choice is made after the background request but before finishBackgroundLoad. The result
// must be that choice, not the Grand Piano the background load was fetching.
TEST_F (PreviewSoundTest, AChoiceMadeWhileTheBackgroundLoadRunsWins)
{
    addSoundFont (user, "Grand Piano.sf2");
    const auto strings = addSoundFont (user, "Strings.sf2");
    // What the user (or a restored state) asks for right after the instance was made.
    const std::function<void (SynthAudioSource&)> choices[] = {
        [] (SynthAudioSource& s) { s.setSoundName ("Strings"); },
        [] (SynthAudioSource& s) { s.setSoundType (SynthAudioSource::sineSound); },
        [] (SynthAudioSource& s) { s.setSoundType (SynthAudioSource::soundOff); },
    };
    const int expectedType[] = { SynthAudioSource::soundFontSound, SynthAudioSource::sineSound, SynthAudioSource::soundOff };

    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE (k);
        SynthAudioSource source (user, common);
        source.prepareToPlay (512, rate);
        source.selectSoundFontInBackground();
        choices[k](source);
        source.getSoundfontAudioSource().finishBackgroundLoad();

        EXPECT_EQ (source.getSoundType(), expectedType[k]);
        if (k == 0)
        {
            // Only the Strings choice keeps a SoundFont; it must be the current one and play at
            // pitch.
            EXPECT_EQ (source.getSoundfontAudioSource().getCurrentPath(), strings.getFullPathName());
            const auto out = play (source, { { 0, on (69) } }, 19200, 512);
            EXPECT_EQ (peakFrequency (out.getReadPointer (0, 4800), 14400, rate, 400, 480), 440);
        }
    }
}

TEST_F (PreviewSoundTest, SourcesDestroyedWhileTheirSoundFontLoadsLeaveNothingBehind)
{
    // Under the thread sanitizer this is the check that the loading thread and the destructor
    // never race; elsewhere that nothing crashes or hangs.
    const auto piano = addSoundFont (user, "Grand Piano.sf2");
    // Forty sources, each destroyed at the end of its round while its load may still run. Even
    // rounds prepare before the request, and rounds 1, 5, 9 and so on render one block without
    // preparing.
    for (int round = 0; round < 40; ++round)
    {
        SynthAudioSource source (user, common);
        if (round % 2 == 0)
            source.prepareToPlay (512, rate);
        source.selectSoundFontInBackground();
        if (round % 4 == 1)
        {
            juce::AudioBuffer<float> block (2, 512);
            source.renderBlock (block, 0, 512);
        }
    }
    // The loads of the sources that went end on their own, and the SoundFont goes with them.
    SharedSoundFonts::waitForQueuedLoads();
    EXPECT_EQ (SharedSoundFonts::findLoaded (piano.getFullPathName()), nullptr);
}
