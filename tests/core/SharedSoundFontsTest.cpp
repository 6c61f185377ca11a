// One loaded SoundFont per file in the process: later sources are ready at once, the SoundFont
// goes with its last holder, a changed file is loaded afresh, and loading one says nothing in
// FluidSynth's log unless something is wrong. Real FluidSynth, real files.
#include "core/SharedSoundFonts.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/SynthAudioSource.h"
#include "support/AudioAnalysis.h"
#include "support/FluidLogCapture.h"
#include "support/SoundFontFixture.h"
#include "support/TestSupport.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr double sharedFontRate = 48000.0;

/** Note 69 held for `total` samples through the source's preview path. */
juce::AudioBuffer<float> playSharedFontNote (SynthAudioSource& source, int total)
{
    juce::AudioBuffer<float> out (2, total), block (2, 512);
    source.addMessageToQueue (juce::MidiMessage::noteOn (1, 69, (juce::uint8)100), 0);
    for (int pos = 0; pos < total; pos += 512)
    {
        source.renderBlock (block, 0, 512);
        out.copyFrom (0, pos, block, 0, 0, juce::jmin (512, total - pos));
    }
    return out;
}

int pitchOf (const juce::AudioBuffer<float>& sound)
{
    return audio_analysis::peakFrequency (sound.getReadPointer (0, 4800), 14400, sharedFontRate, 400, 900);
}

class SharedSoundFontsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestHome::folder().getNonexistentChildFile ("shared-sounds", "");
        user = folder.getChildFile ("user");
        common = folder.getChildFile ("common");
        user.createDirectory();
        common.createDirectory();
        piano = user.getChildFile ("Grand Piano.sf2");
        ASSERT_TRUE (writeSineSoundFont (piano));
    }
    void TearDown() override { TestHome::remove (folder); }

    /** A source of the user's folder, prepared, that asked for its SoundFont as an instance does. */
    std::unique_ptr<SynthAudioSource> makeSource()
    {
        auto source = std::make_unique<SynthAudioSource> (user, common);
        source->selectSoundFontInBackground();
        source->prepareToPlay (512, sharedFontRate);
        return source;
    }

    static bool isReady (SynthAudioSource& source)
    {
        auto& fonts = source.getSoundfontAudioSource();
        return ! fonts.isLoadingInBackground() && fonts.getNumLoadedSoundFonts() == 1;
    }

    juce::File folder, user, common, piano;
};
} // namespace

TEST_F (SharedSoundFontsTest, ASourceMadeWhileTheSoundFontIsHeldIsReadyAtOnce)
{
    const auto first = makeSource();
    ASSERT_NE (SharedSoundFonts::findLoaded (piano.getFullPathName()), nullptr);

    SynthAudioSource second (user, common);
    second.selectSoundFontInBackground();
    EXPECT_TRUE (isReady (second)) << "the second source loads on a thread of its own";
    second.prepareToPlay (512, sharedFontRate);
    EXPECT_EQ (pitchOf (playSharedFontNote (second, 19200)), 440);
    EXPECT_EQ (pitchOf (playSharedFontNote (*first, 19200)), 440);
}

TEST_F (SharedSoundFontsTest, TheSoundFontGoesWithItsLastHolder)
{
    const auto path = piano.getFullPathName();
    auto first = makeSource();
    auto second = makeSource();
    first.reset();
    EXPECT_NE (SharedSoundFonts::findLoaded (path), nullptr);
    EXPECT_EQ (pitchOf (playSharedFontNote (*second, 19200)), 440);

    second.reset();
    EXPECT_EQ (SharedSoundFonts::findLoaded (path), nullptr);

    // The next one loads it again.
    auto third = makeSource();
    EXPECT_TRUE (isReady (*third));
    EXPECT_EQ (pitchOf (playSharedFontNote (*third, 19200)), 440);
}

TEST_F (SharedSoundFontsTest, AFileChangedOnDiskIsLoadedAfresh)
{
    const auto before = makeSource();

    // The same file, rewritten: note 69 now plays 880 Hz.
    ASSERT_TRUE (writeSineSoundFont (piano, 57));
    ASSERT_TRUE (piano.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10.0)));

    const auto after = makeSource();
    EXPECT_EQ (pitchOf (playSharedFontNote (*after, 19200)), 880);
    EXPECT_EQ (pitchOf (playSharedFontNote (*before, 19200)), 440);
}

TEST_F (SharedSoundFontsTest, AFileThatDoesNotLoadIsTriedAgainOnceItIsFixed)
{
    const auto broken = user.getChildFile ("Broken.sf2");
    ASSERT_TRUE (broken.replaceWithText ("RIFF but not really a SoundFont"));

    // FluidSynth says why the file is no SoundFont; our words say which one failed.
    FluidLogCapture log;
    juce::String error;
    EXPECT_EQ (SharedSoundFonts::hold (broken.getFullPathName(), &error), nullptr);
    EXPECT_EQ (error, "Couldn't load the SoundFont \"Broken.sf2\".");
    EXPECT_TRUE (log.named (broken)) << log.lines().joinIntoString ("\n");
    EXPECT_EQ (SharedSoundFonts::findLoaded (broken.getFullPathName()), nullptr);

    ASSERT_TRUE (writeSineSoundFont (broken));
    ASSERT_TRUE (broken.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10.0)));
    const auto held = SharedSoundFonts::hold (broken.getFullPathName(), &error);
    EXPECT_NE (held, nullptr) << error;
    EXPECT_EQ (SharedSoundFonts::findLoaded (broken.getFullPathName()), held);
}

TEST_F (SharedSoundFontsTest, SourcesComingAndGoingOnSeveralThreadsShareOneSoundFont)
{
    // Under the thread sanitizer: holders made and dropped in every order on four threads while
    // the kept ones render. Elsewhere: nothing crashes, hangs or stays behind.
    std::atomic<int> silent{ 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back (
            [this, t, &silent]
            {
                juce::Random random (1000 + t);
                std::vector<std::unique_ptr<SynthAudioSource>> kept;
                juce::AudioBuffer<float> block (2, 512);
                for (int round = 0; round < 12; ++round)
                {
                    auto source = std::make_unique<SynthAudioSource> (user, common);
                    source->selectSoundFontInBackground();
                    if (random.nextBool())
                        source->prepareToPlay (512, sharedFontRate);
                    source->renderBlock (block, 0, 512);
                    if (random.nextBool())
                        kept.push_back (std::move (source));
                    if (! kept.empty() && random.nextInt (3) == 0)
                        kept.erase (kept.begin() + random.nextInt ((int)kept.size()));
                }
                for (auto& source : kept)
                {
                    source->prepareToPlay (512, sharedFontRate);
                    if (pitchOf (playSharedFontNote (*source, 19200)) != 440)
                        ++silent;
                }
            });
    for (auto& thread : threads)
        thread.join();
    // Sources that went while their SoundFont loaded were not waited for: those loads end now.
    SharedSoundFonts::waitForQueuedLoads();

    EXPECT_EQ (silent.load(), 0);
    EXPECT_EQ (SharedSoundFonts::findLoaded (piano.getFullPathName()), nullptr);
}

// Taking a source down never waits for its SoundFont: a load still to come is dropped unread, one
// that reads the file ends on its own, and either way the SoundFont goes with it.
TEST_F (SharedSoundFontsTest, ASourceThatGoesNeverWaitsForItsLoad)
{
    // The loading thread is held by a load of the test's own, so the source's load is still to come.
    std::promise<void> release;
    SharedSoundFonts::queueLoad ([held = release.get_future().share()] { held.wait(); });
    auto source = std::make_unique<SynthAudioSource> (user, common);
    source->selectSoundFontInBackground();
    ASSERT_TRUE (source->getSoundfontAudioSource().isLoadingInBackground());

    auto gone = std::async (std::launch::async, [&source] { source.reset(); });
    const bool wentAtOnce = gone.wait_for (std::chrono::seconds (30)) == std::future_status::ready;
    release.set_value();
    gone.wait();
    EXPECT_TRUE (wentAtOnce) << "taking the source down waited for its load";
    SharedSoundFonts::waitForQueuedLoads();
    EXPECT_EQ (SharedSoundFonts::findLoaded (piano.getFullPathName()), nullptr);

    // Taken down while the load may be reading the file: it ends on its own and keeps nothing.
    auto quick = std::make_unique<SynthAudioSource> (user, common);
    quick->selectSoundFontInBackground();
    quick.reset();
    SharedSoundFonts::waitForQueuedLoads();
    EXPECT_EQ (SharedSoundFonts::findLoaded (piano.getFullPathName()), nullptr);
}

TEST (SharedSoundFontsInstances, ASecondInstanceHasTheFactorySoundFontReadyWhenItIsMade)
{
    // The first instance of the process installs the factory content and loads its piano.
    OmnivexAudioProcessor first;
    auto& firstFonts = first.getPluginModel().getSynthAudioSource().getSoundfontAudioSource();
    firstFonts.finishBackgroundLoad();
    ASSERT_EQ (firstFonts.getNumLoadedSoundFonts(), 1);
    ASSERT_TRUE (firstFonts.getCurrentPath().endsWith ("Grand Piano.sf3"));

    OmnivexAudioProcessor second;
    auto& sound = second.getPluginModel().getSynthAudioSource();
    EXPECT_FALSE (sound.getSoundfontAudioSource().isLoadingInBackground());
    EXPECT_EQ (sound.getSoundfontAudioSource().getNumLoadedSoundFonts(), 1);
    EXPECT_EQ (sound.getSoundfontAudioSource().getCurrentPath(), firstFonts.getCurrentPath());

    sound.prepareToPlay (512, sharedFontRate);
    const auto out = playSharedFontNote (sound, 9600);
    EXPECT_GT (out.getMagnitude (0, 0, 9600), 0.01f);
}

TEST_F (SharedSoundFontsTest, LoadsAndResetsWarnOfNoMissingDrumPresetWhileRealErrorsStillShow)
{
    FluidLogCapture log;
    {
        // Two instances, the first playing, then released and prepared again as hosts do.
        const auto first = makeSource();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return isReady (*first); }));
        const auto second = makeSource();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return isReady (*second); }));
        EXPECT_EQ (pitchOf (playSharedFontNote (*first, 19200)), 440);
        first->releaseResources();
        first->prepareToPlay (512, sharedFontRate);
        EXPECT_EQ (pitchOf (playSharedFontNote (*first, 19200)), 440);
    }
    EXPECT_TRUE (log.lines().isEmpty()) << log.lines().joinIntoString ("\n");

    // A file that is not there is reported in our words alone, as a fresh home's default sound is.
    const auto missing = user.getChildFile ("Missing.sf2").getFullPathName();
    juce::String error;
    EXPECT_EQ (SharedSoundFonts::hold (missing, &error), nullptr);
    EXPECT_EQ (error, "The SoundFont file \"" + missing + "\" doesn't exist.");
    EXPECT_TRUE (log.lines().isEmpty()) << log.lines().joinIntoString ("\n");

    // A file that is no SoundFont is still reported by FluidSynth.
    const auto broken = user.getChildFile ("Broken.sf2");
    ASSERT_TRUE (broken.replaceWithText ("RIFF but not really a SoundFont"));
    EXPECT_EQ (SharedSoundFonts::hold (broken.getFullPathName()), nullptr);
    EXPECT_FALSE (log.lines().isEmpty());
}
