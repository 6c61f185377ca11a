/*
 * Extracts the factory content into a fresh folder and checks that exactly one Grand Piano
 * SoundFont, either .sf2 or .sf3, lands in data/sounds. It then loads that file into FluidSynth
 * through SharedSoundFonts::loadInto, plays middle C, and requires the rendered audio to be
 * audibly loud.
 */
#include "core/SharedSoundFonts.h"
#include "core/VersionManager.h"
#include "support/TestSupport.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The preview SoundFont as the installer leaves it on disk must sound in FluidSynth.
TEST (GrandPianoSoundFont, ExtractedFileSoundsMiddleC)
{
    // A random hex suffix gives each run its own folder, which is deleted at the end.
    const auto root = TestHome::folder().getChildFile ("piano-" + juce::String::toHexString (juce::Random().nextInt64()));
    ASSERT_TRUE (root.createDirectory());
    VersionManager (root, nullptr).extractFactoryContentIfNeeded (true);

    juce::Array<juce::File> found;
    for (const auto* extension : { ".sf2", ".sf3" })
        if (const auto f = root.getChildFile ("data/sounds/Grand Piano" + juce::String (extension)); f.existsAsFile())
            found.add (f);
    // Exactly one of the two extensions must be present.
    ASSERT_EQ (found.size(), 1);

    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum (settings, "synth.sample-rate", 44100.0);
    fluid_synth_t* synth = new_fluid_synth (settings);
    // Loaded as the preview loads it: channel 10 is no drum channel, which would look for a kit.
    const int id = SharedSoundFonts::loadInto (synth, found[0].getFullPathName());
    ASSERT_NE (id, FLUID_FAILED);

    fluid_synth_program_change (synth, 1, 0);
    fluid_synth_noteon (synth, 1, 60, 100);
    // Half a second at 44100 Hz is 22050 frames.
    constexpr int frames = 44100 / 2;
    std::vector<float> left (frames), right (frames);
    // Offset 0 and stride 1 write each channel into its own contiguous buffer.
    ASSERT_EQ (fluid_synth_write_float (synth, frames, left.data(), 0, 1, right.data(), 0, 1), FLUID_OK);

    double sumOfSquares = 0.0;
    for (int i = 0; i < frames; ++i)
        sumOfSquares += left[(size_t)i] * left[(size_t)i] + right[(size_t)i] * right[(size_t)i];
    // The sum covers both channels, so it is divided by 2 × 22050 samples. An RMS of 0.01 is about
    // -40 dBFS.
    const auto rms = std::sqrt (sumOfSquares / (2.0 * frames));
    EXPECT_GT (rms, 0.01);

    delete_fluid_synth (synth);
    delete_fluid_settings (settings);
    root.deleteRecursively();
}
