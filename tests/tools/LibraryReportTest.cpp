#include "LibraryReport.h"
#include "PageDescription.h"

#include "core/PluginModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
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

    /** The factory progression the small libraries render over. */
    static std::vector<ProgressionFile> popProgression()
    {
        std::vector<ProgressionFile> progressions;
        EXPECT_TRUE (loadProgressionFiles (sourceTree.getChildFile ("resources/factory/data/chord progressions"),
                                           { "4 bars Minor pop 01" }, progressions)
                         .wasOk());
        return progressions;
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

    const auto progressions = popProgression();
    ASSERT_EQ (progressions.size(), 1u);

    LibraryRender renderer (model);
    renderer.loadLibrary (library);
    LibraryReport::Options options;
    options.speeds = { 0.5, 1.0 };
    options.reportOnly = LibraryReport::ruleNames();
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
    EXPECT_TRUE (report.notices.contains ("near-duplicates (similarity 1.00): passing bass, passing melody"))
        << report.notices.joinIntoString ("\n");
    EXPECT_EQ (juce::StringArray::fromLines (LibraryReport::formatCsv (report).trimEnd()).size(), 11);
}

// A sub bass (the word in its name or tags) plays in E1 ... D#2 only: the transformer's sub-register
// action puts it there, a bass left where the chord's bass is fails. Any other part plays in E1 ... C8.
TEST_F (LibraryReportTest, SubBassesSitInTheSubRegisterAndEveryPartInThePlayingRange)
{
    const auto library =
        define ("deep", "transform: only-bass\npattern\n    mode: input\n    octave: -2\n    steps: 0|-|-|#\n")
        + define ("held", "transform: only-bass\npattern\n    mode: input\n    steps: 0|-|-|#\n")
        + define ("held-sub", "transform: only-bass, bass-into-sub\npattern\n    mode: input\n    steps: 0|-|#|-\n")
        + define ("octave-sub", "transform: only-bass, bass-into-sub\npattern\n    mode: input\n    steps: 0|1|-|#\n") + "---\n"
        + patch ("held sub bass", "held") + patch ("sub bass", "held-sub") + patch ("octave sub bass", "octave-sub")
        + patch ("held bass", "held") + patch ("deep bass", "deep");
    const auto progressions = popProgression();
    ASSERT_EQ (progressions.size(), 1u);
    LibraryRender renderer (model);
    renderer.loadLibrary (library);
    LibraryReport::Options options;
    options.speeds = { 1.0 };
    options.checkDeterminism = false;
    options.reportOnly = LibraryReport::ruleNames();
    const auto report = LibraryReport::run (renderer, progressions, options);

    std::map<juce::String, juce::StringArray> faults;
    for (const auto& row : report.rows)
        faults[row.patch].addArray (row.faults);
    EXPECT_TRUE (faults["sub bass"].isEmpty()) << faults["sub bass"].joinIntoString ("; ");
    EXPECT_TRUE (faults["held bass"].isEmpty()) << faults["held bass"].joinIntoString ("; ");
    for (const auto* name : { "held sub bass", "octave sub bass" })
    {
        ASSERT_EQ (faults[name].size(), 1) << name;
        EXPECT_TRUE (faults[name][0].startsWith ("a sub bass playing ")) << faults[name][0];
        EXPECT_TRUE (faults[name][0].endsWith (", outside E1 ... D#2 (28-39)")) << faults[name][0];
    }
    ASSERT_EQ (faults["deep bass"].size(), 1);
    EXPECT_TRUE (faults["deep bass"][0].startsWith ("a part playing ")) << faults["deep bass"][0];
    EXPECT_TRUE (faults["deep bass"][0].endsWith (", outside E1 ... C8 (28-108)")) << faults["deep bass"][0];
    for (const auto& summary : report.patches)
        if (summary.name == "sub bass")
        {
            EXPECT_GE (summary.lowest, 28);
            EXPECT_LE (summary.highest, 39);
        }
}

// The rules over the whole library: a number in front of a name (the loader's name for the second
// patch of one name), near-duplicates (the same onsets and pitch classes an octave apart) and too
// many flat-velocity patches are faults, or notices when their rules report only.
TEST_F (LibraryReportTest, LibraryRulesFindNamesNearDuplicatesAndFlatVelocities)
{
    const auto library = define ("offbeat", "transform: only-bass\npattern\n    mode: input\n    steps: -|-|0|#|-|-|0|#\n")
                         + define ("accented", "transform: only-bass\npattern\n    mode: input\n    steps: 0V(120)|#|0V(60)|#\n")
                         + define ("passing", "pattern\n    mode: scale\n    steps: 1|-|0|-|2|-|4|-\n")
                         + define ("passing-high", "pattern\n    mode: scale\n    octave: 1\n    steps: 1|-|0|-|2|-|4|-\n")
                         + "---\n" + patch ("offbeat bass", "offbeat") + patch ("offbeat bass", "offbeat")
                         + patch ("accented bass", "accented") + patch ("passing melody", "passing")
                         + patch ("passing high melody", "passing-high");

    const auto progressions = popProgression();
    ASSERT_EQ (progressions.size(), 1u);
    LibraryRender renderer (model);
    renderer.loadLibrary (library);
    LibraryReport::Options options;
    options.speeds = { 1.0 };
    options.checkDeterminism = false;
    options.maxChangeLeap = 127;
    options.reportOnly.clear();

    const juce::StringArray expected{ "002 offbeat bass: a number in front of the name",
                                      "the same parts in every render: 002 offbeat bass, offbeat bass",
                                      "near-duplicates (similarity 1.00): passing high melody, passing melody",
                                      "4 of 5 patches (80.0%) play one velocity throughout (at most 25.0%)" };
    const auto strict = LibraryReport::run (renderer, progressions, options);
    EXPECT_EQ (strict.faults, expected) << strict.faults.joinIntoString ("\n");
    EXPECT_TRUE (strict.notices.isEmpty());
    EXPECT_EQ (strict.flatPatches, 4);
    for (const auto& summary : strict.patches)
        if (summary.name == "passing melody")
        {
            EXPECT_EQ (summary.mostSimilar, "passing high melody");
            EXPECT_DOUBLE_EQ (summary.similarity, 1.0);
            EXPECT_TRUE (summary.voiceLed);
        }
        else if (summary.name == "accented bass")
        {
            EXPECT_FALSE (summary.flat());
            EXPECT_EQ (summary.minPhraseBars, 1);
        }

    options.reportOnly = { "names", "similar", "flat" };
    const auto lenient = LibraryReport::run (renderer, progressions, options);
    EXPECT_EQ (lenient.faults, juce::StringArray ("the same parts in every render: 002 offbeat bass, offbeat bass"));
    auto notices = expected;
    notices.remove (1);
    EXPECT_EQ (lenient.notices, notices);
    EXPECT_TRUE (LibraryReport::formatTable (lenient).contains ("3 notices, 4 flat-velocity patches (80.0%)"));
}

TEST (LibraryReportRules, JaccardSimilarityAndNumberPrefixes)
{
    using Set = std::vector<juce::int64>;
    EXPECT_DOUBLE_EQ (LibraryReport::jaccard (Set{}, Set{}), 0.0);
    EXPECT_DOUBLE_EQ (LibraryReport::jaccard (Set{ 1, 2, 3 }, Set{ 1, 2, 3 }), 1.0);
    EXPECT_DOUBLE_EQ (LibraryReport::jaccard (Set{ 1, 2, 3, 4 }, Set{ 3, 4, 5, 6 }), 2.0 / 6.0);
    EXPECT_DOUBLE_EQ (LibraryReport::jaccard (Set{ 1 }, Set{ 2 }), 0.0);

    for (const auto* name : { "002 offbeat bass", "12 bar blues", "1 bass", "808 sub" })
        EXPECT_TRUE (LibraryReport::hasNumberPrefix (name)) << name;
    for (const auto* name : { "offbeat bass", "2-step bass", "bass 002", "7th chords", "42" })
        EXPECT_FALSE (LibraryReport::hasNumberPrefix (name)) << name;
}

// The rules of one render, on statistics.
TEST (LibraryReportFaults, EachRuleOnStatistics)
{
    LibraryReport::Options options;
    options.reportOnly.clear();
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
        { "layers",
          [] (PartStatistics& s) { s.strayNoteOffs = 1, s.layerCollisions = 2, s.firstLayerFault = 96; },
          false,
          { "1 stray note-off(s) and 2 note(s) on a sounding note, first at tick 96" } },
        { "a leap of a minor sixth", [] (PartStatistics& s) { s.maxChangeLeap = 8; }, true, {} },
        { "a leap of a major sixth",
          [] (PartStatistics& s) { s.maxChangeLeap = 9, s.firstLargestLeap = 768; },
          true,
          { "a leap of 9 semitones at the chord change at tick 768 (at most 8, melody)" } },
    };
    for (const auto& c : cases)
    {
        auto stats = good;
        c.change (stats);
        EXPECT_EQ (LibraryReport::faultsOf (stats, c.chordFollowing, options, "melody"), c.faults) << c.what;

        // Report-only: the same findings of the new rules as notices; the leaps of a part that is
        // not voice-led are not judged.
        auto lenient = options;
        lenient.reportOnly = LibraryReport::ruleNames();
        juce::StringArray notices;
        const auto faults = LibraryReport::faultsOf (stats, c.chordFollowing, lenient, "melody", &notices);
        EXPECT_EQ (faults.size() + notices.size(), c.faults.size()) << c.what;
        EXPECT_TRUE (LibraryReport::faultsOf (stats, c.chordFollowing, options, {}).size() <= c.faults.size());
    }
    auto leap = good;
    leap.maxChangeLeap = 12;
    EXPECT_TRUE (LibraryReport::faultsOf (leap, false, options, {}).isEmpty());
}

// The voice-led families and their limits: arpeggios (a wide one may leap an octave), keys and
// pads a fifth, melodies a minor sixth; bass lines (a "melodic bass" too), drones and chords are not judged.
TEST (LibraryReportRules, HoldsEachVoiceLedFamilyToItsLeapLimit)
{
    struct Case
    {
        juce::StringArray tags;
        juce::String sound, family;
    };
    const std::vector<Case> cases{
        { { "arpeggio" }, "arpeggio", "arpeggio" },
        { { "bass", "arpeggio" }, "bass", "arpeggio" },
        { { "keys" }, "piano", "keys" },
        { { "melody" }, "pluck", "melody" },
        { { "melody" }, "pad", "melody" },
        { { "strings" }, "pad", "pad" },
        { { "melody", "bass" }, "bass", "" },
        { { "keys" }, "drone", "" },
        { { "chords" }, "chords", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LibraryReport::leapFamily (c.tags, c.sound), c.family) << c.tags.joinIntoString (",") << " " << c.sound;

    LibraryReport::Options options;
    options.reportOnly.clear();
    PartStatistics narrow;
    narrow.notes = 64, narrow.inScaleOrChord = 1.0, narrow.lowest = 48, narrow.highest = 67;
    narrow.maxChangeLeap = 12, narrow.firstLargestLeap = 384, narrow.largestLeapFrom = 72, narrow.largestLeapTo = 60;
    auto wide = narrow;
    wide.highest = 72;
    EXPECT_EQ (LibraryReport::leapLimit ("arpeggio", narrow, options), 7);
    EXPECT_EQ (LibraryReport::leapLimit ("arpeggio", wide, options), 12);
    EXPECT_EQ (LibraryReport::leapLimit ("melody", wide, options), 8);
    EXPECT_EQ (LibraryReport::leapLimit ("keys", wide, options), 7);
    EXPECT_EQ (LibraryReport::leapLimit ("", wide, options), -1);
    EXPECT_TRUE (LibraryReport::faultsOf (wide, true, options, "arpeggio").isEmpty());
    wide.maxChangeLeap = 13, wide.largestLeapTo = 59;
    EXPECT_EQ (
        LibraryReport::faultsOf (wide, true, options, "arpeggio"),
        juce::StringArray ("a leap of 13 semitones (C5 to B3) at the chord change at tick 384 (at most 12, wide arpeggio)"));
    EXPECT_EQ (LibraryReport::faultsOf (narrow, true, options, "arpeggio"),
               juce::StringArray ("a leap of 12 semitones (C5 to C4) at the chord change at tick 384 (at most 7, arpeggio)"));
    EXPECT_TRUE (LibraryReport::faultsOf (wide, true, options, {}).isEmpty());
}
