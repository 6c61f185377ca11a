#include "PreviewLevelMeter.h"
#include "LibraryReport.h"
#include "PageDescription.h"

#include "core/PluginModel.h"
#include "support/SoundFontFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
const juce::File factorySounds = sourceTree.getChildFile ("resources/factory/data/sounds");
} // namespace

// The level of a part through the factory SoundFont: plausible for a piano chord, exactly 6 dB
// more with twice the gain (the gain comes after the synthesiser), lower for softer notes, higher for
// the chord struck on every beat, and silence for a part without notes.
TEST (PreviewLevelMeter, MeasuresThePartThroughThePreviewSound)
{
    PreviewLevelMeter meter (factorySounds);
    ASSERT_TRUE (meter.isReady());

    const auto chord = makeMidiFile ({ { 60, 0, 384, 1, 100 }, { 64, 0, 384, 1, 100 }, { 67, 0, 384, 1, 100 } });
    const auto level = meter.measure (chord, 384, "piano", 1.0f, 120.0);
    EXPECT_GT (level, -40.0);
    EXPECT_LT (level, -3.0);
    EXPECT_NEAR (meter.measure (chord, 384, "piano", 2.0f, 120.0) - level, 20.0 * std::log10 (2.0), 0.05);
    // The same part measured again gives the same level: nothing of the last part sounds on (the
    // synthesiser's voices differ a little from one start to the next, by far less than a dB).
    EXPECT_NEAR (meter.measure (chord, 384, "piano", 1.0f, 120.0), level, 0.05);

    const auto soft = makeMidiFile ({ { 60, 0, 384, 1, 50 }, { 64, 0, 384, 1, 50 }, { 67, 0, 384, 1, 50 } });
    EXPECT_LT (meter.measure (soft, 384, "piano", 1.0f, 120.0), level - 3.0);
    const auto everyBeat = makeMidiFile ({ { 60, 0, 96, 1, 100 },
                                           { 64, 0, 96, 1, 100 },
                                           { 67, 0, 96, 1, 100 },
                                           { 60, 96, 192, 1, 100 },
                                           { 64, 96, 192, 1, 100 },
                                           { 67, 96, 192, 1, 100 },
                                           { 60, 192, 288, 1, 100 },
                                           { 64, 192, 288, 1, 100 },
                                           { 67, 192, 288, 1, 100 },
                                           { 60, 288, 384, 1, 100 },
                                           { 64, 288, 384, 1, 100 },
                                           { 67, 288, 384, 1, 100 } });
    EXPECT_GT (meter.measure (everyBeat, 384, "piano", 1.0f, 120.0), level + 1.0);

    EXPECT_EQ (meter.measure (makeMidiFile ({}), 384, "piano", 1.0f, 120.0), PreviewLevelMeter::silence);
    EXPECT_EQ (meter.measure (chord, 0, "piano", 1.0f, 120.0), PreviewLevelMeter::silence);
}

// The preview's high-pass takes the low end away: a low sine loses more than a high one, unless the
// sound is one the generator plays without it ("wkq_"). A folder without a SoundFont measures nothing.
TEST (PreviewLevelMeter, AppliesTheHighPassAndNeedsASoundFont)
{
    const auto folder = TestHome::folder().getChildFile ("level meter sounds");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    {
        PreviewLevelMeter meter (folder);
        EXPECT_FALSE (meter.isReady());
        EXPECT_EQ (meter.measure (makeMidiFile ({ { 69, 0, 384, 1, 100 } }), 384, "piano", 1.0f, 120.0),
                   PreviewLevelMeter::silence);
    }
    ASSERT_TRUE (writeSineSoundFont (folder.getChildFile ("Grand Piano.sf2")));
    PreviewLevelMeter meter (folder);
    ASSERT_TRUE (meter.isReady());

    // Note 33 sounds the sine at 55 Hz, note 69 at 440 Hz.
    const auto low = makeMidiFile ({ { 33, 0, 384, 1, 100 } }), high = makeMidiFile ({ { 69, 0, 384, 1, 100 } });
    const auto lowLoss = meter.measure (high, 384, "piano", 1.0f, 120.0) - meter.measure (low, 384, "piano", 1.0f, 120.0);
    const auto lowLossWithout =
        meter.measure (high, 384, "wkq_piano", 1.0f, 120.0) - meter.measure (low, 384, "wkq_piano", 1.0f, 120.0);
    EXPECT_GT (lowLoss, lowLossWithout + 3.0);
    folder.deleteRecursively();
}

namespace
{
class PreviewLevelReportTest : public ::testing::Test
{
protected:
    juce::String define (const juce::String& name, const juce::String& description)
    {
        juce::String container;
        EXPECT_TRUE (PageDescription::encode (model, description, container).wasOk());
        return "DEFINE {" + name + "}: " + container + "\n";
    }

    PluginModel model;
};
} // namespace

// The level rule: measured only over the level progression at speed 1, with the patch's gain (from
// its "fixed" velocity); the spread of the patches against the largest allowed.
TEST_F (PreviewLevelReportTest, LevelRuleJudgesTheSpreadOverTheLevelProgression)
{
    const auto library = define ("held", "transform: only-bass\npattern\n    mode: input\n    steps: 0|-|-|-\n")
                         + define ("short", "transform: only-bass\npattern\n    mode: input\n    steps: 0|#|-|-|-|-|-|-\n")
                         + "---\n" + "Name: held bass\nPage 1:\nPreset data: {held}\n---\n"
                         + "Name: short bass\nPage 1:\nVelocity: fixed 60\nPreset data: {short}\n---\n";

    std::vector<ProgressionFile> progressions;
    ASSERT_TRUE (loadProgressionFiles (sourceTree.getChildFile ("resources/factory/data/chord progressions"),
                                       { "4 bars Minor pop 01", "2 bars Major floating 01" }, progressions)
                     .wasOk());
    PreviewLevelMeter meter (factorySounds);
    LibraryRender renderer (model);
    renderer.loadLibrary (library);
    LibraryReport::Options options;
    options.speeds = { 0.5, 1.0 };
    options.checkDeterminism = false;
    options.reportOnly = { "flat", "similar", "leaps" };
    options.levelMeter = &meter;
    options.levelProgression = "4 bars Minor pop 01";
    options.maxLevelSpread = 1.0;

    const auto report = LibraryReport::run (renderer, progressions, options);
    int measured = 0;
    for (const auto& row : report.rows)
        if (row.level)
        {
            ++measured;
            EXPECT_EQ (row.progression, "4 bars Minor pop 01");
            EXPECT_EQ (row.speed, 1.0);
        }
    EXPECT_EQ (measured, 2);
    ASSERT_EQ (report.quietest, "short bass");
    EXPECT_EQ (report.loudest, "held bass");
    EXPECT_GT (report.levelSpread(), 1.0);
    ASSERT_EQ (report.faults.size(), 1) << report.faults.joinIntoString ("\n");
    EXPECT_TRUE (report.faults[0].startsWith ("the preview levels spread over ")) << report.faults[0];
    EXPECT_TRUE (LibraryReport::formatTable (report).contains ("preview levels over "));
    EXPECT_TRUE (LibraryReport::formatCsv (report).contains (",level,"));

    options.maxLevelSpread = 60.0;
    EXPECT_TRUE (LibraryReport::run (renderer, progressions, options).passed());
    options.maxLevelSpread = 1.0;
    options.reportOnly.add ("level");
    const auto lenient = LibraryReport::run (renderer, progressions, options);
    EXPECT_TRUE (lenient.passed());
    EXPECT_TRUE (lenient.notices[lenient.notices.size() - 1].startsWith ("the preview levels spread over "));

    // Without a meter nothing is measured.
    options.levelMeter = nullptr;
    const auto unmeasured = LibraryReport::run (renderer, progressions, options);
    EXPECT_TRUE (unmeasured.loudest.isEmpty());
    for (const auto& summary : unmeasured.patches)
        EXPECT_FALSE (summary.level.has_value());
}
