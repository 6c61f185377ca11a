#include "LibraryReport.h"
#include "PageDescription.h"

#include "core/PluginModel.h"

#include <gtest/gtest.h>

namespace
{
const juce::File sourceTree (CORVALIS_SOURCE_DIR);

class LibraryReportTest : public ::testing::Test
{
protected:
    juce::String define (const juce::String& name, const juce::String& description)
    {
        juce::String container;
        EXPECT_TRUE (PageDescription::encode (model, description, container).wasOk());
        return "DEFINE {" + name + "}: " + container + "\n";
    }

    static juce::String patch (const juce::String& name, const juce::String& page)
    {
        return "Name: " + name + "\nPage 1:\nPreset data: {" + page + "}\n---\n";
    }

    PluginModel model;
};
} // namespace

// Every rule of a render, on a small library over one factory progression: a clean part passes; an
// empty part, a chord-following part that starts a chord on a passing note and two patches with the
// same parts fail; the same passing notes in a melody are fine.
TEST_F (LibraryReportTest, RendersJudgeEachPartAndFindDuplicates)
{
    const auto library = define ("offbeat", "transform: only-bass\npattern\n    mode: input\n    steps: -|-|0|#|-|-|0|#\n")
                         + define ("silent", "transform: only-bass\npattern\n    mode: input\n    steps: -|-|-|-\n")
                         + define ("passing", "pattern\n    mode: scale\n    steps: 1|-|0|-|2|-|4|-\n")
                         + define ("passing-high", "pattern\n    mode: scale\n    octave: 1\n    steps: 1|-|0|-|2|-|4|-\n")
                         + "---\n" + patch ("offbeat bass", "offbeat") + patch ("copied bass", "offbeat")
                         + patch ("silent bass", "silent") + patch ("passing bass", "passing")
                         + patch ("passing melody", "passing-high");

    std::vector<ProgressionFile> progressions;
    ASSERT_TRUE (loadProgressionFiles (sourceTree.getChildFile ("resources/factory/data/chord progressions"),
                                       { "4 bars Minor pop 01" }, progressions)
                     .wasOk());
    ASSERT_EQ (progressions.size(), 1u);

    LibraryRender renderer (model);
    renderer.loadLibrary (library);
    LibraryReport::Options options;
    options.speeds = { 0.5, 1.0 };
    const auto report = LibraryReport::run (renderer, progressions, options);

    std::map<juce::String, juce::StringArray> faults;
    for (const auto& row : report.rows)
    {
        EXPECT_TRUE (row.deterministic) << row.patch;
        faults[row.patch].addArray (row.faults);
    }
    ASSERT_EQ (report.rows.size(), 10u);
    EXPECT_TRUE (faults["offbeat bass"].isEmpty()) << faults["offbeat bass"].joinIntoString ("; ");
    EXPECT_TRUE (faults["passing melody"].isEmpty()) << faults["passing melody"].joinIntoString ("; ");
    EXPECT_EQ (faults["silent bass"], juce::StringArray ({ "an empty part", "an empty part" }));
    ASSERT_EQ (faults["passing bass"].size(), 2);
    EXPECT_TRUE (faults["passing bass"][0].startsWith ("no chord tone at 4 chord change(s)")) << faults["passing bass"][0];

    EXPECT_TRUE (report.faults.contains ("the same parts in every render: copied bass, offbeat bass"))
        << report.faults.joinIntoString ("\n");
    EXPECT_EQ (report.faults.size(), 5);
    for (const auto& summary : report.patches)
        if (summary.name == "offbeat bass")
        {
            EXPECT_EQ (summary.duplicates, juce::StringArray ("copied bass"));
            EXPECT_TRUE (summary.chordFollowing);
            EXPECT_EQ (summary.renders, 2);
            EXPECT_DOUBLE_EQ (summary.minInScaleOrChord, 1.0);
        }

    // The table has a line per patch and per tag; the CSV a line per render.
    const auto table = LibraryReport::formatTable (report);
    for (const auto* name : { "offbeat bass", "copied bass", "silent bass", "passing bass", "passing melody" })
        EXPECT_TRUE (table.contains ("\n" + juce::String (name))) << name;
    EXPECT_TRUE (table.contains ("5 patches, 1 progressions, speeds 0.5, 1: 10 renders, 5 faults"));
    EXPECT_EQ (juce::StringArray::fromLines (LibraryReport::formatCsv (report).trimEnd()).size(), 11);
}

// The rules of one render, on statistics.
TEST (LibraryReportFaults, EachRuleOnStatistics)
{
    LibraryReport::Options options;
    PartStatistics good;
    good.notes = 10;
    good.inScaleOrChord = 0.95;
    const struct
    {
        const char* what;
        std::function<void (PartStatistics&)> change;
        bool chordFollowing;
        juce::StringArray faults;
    } cases[] = {
        { "clean", [] (PartStatistics&) {}, true, {} },
        { "empty", [] (PartStatistics& s) { s.notes = 0; }, true, { "an empty part" } },
        { "out of range", [] (PartStatistics& s) { s.notesInRange = false; }, false, { "a note outside 0 ... 127" } },
        { "out of the scale",
          [] (PartStatistics& s) { s.inScaleOrChord = 0.9; },
          false,
          { "90.0% of the notes in the scale or the chord" } },
        { "a miss, following",
          [] (PartStatistics& s) { s.changeMisses = 2, s.firstChangeMiss = 384; },
          true,
          { "no chord tone at 2 chord change(s), first at tick 384" } },
        { "a miss, not following", [] (PartStatistics& s) { s.changeMisses = 2; }, false, {} },
    };
    for (const auto& c : cases)
    {
        auto stats = good;
        c.change (stats);
        EXPECT_EQ (LibraryReport::faultsOf (stats, c.chordFollowing, options), c.faults) << c.what;
    }
}
