/*
 * Tests LibraryReport, which renders a library's patches over factory chord progressions through
 * LibraryRender and judges every render and the library as a whole. Each finding becomes a fault,
 * or a notice when its rule is listed in Options::reportOnly. The fixture builds DEFINE lines from
 * page descriptions with PageDescription::encode, builds one-page patches that point at them, and
 * loads progressions from the source tree. End-to-end tests need loadLibrary before
 * LibraryReport::run. Other tests call a single rule function on hand-set PartStatistics or
 * PatchSummary values. They set each value just inside a limit, then just outside it.
 */
#include "LibraryReport.h"
#include "PageDescription.h"

#include "core/PluginModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
class LibraryReportTest : public ::testing::Test
{
protected:
    // Encodes the description into one container string and returns a DEFINE line named {name}. An
    // encode failure is recorded as a test failure, not thrown.
    juce::String define (const juce::String& name, const juce::String& description)
    {
        juce::String container;
        EXPECT_TRUE (PageDescription::encode (model, description, container).wasOk());
        return "DEFINE {" + name + "}: " + container + "\n";
    }

    static juce::String patch (const juce::String& name, const juce::String& page)
    {
        // Builds a minimal patch whose only page uses the DEFINE of that name. A page name with no
        // matching define() would leave the reference unresolved.
        return "Name: " + name + "\nPage 1:\nPreset data: {" + page + "}\n---\n";
    }

    /** The factory progression the small libraries render over. */
    static std::vector<ProgressionFile> popProgression()
    {
        std::vector<ProgressionFile> progressions;
        // Loads only the named progression from the factory folder; callers assert that exactly
        // one came back before indexing it.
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
    // There are five patches over four pages. "copied bass" shares its page with "offbeat bass",
    // so they duplicate each other. "silent" plays only rests. "passing" starts on scale degree 1,
    // so it misses chord tones at chord changes. "passing-high" is that pattern an octave up under
    // a melody name, which makes it a near-duplicate of "passing bass".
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
    // Two speeds over one progression give two renders per patch: 5 patches × 2 = 10 rows, and 10
    // CSV lines plus one.
    options.speeds = { 0.5, 1.0 };
    // Every rule that can report only is made to. The faults that remain come from the other
    // rules, such as empty parts and duplicates, while near-duplicates drop to a notice.
    options.reportOnly = LibraryReport::ruleNames();
    const auto report = LibraryReport::run (renderer, progressions, options);

    std::map<juce::String, juce::StringArray> faults;
    for (const auto& row : report.rows)
    {
        // Determinism is not switched off here, so each row records whether rendering twice gave
        // the same result.
        EXPECT_TRUE (row.deterministic) << row.patch;
        faults[row.patch].addArray (row.faults);
    }
    ASSERT_EQ (report.rows.size(), 10u);
    EXPECT_TRUE (faults["offbeat bass"].isEmpty()) << faults["offbeat bass"].joinIntoString ("; ");
    EXPECT_TRUE (faults["passing melody"].isEmpty()) << faults["passing melody"].joinIntoString ("; ");
    // One empty-part fault per speed.
    EXPECT_EQ (faults["silent bass"], juce::StringArray ({ "an empty part", "an empty part" }));
    ASSERT_EQ (faults["passing bass"].size(), 2);
    EXPECT_TRUE (faults["passing bass"][0].startsWith ("no chord tone at 4 chord change(s)")) << faults["passing bass"][0];

    EXPECT_TRUE (report.faults.contains ("the same parts in every render: copied bass, offbeat bass"))
        << report.faults.joinIntoString ("\n");
    // Five is the two empty-part faults, the two passing-bass faults and the duplicate line
    // checked above.
    EXPECT_EQ (report.faults.size(), 5);
    for (const auto& summary : report.patches)
        if (summary.name == "offbeat bass")
        {
            EXPECT_EQ (summary.duplicates, juce::StringArray ("copied bass"));
            EXPECT_TRUE (summary.chordFollowing);
            // Two renders, one per speed. A minimum share of 1.0 means every note of every render
            // lay in the scale or the chord.
            EXPECT_EQ (summary.renders, 2);
            EXPECT_DOUBLE_EQ (summary.minInScaleOrChord, 1.0);
        }

    // The table has a line per patch and per tag; the CSV a line per render.
    const auto table = LibraryReport::formatTable (report);
    for (const auto* name : { "offbeat bass", "copied bass", "silent bass", "passing bass", "passing melody" })
        EXPECT_TRUE (table.contains ("\n" + juce::String (name))) << name;
    // The summary reads 5 patches × 1 progression × 2 speeds = 10 renders.
    EXPECT_TRUE (table.contains ("5 patches, 1 progressions, speeds 0.5, 1: 10 renders, 5 faults"));
    // Similarity 1.00 here comes from the same onsets and pitch classes an octave apart. It is a
    // notice because "similar" is among the report-only rules.
    EXPECT_TRUE (report.notices.contains ("near-duplicates (similarity 1.00 over 4 bars Minor pop 01 at speed 0.5): passing "
                                          "bass, passing melody"))
        << report.notices.joinIntoString ("\n");
    // trimEnd drops the final newline, so fromLines counts no empty last line: 11 is one more line
    // than the 10 renders.
    EXPECT_EQ (juce::StringArray::fromLines (LibraryReport::formatCsv (report).trimEnd()).size(), 11);
}

// A sub bass (the word in its name or tags) plays in E1 ... D#2 only: the transformer's sub-register
// action puts it there, a bass left where the chord's bass is fails. Any other part plays in E1 ... C8.
TEST_F (LibraryReportTest, SubBassesSitInTheSubRegisterAndEveryPartInThePlayingRange)
{
    // "held sub bass" and "held bass" share a page without the sub-register transform, so only the
    // name that says sub fails. "sub bass" moves its bass with bass-into-sub. "octave sub bass"
    // also plays input note 1, which the expectations show leaving the sub range. "deep bass"
    // drops two octaves below the playing range.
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
    // One speed and no determinism check give one render per patch, so each failing patch has
    // exactly one fault.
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
        // The ranges are MIDI notes: E1 is 28, D#2 is 39 and C8 is 108.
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
    // Two patches share the name "offbeat bass", so the loader gives the second the number prefix.
    // Only "accented" varies its velocity (120 and 60), so the other four patches are flat: 4 of 5
    // is 80.0%, over the 25.0% limit.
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
    // The chord-change leap and clash limits are opened as far as they go, so the per-render rules
    // add no faults and the expected list holds only the library rules.
    options.maxChangeLeap = 127;
    options.maxClashShare = 1.0;
    // With nothing report-only, every finding is a fault and the notices stay empty.
    options.reportOnly.clear();

    const juce::StringArray expected{ "002 offbeat bass: a number in front of the name",
                                      "the same parts in every render: 002 offbeat bass, offbeat bass",
                                      "near-duplicates (similarity 1.00 over 4 bars Minor pop 01 at speed 1): passing high "
                                      "melody, passing melody",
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
            // A one-bar phrase is the shortest found for this patch.
            EXPECT_EQ (summary.minPhraseBars, 1);
        }

    // Names, similarity and flat velocities become notices; the duplicate parts stay a fault.
    options.reportOnly = { "names", "similar", "flat" };
    const auto lenient = LibraryReport::run (renderer, progressions, options);
    EXPECT_EQ (lenient.faults, juce::StringArray ("the same parts in every render: 002 offbeat bass, offbeat bass"));
    // Removing index 1, the duplicate line, from the strict list leaves the notices in the same
    // order.
    auto notices = expected;
    notices.remove (1);
    EXPECT_EQ (lenient.notices, notices);
    EXPECT_TRUE (LibraryReport::formatTable (lenient).contains ("3 notices, 4 flat-velocity patches (80.0%)"));
}

TEST (LibraryReportRules, JaccardSimilarityAndNumberPrefixes)
{
    using Set = std::vector<juce::int64>;
    // Two empty sets give 0.0, not 0/0. In the third case the intersection {3,4} has 2 elements
    // and the union 6, giving 2/6.
    EXPECT_DOUBLE_EQ (LibraryReport::jaccard (Set{}, Set{}), 0.0);
    EXPECT_DOUBLE_EQ (LibraryReport::jaccard (Set{ 1, 2, 3 }, Set{ 1, 2, 3 }), 1.0);
    EXPECT_DOUBLE_EQ (LibraryReport::jaccard (Set{ 1, 2, 3, 4 }, Set{ 3, 4, 5, 6 }), 2.0 / 6.0);
    EXPECT_DOUBLE_EQ (LibraryReport::jaccard (Set{ 1 }, Set{ 2 }), 0.0);

    // True only where leading digits stand alone as the first word. "2-step", "7th" and "42" glue
    // digits to other characters or have nothing after them, and "bass 002" puts them last.
    for (const auto* name : { "002 offbeat bass", "12 bar blues", "1 bass", "808 sub" })
        EXPECT_TRUE (LibraryReport::hasNumberPrefix (name)) << name;
    for (const auto* name : { "offbeat bass", "2-step bass", "bass 002", "7th chords", "42" })
        EXPECT_FALSE (LibraryReport::hasNumberPrefix (name)) << name;
}

// The rules of one render, on statistics.
TEST (LibraryReportFaults, EachRuleOnStatistics)
{
    LibraryReport::Options options;
    // Clearing reportOnly makes every finding a fault.
    options.reportOnly.clear();
    PartStatistics good;
    good.notes = 10;
    // 95% in the scale or chord passes; the 90% case below fails.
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
        // Each case starts from a fresh copy of the passing statistics.
        auto stats = good;
        c.change (stats);
        EXPECT_EQ (LibraryReport::faultsOf (stats, c.chordFollowing, options, "melody"), c.faults) << c.what;

        // Report-only: the same findings of the new rules as notices; the leaps of a part that is
        // not voice-led are not judged.
        auto lenient = options;
        lenient.reportOnly = LibraryReport::ruleNames();
        juce::StringArray notices;
        const auto faults = LibraryReport::faultsOf (stats, c.chordFollowing, lenient, "melody", &notices);
        // Each finding lands in exactly one of the two lists, so together they hold as many as the
        // strict run.
        EXPECT_EQ (faults.size() + notices.size(), c.faults.size()) << c.what;
        // With no leap family the leap rule is not judged, so an empty family finds at most as
        // many faults.
        EXPECT_TRUE (LibraryReport::faultsOf (stats, c.chordFollowing, options, {}).size() <= c.faults.size());
    }
    auto leap = good;
    leap.maxChangeLeap = 12;
    // A 12-semitone leap passes when the part does not follow chords and has no family.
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
    // A "bass" tag with "arpeggio" still counts as an arpeggio, but "melody" with "bass" is not
    // judged. A drone, as sound or tag, and chords are not judged either. A pad sound under a
    // melody tag is a melody, and a strings tag over a pad sound is a pad.
    const std::vector<Case> cases{
        { { "arpeggio" }, "arpeggio", "arpeggio" },
        { { "bass", "arpeggio" }, "bass", "arpeggio" },
        { { "keys" }, "piano", "keys" },
        { { "melody" }, "pluck", "melody" },
        { { "melody" }, "pad", "melody" },
        { { "strings" }, "pad", "pad" },
        { { "melody", "bass" }, "bass", "" },
        { { "keys" }, "drone", "" },
        { { "keys", "drone" }, "wkq_supersaw_2", "" },
        { { "chords" }, "chords", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LibraryReport::leapFamily (c.tags, c.sound), c.family) << c.tags.joinIntoString (",") << " " << c.sound;

    LibraryReport::Options options;
    options.reportOnly.clear();
    PartStatistics narrow;
    // Notes 48 to 67 span 19 semitones, and the wide copy's 48 to 72 spans 24. Only the arpeggio
    // limit changes with the span, from 7 to 12.
    narrow.notes = 64, narrow.inScaleOrChord = 1.0, narrow.lowest = 48, narrow.highest = 67;
    // The largest leap runs from 72 (C5) down to 60 (C4), 12 semitones.
    narrow.maxChangeLeap = 12, narrow.firstLargestLeap = 384, narrow.largestLeapFrom = 72, narrow.largestLeapTo = 60;
    auto wide = narrow;
    wide.highest = 72;
    EXPECT_EQ (LibraryReport::leapLimit ("arpeggio", narrow, options), 7);
    EXPECT_EQ (LibraryReport::leapLimit ("arpeggio", wide, options), 12);
    EXPECT_EQ (LibraryReport::leapLimit ("melody", wide, options), 8);
    EXPECT_EQ (LibraryReport::leapLimit ("keys", wide, options), 7);
    EXPECT_EQ (LibraryReport::leapLimit ("", wide, options), -1);
    // A leap of 12 equals the wide arpeggio's limit, so it passes.
    EXPECT_TRUE (LibraryReport::faultsOf (wide, true, options, "arpeggio").isEmpty());
    // A leap of 13 from 72 to 59 (B3) is one over the limit.
    wide.maxChangeLeap = 13, wide.largestLeapTo = 59;
    EXPECT_EQ (
        LibraryReport::faultsOf (wide, true, options, "arpeggio"),
        juce::StringArray ("a leap of 13 semitones (C5 to B3) at the chord change at tick 384 (at most 12, wide arpeggio)"));
    EXPECT_EQ (LibraryReport::faultsOf (narrow, true, options, "arpeggio"),
               juce::StringArray ("a leap of 12 semitones (C5 to C4) at the chord change at tick 384 (at most 7, arpeggio)"));
    // With an empty family the same leap is not judged.
    EXPECT_TRUE (LibraryReport::faultsOf (wide, true, options, {}).isEmpty());
}

// The rules of what a part does over a whole library run, each failing on a bad part: a line that
// runs against its name, a melody rubbing against the chords, a leap inside a figure, names whose
// words the part does not keep, and two patches that play the same in one render (here over the
// one-chord progression, where leading the voices from chord to chord changes nothing).
TEST_F (LibraryReportTest, EachRuleOfThePartsShapeFailsABadPart)
{
    // "falling" runs down under the name "up arpeggio". "rising" matches its name. "led" is
    // "rising" with nearest-inversion, which changes nothing over one chord, so they become
    // near-duplicates there. "rubbing" walks the scale against the chords, and "leaping" jumps
    // inside its figure. "flat" plays one held note at one velocity under names that promise ghost
    // notes, offbeats, holding and accents.
    const auto library =
        define ("falling", "trigger: chords\ntransform: closed-root\npattern\n    mode: input\n    steps: 2|1|0|2|1|0|2|1\n")
        + define ("rising",
                  "trigger: chords\ntransform: closed-root\npattern\n    mode: input\n    steps: 0V(110)|1|2|3|0|1|2|3\n")
        + define ("led", "trigger: chords\ntransform: closed-root, nearest-inversion\npattern\n    mode: input\n    steps: "
                         "0V(110)|1|2|3|0|1|2|3\n")
        + define ("rubbing", "pattern\n    mode: scale\n    octave: 1\n    steps: 0|1|2|3|4|5|6|7\n")
        + define ("leaping", "transform: only-bass\npattern\n    mode: input\n    steps: 0|-|0B(2)|-\n")
        + define ("flat", "transform: only-bass\npattern\n    mode: input\n    steps: 0|#|-|-\n") + "---\n"
        + patch ("up arpeggio", "falling") + patch ("rising arpeggio", "rising") + patch ("led arpeggio", "led")
        + patch ("rubbing melody", "rubbing") + patch ("leaping bass", "leaping")
        + patch ("offbeat bass with ghost notes", "flat") + patch ("held accented melody", "flat");

    std::vector<ProgressionFile> progressions;
    // Two progressions at one speed give each patch two renders, and so two faults for a rule that
    // fails in every render.
    ASSERT_TRUE (loadProgressionFiles (sourceTree.getChildFile ("resources/factory/data/chord progressions"),
                                       { "2 bars Minor one chord 01", "4 bars Minor pop 01" }, progressions)
                     .wasOk());
    LibraryRender renderer (model);
    renderer.loadLibrary (library);
    LibraryReport::Options options;
    options.speeds = { 1.0 };
    options.checkDeterminism = false;
    // These four rules report only, so the faults below come from the direction, clash,
    // figure-leap and word rules and from near-duplicates.
    options.reportOnly = { "leaps", "layers", "flat", "spikes" };
    const auto report = LibraryReport::run (renderer, progressions, options);

    // Render faults begin "patch / progression / speed:" and patch-wide ones "patch:". Both
    // prefixes are matched, and everything up to the first ": " is dropped.
    auto faultsOf = [&report] (const juce::String& patch)
    {
        juce::StringArray found;
        for (const auto& fault : report.faults)
            if (fault.startsWith (patch + ":") || fault.startsWith (patch + " /"))
                found.add (fault.fromFirstOccurrenceOf (": ", false, false));
        return found;
    };
    const auto up = faultsOf ("up arpeggio");
    ASSERT_EQ (up.size(), 1) << up.joinIntoString ("\n");
    EXPECT_TRUE (up[0].startsWith ("runs up in 0.0% of the chords")) << up[0];
    // The rising arpeggio runs the way its name says, so it has no faults.
    EXPECT_TRUE (faultsOf ("rising arpeggio").isEmpty()) << faultsOf ("rising arpeggio").joinIntoString ("\n");

    const auto rubbing = faultsOf ("rubbing melody");
    ASSERT_EQ (rubbing.size(), 1) << rubbing.joinIntoString ("\n");
    EXPECT_TRUE (rubbing[0].contains ("of the notes a semitone from the chord")) << rubbing[0];

    for (const auto& fault : faultsOf ("leaping bass"))
        EXPECT_TRUE (fault.startsWith ("a leap of ") && fault.contains (" inside the figure ") && fault.endsWith ("(at most 19)"))
            << fault;
    // The figure leap fails in both renders, each time against the 19-semitone limit.
    EXPECT_EQ (faultsOf ("leaping bass").size(), 2); // in each render

    const auto ghost = faultsOf ("offbeat bass with ghost notes");
    EXPECT_EQ (ghost.size(), 4) << ghost.joinIntoString ("\n");
    EXPECT_TRUE (ghost[0].startsWith ("ghost notes at ") && ghost[0].endsWith ("(at most 60.0% of the accent)")) << ghost[0];
    EXPECT_TRUE (ghost.contains ("offbeat on 0.0% of the onsets louder than ghost notes (at least 50.0%)"))
        << ghost.joinIntoString ("\n");
    const auto held = faultsOf ("held accented melody");
    EXPECT_EQ (held.size(), 4) << held.joinIntoString ("\n");
    // The held part's 24-tick note is far under the 96-tick minimum for "held".
    EXPECT_TRUE (held.contains ("a held part with a note of 24 ticks (at least 96)")) << held.joinIntoString ("\n");
    EXPECT_TRUE (held.contains ("accents 0 velocity steps above the middle velocity (at least 20)"))
        << held.joinIntoString ("\n");

    // Similarity is not report-only here, so the one-chord near-duplicate is a fault.
    EXPECT_TRUE (report.faults.contains ("near-duplicates (similarity 1.00 over 2 bars Minor one chord 01 at speed 1): led "
                                         "arpeggio, rising arpeggio"))
        << report.faults.joinIntoString ("\n");
    for (const auto& summary : report.patches)
    {
        if (summary.name == "led arpeggio")
        {
            EXPECT_EQ (summary.similarIn, "2 bars Minor one chord 01 at speed 1");
        }
    }
}

// What the words of a name promise, and the rules of a patch's renders taken together, on statistics.
TEST (LibraryReportRules, NamesPromiseWhatTheirWordsSay)
{
    struct WordsCase
    {
        const char* name;
        int direction;
        bool ghost, offbeat, held, accented, wide;
    };
    // Direction is +1 for up and -1 for down; "up-down" and "rising and falling" cancel to 0.
    // "upbeat" sets neither up nor offbeat, and "long" counts as held.
    const WordsCase words[] = {
        { "up arpeggio", 1, false, false, false, false, false },
        { "cascading down arpeggio", -1, false, false, false, false, false },
        { "up-down arpeggio", 0, false, false, false, false, false },
        { "rising and falling inversion chords", 0, false, false, false, false, false },
        { "long sub bass with a pickup", 0, false, false, true, false, false },
        { "offbeat chords with ghost notes", 0, true, true, false, false, false },
        { "acid bass with octave accents", 0, false, false, false, true, true },
        { "spread arpeggio", 0, false, false, false, false, true },
        { "upbeat pads", 0, false, false, false, false, false },
    };
    for (const auto& c : words)
    {
        const auto w = LibraryReport::wordsOf (c.name);
        EXPECT_EQ (w.direction, c.direction) << c.name;
        EXPECT_EQ (w.ghostNotes, c.ghost) << c.name;
        EXPECT_EQ (w.offbeat, c.offbeat) << c.name;
        EXPECT_EQ (w.held, c.held) << c.name;
        EXPECT_EQ (w.accented, c.accented) << c.name;
        EXPECT_EQ (w.wideSpan, c.wide) << c.name;
    }

    LibraryReport::Options options;
    options.reportOnly.clear();
    LibraryReport::PatchSummary summary;
    summary.words = LibraryReport::wordsOf ("falling melody");
    // 38 of 40 segments is 95.0%, exactly the minimum, and 6 of 200 clashes is 3.0%, exactly the
    // maximum, so both pass. 37 and 7 give 92.5% and 3.5%, and both fail.
    summary.lineSegments = 40, summary.segmentsThatWay = 38;
    summary.clashesJudged = true, summary.notes = 200, summary.semitoneClashes = 6;
    EXPECT_TRUE (LibraryReport::patchFaultsOf (summary, options).isEmpty());
    summary.segmentsThatWay = 37, summary.semitoneClashes = 7;
    EXPECT_EQ (LibraryReport::patchFaultsOf (summary, options),
               juce::StringArray ({ "runs down in 92.5% of the chords (37 of 40; at least 95.0%)",
                                    "3.5% of the notes a semitone from the chord (7 of 200; at most 3.0%)" }));
    juce::StringArray notices;
    // The same two findings become notices, and the fault list stays empty.
    options.reportOnly = { "direction", "clashes" };
    EXPECT_TRUE (LibraryReport::patchFaultsOf (summary, options, &notices).isEmpty());
    EXPECT_EQ (notices.size(), 2);

    options.reportOnly.clear();
    PartStatistics stats;
    // The leap from 36 (C2) to 60 (C4) is 24 semitones, over 19. "octave bass" lifts the limit,
    // and 19 itself passes.
    stats.notes = 16, stats.maxFigureLeap = 24, stats.firstFigureLeap = 96, stats.figureLeapFrom = 36, stats.figureLeapTo = 60;
    EXPECT_EQ (LibraryReport::figureFaultsOf (stats, LibraryReport::wordsOf ("bass"), options),
               juce::StringArray ("a leap of 24 semitones (C2 to C4) inside the figure at tick 96 (at most 19)"));
    EXPECT_TRUE (LibraryReport::figureFaultsOf (stats, LibraryReport::wordsOf ("octave bass"), options).isEmpty());
    stats.maxFigureLeap = 19;
    EXPECT_TRUE (LibraryReport::figureFaultsOf (stats, LibraryReport::wordsOf ("bass"), options).isEmpty());

    // Just inside each promise, then just outside it.
    stats.lowestVelocity = 60, stats.highestVelocity = 100, stats.medianVelocity = 80;
    stats.mainOnsets = 10, stats.offbeatOnsets = 5, stats.shortestFreeNote = 96;
    const auto all = LibraryReport::wordsOf ("offbeat held accented chords with ghost notes");
    EXPECT_TRUE (LibraryReport::wordFaultsOf (stats, all, options).isEmpty());
    stats.lowestVelocity = 61, stats.medianVelocity = 81, stats.offbeatOnsets = 4, stats.shortestFreeNote = 72;
    EXPECT_EQ (LibraryReport::wordFaultsOf (stats, all, options).size(), 4);
    // "chords" alone promises none of the four, so the same statistics pass.
    EXPECT_TRUE (LibraryReport::wordFaultsOf (stats, LibraryReport::wordsOf ("chords"), options).isEmpty());

    // A waltz starts every bar of 3/4 on its downbeat, a six-eight part accents both dotted beats of
    // every bar of 6/8; other metres, and renders not at speed 1 (no bars counted), ask nothing.
    EXPECT_TRUE (LibraryReport::wordsOf ("waltz bass").waltz);
    EXPECT_TRUE (LibraryReport::wordsOf ("six-eight chords").sixEight);
    // "six" and "eight" need to be the one word "six-eight"; "sixteenth" does not count either.
    EXPECT_FALSE (LibraryReport::wordsOf ("six chords of eighths").sixEight);
    EXPECT_FALSE (LibraryReport::wordsOf ("sixteenth bass").sixEight);
    struct MetreWordsCase
    {
        const char* name;
        int numerator, denominator, bars, downbeats, accented;
        const char* fault;
    };
    // A waltz is judged only in 3/4, a six-eight part only in 6/8. Zero bars (a render not at
    // speed 1) asks nothing, and "chords" promises no metre.
    const MetreWordsCase metreCases[] = {
        { "waltz bass", 3, 4, 8, 8, 0, nullptr },
        { "waltz bass", 3, 4, 8, 7, 0, "a waltz starting 7 of 8 bars of 3/4 on the downbeat" },
        { "waltz bass", 6, 8, 8, 7, 0, nullptr },
        { "six-eight chords", 6, 8, 8, 8, 8, nullptr },
        { "six-eight chords", 6, 8, 8, 8, 6, "a six-eight part accenting both dotted beats in 6 of 8 bars of 6/8" },
        { "six-eight chords", 3, 4, 8, 8, 0, nullptr },
        { "six-eight chords", 6, 8, 0, 0, 0, nullptr },
        { "chords", 6, 8, 8, 2, 0, nullptr },
    };
    PartStatistics metreStats;
    metreStats.notes = 24, metreStats.lowestVelocity = 60, metreStats.highestVelocity = 100, metreStats.medianVelocity = 70;
    for (const auto& c : metreCases)
    {
        metreStats.metreNumerator = c.numerator, metreStats.metreDenominator = c.denominator;
        metreStats.metreBars = c.bars, metreStats.downbeatBars = c.downbeats, metreStats.accentedBeatBars = c.accented;
        const auto faults = LibraryReport::wordFaultsOf (metreStats, LibraryReport::wordsOf (c.name), options);
        EXPECT_EQ (faults, c.fault != nullptr ? juce::StringArray (c.fault) : juce::StringArray())
            << c.name << " " << c.numerator;
    }
}

// Spikes, the register of melodies, the step velocities a melody loses at the top velocity, and
// the words stepwise, gallop and half-time: each just inside its limit, then just outside.
TEST (LibraryReportRules, SpikesRegisterTopVelocitiesAndMoreWords)
{
    // Only the word "stepwise" counts, not "step". "gallop" matches "galloping" too, and
    // "half-time" matches with a hyphen or a space but not as separate words elsewhere.
    EXPECT_TRUE (LibraryReport::wordsOf ("stepwise melody").stepwise);
    EXPECT_FALSE (LibraryReport::wordsOf ("short step melody").stepwise);
    EXPECT_TRUE (LibraryReport::wordsOf ("gallop bass").gallop);
    EXPECT_TRUE (LibraryReport::wordsOf ("galloping ostinato strings").gallop);
    EXPECT_TRUE (LibraryReport::wordsOf ("half-time pluck melody").halfTime);
    EXPECT_TRUE (LibraryReport::wordsOf ("half time bass").halfTime);
    EXPECT_FALSE (LibraryReport::wordsOf ("half-bar chords in time").halfTime);

    LibraryReport::Options options;
    options.reportOnly.clear();
    PartStatistics stats;
    // 95 is B6, the highest a melody may reach; 96, C7, fails only when the part is a melody.
    stats.notes = 32, stats.highest = 95;
    EXPECT_TRUE (LibraryReport::spikeFaultsOf (stats, options).isEmpty());
    EXPECT_TRUE (LibraryReport::registerFaultsOf (stats, true, options).isEmpty());
    // The spike goes 72 (C5), 88 (E6), 72 (C5): a 16-semitone leap, more than an octave, and
    // straight back.
    stats.spikes = 2, stats.firstSpike = 120, stats.spikeBefore = 72, stats.spikeNote = 88, stats.spikeAfter = 72;
    stats.highest = 96;
    EXPECT_EQ (LibraryReport::spikeFaultsOf (stats, options),
               juce::StringArray ("2 spike(s), a single short note leaping more than an octave and straight back, first at "
                                  "tick 120 (C5 E6 C5)"));
    EXPECT_EQ (LibraryReport::registerFaultsOf (stats, true, options), juce::StringArray ("a melody reaching C7 (at most B6)"));
    EXPECT_TRUE (LibraryReport::registerFaultsOf (stats, false, options).isEmpty());
    juce::StringArray notices;
    auto lenient = options;
    lenient.reportOnly = { "spikes", "register" };
    EXPECT_TRUE (LibraryReport::spikeFaultsOf (stats, lenient, &notices).isEmpty());
    EXPECT_TRUE (LibraryReport::registerFaultsOf (stats, true, lenient, &notices).isEmpty());
    EXPECT_EQ (notices.size(), 2);

    struct SummaryCase
    {
        const char* name;
        std::function<void (LibraryReport::PatchSummary&)> set;
        const char* fault;
    };
    // Stepwise needs 70%: 70 of 100 passes, 69 fails. Gallop needs 33.3%: 10 of 30 passes, 9
    // fails. Half-time averages 480/4 = 120 on strong beats against 220/2 = 110, 10 softer; 222/2
    // = 111 is only 9 softer. With no strong-beat onsets nothing is judged. A melody fails at 51
    // of 100 notes at velocity 127, while a bass is not held to it.
    const SummaryCase cases[] = {
        { "stepwise melody", [] (LibraryReport::PatchSummary& p) { p.lineMoves = 100, p.stepMoves = 70; }, nullptr },
        { "stepwise melody", [] (LibraryReport::PatchSummary& p) { p.lineMoves = 100, p.stepMoves = 69; },
          "moves by step in 69.0% of its moves inside the chords (69 of 100; at least 70.0%)" },
        { "gallop bass", [] (LibraryReport::PatchSummary& p) { p.onsetRuns = 30, p.gallops = 10; }, nullptr },
        { "gallop bass", [] (LibraryReport::PatchSummary& p) { p.onsetRuns = 30, p.gallops = 9; },
          "gallops in 30.0% of its runs of four onsets (9 of 30; at least 33.3%)" },
        { "half-time keys",
          [] (LibraryReport::PatchSummary& p)
          { p.strongBeatOnsets = 4, p.strongBeatVelocities = 480, p.weakBeatOnsets = 2, p.weakBeatVelocities = 220; },
          nullptr },
        { "half-time keys",
          [] (LibraryReport::PatchSummary& p)
          { p.strongBeatOnsets = 4, p.strongBeatVelocities = 480, p.weakBeatOnsets = 2, p.weakBeatVelocities = 222; },
          "a half-time part playing beats 2 and 4 at 111.0 against 120.0 on beats 1 and 3 (at least 10 velocity steps "
          "softer)" },
        { "half-time chords", [] (LibraryReport::PatchSummary& p) { p.weakBeatOnsets = 2, p.weakBeatVelocities = 254; },
          nullptr },
        { "held melody", [] (LibraryReport::PatchSummary& p) { p.melody = true, p.notes = 100, p.topVelocityNotes = 50; },
          nullptr },
        { "held melody", [] (LibraryReport::PatchSummary& p) { p.melody = true, p.notes = 100, p.topVelocityNotes = 51; },
          "51.0% of the notes at the top velocity 127, where the step velocities are lost (at most 50.0%)" },
        { "sub bass", [] (LibraryReport::PatchSummary& p) { p.notes = 100, p.topVelocityNotes = 100; }, nullptr },
    };
    for (const auto& c : cases)
    {
        LibraryReport::PatchSummary summary;
        summary.name = c.name;
        summary.words = LibraryReport::wordsOf (c.name);
        c.set (summary);
        EXPECT_EQ (LibraryReport::patchFaultsOf (summary, options),
                   c.fault != nullptr ? juce::StringArray (c.fault) : juce::StringArray())
            << c.name;
    }
}

// Over a library run: more patches than allowed opening with the same bar (onsets and velocities,
// pitches aside) fail together, and a metre tag promises what the metre's word does: a part
// tagged 3/4 starts every bar of a waltz on its downbeat.
TEST_F (LibraryReportTest, SharedOpeningsAndMetreTagsFail)
{
    // "offbeat bass" is tagged 3/4 but starts no bar on its downbeat. "offbeat chords" shares its
    // onsets and velocities with different pitches, so the two share an opening bar. "quarter
    // bass" starts each bar on the downbeat and changes velocity, so it stays clear of both rules.
    const auto library =
        define ("offbeat", "transform: only-bass\npattern\n    mode: input\n    steps: -|-|0|#|-|-|0|#\n")
        + define ("offbeat-chords", "pattern\n    mode: chord\n    steps: -|-|0|#|-|-|0|#\n")
        + define ("quarters", "transform: only-bass\npattern\n    mode: input\n    steps: 0|#|-|-|0V(60)|#|-|-\n") + "---\n"
        + "Name: offbeat bass\nTags: 3/4\nPage 1:\nPreset data: {offbeat}\n---\n" + patch ("offbeat chords", "offbeat-chords")
        + "Name: quarter bass\nTags: 3/4\nPage 1:\nPreset data: {quarters}\n---\n";

    std::vector<ProgressionFile> progressions;
    ASSERT_TRUE (loadProgressionFiles (sourceTree.getChildFile ("resources/factory/data/chord progressions"),
                                       { "8 bars Minor waltz 01" }, progressions)
                     .wasOk());
    LibraryRender renderer (model);
    renderer.loadLibrary (library);
    LibraryReport::Options options;
    options.speeds = { 1.0 };
    options.checkDeterminism = false;
    // An opening shared by two patches is over the limit of one.
    options.maxSharedOpening = 1;
    // Flatness, similarity, leaps and layers report only, so the metre-tag fault and the shared
    // opening are the only faults.
    options.reportOnly = { "flat", "similar", "leaps", "layers" };
    const auto report = LibraryReport::run (renderer, progressions, options);

    ASSERT_EQ (report.faults.size(), 2) << report.faults.joinIntoString ("\n");
    EXPECT_EQ (report.faults[0], "offbeat bass / 8 bars Minor waltz 01 / speed 1: a waltz starting 0 of 8 bars of 3/4 on the "
                                 "downbeat");
    // The opening bar is written as onset tick and velocity pairs, as in "48:100 144:100".
    EXPECT_TRUE (report.faults[1].startsWith ("2 patches open with the same bar (48:100 144:100 ")) << report.faults[1];
    EXPECT_TRUE (report.faults[1].endsWith (") over 8 bars Minor waltz 01 at speed 1 (at most 1): offbeat bass, offbeat chords"))
        << report.faults[1];
    EXPECT_EQ (report.sharedOpening, juce::StringArray ({ "offbeat bass", "offbeat chords" }));
}

// Notes against inverted chords are judged against the same part's notes over chords in root
// position, once enough of them start over inversions; a drone, by the time it rubs against chords
// from outside the key. Just inside each limit, then just outside it.
TEST (LibraryReportRules, InversionsAndDronesOverAllRenders)
{
    LibraryReport::Options options;
    options.reportOnly.clear();
    LibraryReport::PatchSummary bass;
    // Over inverted chords 7 of 200 is 3.5%, against 10 of 1000 (1.0%) in root position: 2.5
    // points more, within 3.0. 9 clashes give 4.5%, 3.5 more, and fail.
    bass.invertedNotes = 200, bass.invertedClashes = 7, bass.rootPositionNotes = 1000, bass.rootPositionClashes = 10;
    EXPECT_TRUE (LibraryReport::patchFaultsOf (bass, options).isEmpty());
    bass.invertedClashes = 9;
    EXPECT_EQ (LibraryReport::patchFaultsOf (bass, options),
               juce::StringArray ("4.5% of the notes over inverted chords rub against the chord (9 of 200), 1.0% over chords "
                                  "in root position (at most 3.0% more)"));
    // With only 47 notes over inversions, even all clashing is not judged.
    bass.invertedNotes = 47, bass.invertedClashes = 47;
    EXPECT_TRUE (LibraryReport::patchFaultsOf (bass, options).isEmpty());

    LibraryReport::PatchSummary drone;
    // 20 of 1000 ticks is 2.0%, the limit; 500 gives 50.0% and fails. A part that is not a drone
    // is not judged.
    drone.drone = true, drone.outsideKeyTicks = 1000, drone.outsideKeyClashTicks = 20;
    EXPECT_TRUE (LibraryReport::patchFaultsOf (drone, options).isEmpty());
    drone.outsideKeyClashTicks = 500;
    EXPECT_EQ (LibraryReport::patchFaultsOf (drone, options),
               juce::StringArray ("rubs against chords from outside the key for 50.0% of the time it sounds over them (500 of "
                                  "1000 ticks; at most 2.0%)"));
    drone.drone = false;
    EXPECT_TRUE (LibraryReport::patchFaultsOf (drone, options).isEmpty());

    // A drone's notes over inverted chords are judged as any part's.
    drone.drone = true, drone.outsideKeyClashTicks = 20;
    drone.invertedNotes = 200, drone.invertedClashes = 9, drone.rootPositionNotes = 1000, drone.rootPositionClashes = 10;
    // The drone's outside-key time is back within its limit, so its one fault is the inversion
    // one.
    EXPECT_EQ (LibraryReport::patchFaultsOf (drone, options).size(), 1);

    drone.outsideKeyClashTicks = 500;
    bass.invertedNotes = 200;
    options.reportOnly = { "inversions", "drones" };
    juce::StringArray notices;
    EXPECT_TRUE (LibraryReport::patchFaultsOf (bass, options, &notices).isEmpty());
    EXPECT_TRUE (LibraryReport::patchFaultsOf (drone, options, &notices).isEmpty());
    // The bass gives one notice and the drone two, its outside-key and inversion findings.
    EXPECT_EQ (notices.size(), 3);
}

// A drone, speed by speed: it sounds during chords from outside the key at least 90% as much as during
// chords in the key (each as a share of the chords' time), and lies a semitone from the chord's bass
// for at most 1% of its time. Just inside each limit, then just outside it; other parts are not judged.
TEST (LibraryReportRules, DronesSoundUnderChordsFromOutsideTheKeyAndOffTheBassSpeedBySpeed)
{
    // Over chords from outside the key the drone sounds 460 of 1000 ticks (46%), against 500 of
    // 1000 (50%) in the key: 92% as much. It lies beside the bass for 20 of 2000 ticks, 1.0%.
    // "resting" drops to 440, 88% as much, and "besideBass" rises to 22, 1.1%; both fail.
    const ChordTime inside{ 1000, 460, 1000, 500, 2000, 20 };
    ChordTime resting = inside, besideBass = inside, noOutsideChord = inside;
    resting.outsideKeySounding = 440;
    besideBass.besideBass = 22;
    // With no chord from outside the key, the sounding share is not judged.
    noOutsideChord.outsideKeyChords = noOutsideChord.outsideKeySounding = 0;
    struct Case
    {
        const char* what;
        bool drone;
        std::map<double, ChordTime> bySpeed;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "inside both limits", true, { { 0.5, inside }, { 1.0, inside }, { 2.0, inside } }, {} },
        { "no chord from outside the key", true, { { 1.0, noOutsideChord } }, {} },
        { "resting at one speed",
          true,
          { { 0.5, inside }, { 2.0, resting } },
          { "at speed 2 sounds during 44.0% of the time of chords from outside the key against 50.0% of chords in the key (at "
            "least 90.0% as much)" } },
        { "beside the bass at one speed",
          true,
          { { 0.5, besideBass }, { 1.0, inside } },
          { "at speed 0.5 lies a semitone from the chord's bass for 1.1% of its time (22 of 2000 ticks; at most 1.0%)" } },
        { "not a drone", false, { { 1.0, resting }, { 2.0, besideBass } }, {} },
    };
    LibraryReport::Options options;
    options.reportOnly.clear();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LibraryReport::PatchSummary summary;
        summary.drone = c.drone;
        summary.chordTimeBySpeed = c.bySpeed;
        EXPECT_EQ (LibraryReport::patchFaultsOf (summary, options), c.expected);
        // Reporting drones only turns the same findings into notices. The reset keeps the next
        // case strict.
        options.reportOnly = { "drones" };
        juce::StringArray notices;
        EXPECT_TRUE (LibraryReport::patchFaultsOf (summary, options, &notices).isEmpty());
        EXPECT_EQ (notices, c.expected);
        options.reportOnly.clear();
    }
}

// A drone's voice leaps at most a fourth, octaves aside, in one render: a tritone fails, other parts
// are not judged, and the rule reports only when made so.
TEST (LibraryReportRules, DroneVoicesLeapAtMostAFourth)
{
    LibraryReport::Options options;
    options.reportOnly.clear();
    PartStatistics stats;
    // A leap from 31 (G1) to 36 (C2) is 5 semitones, a fourth, and passes. From 32 (G#1) to 38
    // (D2) is 6, a tritone, and fails.
    stats.maxVoiceLeap = 5, stats.voiceLeapTick = 768, stats.voiceLeapFrom = 31, stats.voiceLeapTo = 36;
    EXPECT_TRUE (LibraryReport::droneLeapFaultsOf (stats, true, options).isEmpty());
    stats.maxVoiceLeap = 6, stats.voiceLeapFrom = 32, stats.voiceLeapTo = 38;
    const juce::StringArray expected ("a voice leaps 6 semitones, octaves aside (G#1 to D2) at tick 768 (at most 5)");
    EXPECT_EQ (LibraryReport::droneLeapFaultsOf (stats, true, options), expected);
    EXPECT_TRUE (LibraryReport::droneLeapFaultsOf (stats, false, options).isEmpty());
    options.reportOnly = { "drones" };
    juce::StringArray notices;
    EXPECT_TRUE (LibraryReport::droneLeapFaultsOf (stats, true, options, &notices).isEmpty());
    EXPECT_EQ (notices, expected);
}

// A drone sounds no more notes than its figure at any tick of one render; other parts are not judged,
// and the rule reports only when made so.
TEST (LibraryReportRules, DroneNotesEndWithTheirFigure)
{
    LibraryReport::Options options;
    options.reportOnly.clear();
    PartStatistics stats;
    stats.longestNote = 48, stats.longestFigureNote = 48;
    // A note no longer than its figure's longest gives no overhang.
    EXPECT_TRUE (LibraryReport::droneOverhangFaultsOf (stats, true, options).isEmpty());
    // 528 ticks of overhang from tick 432 is over the zero allowed; the message names note 43, G2.
    stats.maxOverhang = 528, stats.overhangTick = 432, stats.overhangNote = 43, stats.overhangLength = 528;
    const juce::StringArray expected (
        "sounds more notes than its figure for 528 ticks from tick 432 (G2 sounding on, 528 ticks long; at most 0)");
    EXPECT_EQ (LibraryReport::droneOverhangFaultsOf (stats, true, options), expected);
    EXPECT_TRUE (LibraryReport::droneOverhangFaultsOf (stats, false, options).isEmpty());
    options.reportOnly = { "drones" };
    juce::StringArray notices;
    EXPECT_TRUE (LibraryReport::droneOverhangFaultsOf (stats, true, options, &notices).isEmpty());
    EXPECT_EQ (notices, expected);
}
