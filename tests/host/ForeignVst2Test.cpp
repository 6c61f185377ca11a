// VST2 plug-ins built by other projects, hosted through the same VST 2.4 interface layer the
// plug-in is built on: they must load, take MIDI and audio, render, and round-trip their state.
#include "host/HostRunner.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

struct ForeignPlugin
{
    const char* name;
    const char* path;
    const char* package;
    // The module leaves its record's object pointer null. That pointer is the SDK's own class
    // object, which a module not built on the SDK's classes need not set; the framework's hosting
    // asserts that it is set.
    bool leavesObjectNull;
};

const ForeignPlugin foreignPlugins[]{
    { "DpfKarsSynth", "/usr/lib/vst/Kars-vst.so", "dpf-plugins-vst", true },
    { "DpfFreeverb", "/usr/lib/vst/MaFreeverb-vst.so", "dpf-plugins-vst", true },
    { "LspCompressorStereo", "/usr/lib/vst/lsp-plugins/compressor-stereo.so", "lsp-plugins-vst", false },
    { "LspParaEqualizerStereo", "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so", "lsp-plugins-vst", false },
};

bool writeTone (const juce::File& target, double seconds)
{
    juce::AudioBuffer<float> tone (2, static_cast<int> (seconds * hostSampleRate));
    for (int s = 0; s < tone.getNumSamples(); ++s)
    {
        const auto v = 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * s / hostSampleRate));
        tone.setSample (0, s, v);
        tone.setSample (1, s, v);
    }
    target.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (target);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), hostSampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
}

/** Peak of the rendered file, or a negative value if it cannot be read or holds a non-finite sample. */
float peakOf (const juce::File& file)
{
    auto stream = file.existsAsFile() ? file.createInputStream() : nullptr;
    if (stream == nullptr)
        return -1.0f;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return -1.0f;
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int s = 0; s < audio.getNumSamples(); ++s)
        {
            const auto v = audio.getSample (c, s);
            if (! std::isfinite (v))
                return -1.0f;
            peak = std::max (peak, std::abs (v));
        }
    return peak;
}

class ForeignVst2Test : public ::testing::TestWithParam<ForeignPlugin>
{
protected:
    void SetUp() override
    {
        if (! juce::File (GetParam().path).existsAsFile())
            GTEST_SKIP() << GetParam().path << " is absent: install Debian's " << GetParam().package
                         << " (scripts/install-deps does) to run this test";
        if (GetParam().leavesObjectNull)
            host.allowAssertion ("juce_VSTPluginFormat.cpp:2161");
    }

    HostRunner host{ GetParam().path };
};
} // namespace

TEST_P (ForeignVst2Test, LoadsAsVst2)
{
    ASSERT_EQ (host.run ({ "--info", "--seconds", "0" }), 0) << host.output();
    EXPECT_TRUE (host.output().contains ("vst2.magic: VstP")) << host.output();
}

TEST_P (ForeignVst2Test, RendersMidiAndAudioWithoutError)
{
    ASSERT_TRUE (writeTone (host.file ("tone.wav"), 1.0));
    // Notes, a controller, pitch bend and a sysex message, some at the same sample.
    host.file ("in.txt").replaceWithText (
        "0 144 60 100\n0 144 64 100\n100 176 1 64\n700 224 0 80\n"
        "4000 240 67 16 9 247\n24000 128 60 0\n24000 128 64 0\n30000 144 67 90\n40000 128 67 0\n");

    ASSERT_EQ (host.run ({ "--seconds", "1", "--midi-in", "in.txt", "--audio-in", "tone.wav", "--audio-out", "out.wav" }), 0)
        << host.output();

    const auto peak = peakOf (host.file ("out.wav"));
    ASSERT_GE (peak, 0.0f) << "the output holds non-finite samples or cannot be read";
    EXPECT_GT (peak, 1.0e-3f) << "the plug-in rendered silence";
    EXPECT_LT (peak, 16.0f);
}

TEST_P (ForeignVst2Test, StateSurvivesARoundTrip)
{
    ASSERT_EQ (host.run ({ "--seconds", "0", "--state-out", "a.state" }), 0) << host.output();
    ASSERT_EQ (host.run ({ "--seconds", "0.2", "--state-in", "a.state", "--state-out", "b.state" }), 0) << host.output();
    juce::MemoryBlock a, b;
    ASSERT_TRUE (host.file ("a.state").loadFileAsData (a));
    ASSERT_TRUE (host.file ("b.state").loadFileAsData (b));
    EXPECT_GT (a.getSize(), 8u);
    EXPECT_EQ (a, b);
}

INSTANTIATE_TEST_SUITE_P (Packages, ForeignVst2Test, ::testing::ValuesIn (foreignPlugins),
                          [] (const auto& info) { return std::string (info.param.name); });
