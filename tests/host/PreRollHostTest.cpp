// Both built modules through the start of a host's roll, block by block as one DAW delivers it to
// each: the same notes at the same time after the pre-roll, the loop's first note sent once.
#include "host/HostRunner.h"

#include <gtest/gtest.h>

namespace
{
/** A note-on the module sent, its sample counted from the block where the roll really starts. */
struct PreRollHostNote
{
    int note;
    juce::int64 sample;
};

/** Plays a four-note loop of 384 ticks for three seconds with these transport options; the roll
    really starts at rollStart. */
std::vector<PreRollHostNote> noteOnsAfterPreRoll (const juce::String& plugin, const juce::StringArray& transport,
                                                  juce::int64 rollStart)
{
    HostRunner host (plugin);
    auto options = transport;
    options.addArray (
        { "--block", "1024", "--seconds", "3", "--loop-notes", "60:0:96,64:1:50,67:5:60,72:96:150", "--loop-hint", "384" });
    EXPECT_EQ (host.run (options), 0) << host.output();

    std::vector<PreRollHostNote> ons;
    for (const auto& on : host.noteOns())
        ons.push_back ({ on.note(), on.sample - rollStart });
    return ons;
}
} // namespace

#ifdef CORVALIS_VST2_PATH
TEST (PreRollHost, BothModulesSendTheSameNotesAtTheSameTimeAfterTheirHostsPreRoll)
{
    // The VST2 module hears position 0 for a pre-roll block of 752 samples and again for the next;
    // the VST3 module hears 768 samples at -0.0318 quarters, then 256 at 0.
    const auto vst2 = noteOnsAfterPreRoll (CORVALIS_VST2_PATH, { "--transport", "0:play,752:jump=0" }, 752);
    const auto vst3 = noteOnsAfterPreRoll (
        CORVALIS_VST3_PATH, { "--start-ppq", "-0.0318", "--transport", "0:play,768:jump=0,1024:jump=0.010666666666666667" }, 768);

    // Two passes of the loop, each note once per pass, in the same order.
    ASSERT_EQ (vst2.size(), 8u);
    ASSERT_EQ (vst3.size(), vst2.size());
    for (size_t i = 0; i < vst2.size(); ++i)
    {
        SCOPED_TRACE ("note-on " + std::to_string (i));
        EXPECT_EQ (vst2[i].note, vst3[i].note);
        // The VST2 module sends the loop's first ticks in the pre-roll, where its host says it
        // plays; from the roll's start on, both send each note on the same sample.
        if (vst2[i].sample >= 0)
        {
            EXPECT_EQ (vst2[i].sample, vst3[i].sample);
        }
    }

    // Sequence tick k goes out k + 1 ticks (250 samples each) after the roll starts, to the sample
    // the host's summed positions give.
    EXPECT_EQ (vst3[0].note, 60);
    EXPECT_EQ (vst3[2].note, 67);
    EXPECT_NEAR (vst3[2].sample, 6 * 250, 1);
    EXPECT_NEAR (vst3[3].sample, 97 * 250, 1);
    EXPECT_EQ (vst3[4].note, 60);
    EXPECT_NEAR (vst3[4].sample, 385 * 250, 1);
}
#endif
