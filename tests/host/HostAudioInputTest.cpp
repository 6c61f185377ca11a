// tools/host's --audio-in: a file it cannot read stops the run with a message, before any processing.
#include "host/HostRunner.h"

#include <gtest/gtest.h>

TEST (HostAudioInput, UnreadableFilesAreRefusedWithAMessage)
{
    HostRunner host (CORVALIS_VST3_PATH);
    host.file ("junk.wav").replaceWithText ("RIFF but not really a wave file");

    for (const auto* name : { "junk.wav", "missing.wav" })
    {
        EXPECT_EQ (host.run ({ "--seconds", "0.1", "--audio-in", name, "--audio-out", "out.wav" }), 1) << name;
        EXPECT_TRUE (host.output().contains ("not a readable WAV file")) << host.output();
        EXPECT_FALSE (host.file ("out.wav").exists()) << name;
    }
}
