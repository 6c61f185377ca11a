/*
 * Checks patch script action lines against the pattern operations they stand for. The fixture
 * loads a small collection library, puts the same pattern text into two slots of a scratch page
 * and builds a PageScriptRun whose target is slot 0. Each action line runs through runActionPart
 * on that target while the matching PatternActions call runs on slot 1, and the two are compared
 * as stored XML and by random seed. Other tests cover the action table, lines that must change
 * nothing, page actions and slot data, random sources, run-length step counts and developer-mode
 * notes.
 */
#include "generation/PatchScriptActions.h"
#include "generation/PageScriptFixture.h"
#include "patterns/PatternActions.h"

#include <cstdlib>
#include <limits>

namespace
{
using PatchScriptActions::ArgumentForm;

// Seed the run gives its target and each direct PatternActions starts from, so random operations
// draw alike on both patterns.
constexpr int targetSeed = 4242;
const juce::String basePattern ("0|2|2|#|5V(50)|-|3|3|0|-|7B|-|#|1|4S(2)|-|2|0|-|6");

// Collections by name, some entries carrying a header in double brackets before their data;
// "empty" has no entries, and one entry is filed under an empty name.
const char* const library = R"(
String for collection: rhythm, [[ticksPerStep12]] 1|-|2|#
String for collection: rhythm, 3|3
String for collection: rhythm, 4|-|#
String for collection: pitches, 1|2|3
String for collection: pitches, 5|-|4
String for collection: curve, [[curveHeader]] 0.0, 1.0, 0.5
String for collection: curve12, [[ticksPerStep12]] 0.0, 1.0
String for collection: , MODE_FULL_CHORD [[x]] 1.0, 0.0
String for collection: empty,
)";
} // namespace

/** A run whose target is the first of two patterns holding the same text: an action line runs
    through the interpreter on the first, the operation it stands for is called on the second. */
class PatchScriptActionsTest : public PageScriptFixture
{
protected:
    // The library is loaded first so that actions naming a collection can find it.
    void SetUp() override
    {
        generator.loadPatchLibraryFromText (library);
        prepare (basePattern);
    }

    void prepare (const juce::String& text)
    {
        // The run goes first because it was built from references to the patch and the page.
        run.reset();
        page.reset();
        patch = std::make_unique<PatchModel> (pluginModel, generator);
        page = std::make_unique<PageModel> (pluginModel, PatchPageScript::scratchPageIndex);
        // Same text and same activation in both slots, so any later difference comes from how the
        // action was applied.
        for (int slot : { 0, 1 })
        {
            page->getPattern (slot)->setFromText (text);
            page->getPattern (slot)->setActive (1, true);
        }
        run = std::make_unique<PageScriptRun> (*patch, *page, 0);
        // A fixed seed makes collection picks repeatable, so nextPick can predict them.
        run->random.setSeed (99);
        run->derivedSeed = targetSeed;
        // Every comparison relies on scripted() being the target, so the test stops here if
        // selectTarget(1) lands elsewhere.
        run->selectTarget (1);
        ASSERT_EQ (run->getTargetPattern(), page->getPattern (0));
    }

    // The run's target: actions given as script lines change this pattern.
    PatternModel& scripted() { return *page->getPattern (0); }
    // The pattern the equivalent PatternActions call is made on.
    PatternModel& direct() { return *page->getPattern (1); }
    juce::String stored (const PatternModel& pattern)
    {
        // The stored XML holds more than the step text, so settings such as note length and octave
        // shift are compared too.
        return pluginModel.getLoadSave().writePatternXml (pattern, 0)->toString();
    }

    // runActionPart expects the line with its "Action " prefix.
    void runAction (const juce::String& line) { PatchScriptActions::runActionPart (*run, "Action " + line); }

    /** The entry the run's next pick from the collection will take, without drawing. */
    juce::String nextPick (const juce::String& name) const
    {
        // Draws from a copy, leaving the run's generator where the action will start. The absolute
        // value is taken in 64 bits before the modulo, so the index stays non-negative even when
        // nextInt returns the lowest int.
        auto copy = run->random;
        const auto& entries = *generator.getCollection (name);
        return entries[(int)(std::llabs ((juce::int64)copy.nextInt()) % entries.size())];
    }

    // In this order the run, which refers to both others, is destroyed before the page and the
    // patch.
    std::unique_ptr<PatchModel> patch;
    std::unique_ptr<PageModel> page;
    std::unique_ptr<PageScriptRun> run;
};

//==============================================================================
TEST_F (PatchScriptActionsTest, TableHoldsEveryActionWithItsArgumentCounts)
{
    struct Expected
    {
        const char* name;
        ArgumentForm form;
        int minArguments;
        int maxArguments;
    };
    constexpr auto text = ArgumentForm::text, list = ArgumentForm::list, quoted = ArgumentForm::quotedList;
    // Every action in table order with its argument form and counts; a maximum of -1 sets no upper
    // limit, and the next test skips the over-count line for it.
    const Expected expected[] = {
        { "replaceWithPattern", text, 0, -1 },
        { "replaceMultiStringSlotWithString", text, 0, -1 },
        { "replaceWithPatternFromMultiStringSection", text, 0, -1 },
        { "multiplyLength", text, 0, -1 },
        { "setOctave", text, 0, -1 },
        { "shiftOctave", text, 0, -1 },
        { "setPageCFX", text, 0, -1 },
        { "setPatternCFX", text, 0, -1 },
        { "setPatternNoteLength", text, 0, -1 },
        { "setRndSource", text, 0, -1 },
        { "appendRandomPatternFrom", text, 0, -1 },
        { "fillAreaWithRandomPatternFrom", list, 3, -1 },
        { "pasteRandomPatternBeforePosition", list, 2, -1 },
        { "pasteRandomPatternAfterPosition", list, 2, -1 },
        { "setPatternLength", text, 0, -1 },
        { "copyPatternAreaToSlot", list, 3, 3 },
        { "pastePatternFromSlotToPosition", list, 2, 2 },
        { "pitchByUsingSlotData", list, 1, -1 },
        { "addValueToRndSeed", text, 0, -1 },
        { "multiplyLengthUntilMinimumLength", text, 0, -1 },
        { "multiplyLengthUntilLength", text, 0, -1 },
        { "stretchPatternByFactor", text, 0, -1 },
        { "shrinkPatternByFactor", text, 0, -1 },
        { "removeStopSymbols", list, 2, 2 },
        { "removeVelocityChanges", list, 2, 2 },
        { "multiplyVelocity", list, 3, 3 },
        { "setMaximumNoteLength", list, 3, 3 },
        { "setMinimumNoteLength", list, 3, 3 },
        { "randomizeNoteLength", list, 4, 4 },
        { "randomizeVelocity", list, 3, -1 },
        { "randomizeStrum", list, 4, -1 },
        { "dontUseSameTriggerTwice", list, 2, -1 },
        { "reduceToMaximumAmountOfNotes", list, 3, -1 },
        { "reduceToRelativeMaximumAmountOfNotes", list, 3, -1 },
        { "clearArea", list, 3, 3 },
        { "keepOnlyArea", list, 3, 3 },
        { "noOperation", text, 0, -1 },
        { "invertPattern", list, 2, 2 },
        { "copyPatternToSlot", list, 1, 1 },
        { "pastePatternFromSlot", list, 1, 1 },
        { "pitchNotes", list, 3, -1 },
        { "transformScaleTriggersFromScaleAtoB", quoted, 2, -1 },
        { "changeNotesViaPitchStrings", quoted, 3, -1 },
        { "pitchCurve", list, 5, -1 },
        { "pitchCurveFromCollection", list, 5, -1 },
        { "velocityRange", list, 4, -1 },
        { "velocityCurve", list, 5, -1 },
        { "velocityCurveFromCollection", list, 5, -1 },
        { "noteWalkAtEnd", list, 4, -1 },
        { "changeSomeNotes", quoted, 5, -1 },
        { "changeSomeNotesViaNoteString", quoted, 4, -1 },
        { "addSomeNotes", quoted, 6, -1 },
        { "resetNoteValues", list, 2, -1 },
        { "makeFirstNoteZero", list, 2, 2 },
    };

    // The sizes must match exactly, and findAction must return the table's own entry.
    const auto& actions = PatchScriptActions::getActions();
    ASSERT_EQ (actions.size(), std::size (expected));
    for (size_t i = 0; i < actions.size(); ++i)
    {
        const auto& e = expected[i];
        EXPECT_STREQ (actions[i].name, e.name) << i;
        EXPECT_EQ (actions[i].form, e.form) << e.name;
        EXPECT_EQ (actions[i].minArguments, e.minArguments) << e.name;
        EXPECT_EQ (actions[i].maxArguments, e.maxArguments) << e.name;
        EXPECT_EQ (PatchScriptActions::findAction (e.name), &actions[i]) << e.name;
    }
}

TEST_F (PatchScriptActionsTest, UnknownNamesWrongCountsAndMissingTargetsChangeNothing)
{
    // Rebuilds the run, applies the line, and requires the target's XML, every run slot and the
    // multi-string slot to be unchanged.
    const auto unchanged = [this] (const juce::String& line)
    {
        prepare (basePattern);
        const auto before = stored (scripted());
        runAction (line);
        EXPECT_EQ (stored (scripted()), before) << line;
        for (int i = 0; i < PageScriptRun::numSlots; ++i)
            EXPECT_EQ (run->slots[(size_t)i], PatternModel::defaultText) << line;
        EXPECT_TRUE (run->multiStringSlot.isEmpty()) << line;
    };

    for (const auto& action : PatchScriptActions::getActions())
    {
        // Text-form actions take their arguments as one text, so counts are not checked for them.
        if (action.form == ArgumentForm::text)
            continue;
        // Arguments alternate 0.25 and 1, giving one too few and one too many for each list or
        // quoted action.
        const auto arguments = [] (int n)
        {
            juce::StringArray items;
            for (int i = 0; i < n; ++i)
                items.add (i % 2 == 0 ? "0.25" : "1");
            return items.joinIntoString (", ");
        };
        if (action.minArguments > 0)
            unchanged (juce::String (action.name) + ": " + arguments (action.minArguments - 1));
        if (action.maxArguments >= 0)
            unchanged (juce::String (action.name) + ": " + arguments (action.maxArguments + 1));
    }

    // A differently cased name, an unknown constant, factors of 1, an area covering the whole
    // pattern and missing or empty collections all leave the pattern as it was; so do the last
    // three lines, although each reaches its action's minimum argument count.
    unchanged ("fooBar: 1");
    unchanged ("setoctave: 2");
    unchanged ("setPatternNoteLength: LENGTH_EIGHTH");
    unchanged ("stretchPatternByFactor: 1");
    unchanged ("shrinkPatternByFactor: 1");
    unchanged ("keepOnlyArea: 0.0, 1.0, 1");
    unchanged ("appendRandomPatternFrom: missing");
    unchanged ("appendRandomPatternFrom: empty");
    unchanged ("fillAreaWithRandomPatternFrom: missing, 0.0, 1.0");
    unchanged ("pitchCurve: 5, 1, 0.0, 1.0, 0.5");
    unchanged ("velocityCurve: 0.2, 0.9, 0, 1, 0.0, 1.0, 0.5");
    unchanged ("changeNotesViaPitchStrings: 0.0, 1.0, useCollection missing");

    prepare (basePattern);
    // With no target the action has no pattern to act on, so the octave shift stays 0.
    run->target.reset();
    runAction ("setOctave: 2");
    EXPECT_EQ (scripted().getOctShift(), 0);
}

TEST_F (PatchScriptActionsTest, ActionsCallTheirPatternOperation)
{
    using Direct = std::function<void (PatternActions&, PatternModel&)>;
    struct Case
    {
        juce::String line;
        Direct direct;
    };

    // Picks are computed before the action draws them.
    const auto withPick =
        [this] (const juce::String& collection, std::function<void (PatternActions&, PatternModel&, juce::String)> f)
    { return [this, collection, f] (PatternActions& ops, PatternModel& p) { f (ops, p, nextPick (collection)); }; };

    // Where a line leaves arguments out, the direct call shows the default:
    // fillAreaWithRandomPatternFrom gets 1, the paste actions take true for the omitted last flag,
    // changeSomeNotes gets "none", addSomeNotes gets 1.0 and 1.0 unless both last values are
    // given, and resetNoteValues gets true. The reduceToRelative case counts the direct pattern's
    // notes and truncates a quarter of them.
    const Case cases[] = {
        { "replaceWithPattern: [[ticksPerStep12]] 1|2|3",
          [] (PatternActions&, PatternModel& p) { p.setFromText ("[[ticksPerStep12]] 1|2|3"); } },
        { "multiplyLength: 2", [] (PatternActions& o, PatternModel&) { o.multiplyLength (2); } },
        { "setOctave: 3", [] (PatternActions& o, PatternModel&) { o.setOctave (3); } },
        { "shiftOctave: -2", [] (PatternActions& o, PatternModel&) { o.shiftOctave (-2); } },
        { "setPatternCFX: 1,2,3,4,5,6,7_1000",
          [] (PatternActions&, PatternModel& p) { p.getInputTransformer()->setFromText ("1,2,3,4,5,6,7_1000"); } },
        { "setPatternNoteLength: LENGTH_THIRTYSECOND", [] (PatternActions&, PatternModel& p) { p.setNoteLength (12); } },
        { "appendRandomPatternFrom: rhythm",
          withPick ("rhythm", [] (PatternActions& o, PatternModel&, juce::String pick) { o.appendPatternText (pick); }) },
        { "fillAreaWithRandomPatternFrom: rhythm, 0.25, 0.75",
          withPick ("rhythm", [] (PatternActions& o, PatternModel&, juce::String pick)
                    { o.fillAreaWithRandomPatternFrom (pick, 0.25, 0.75, 1, 0); }) },
        { "fillAreaWithRandomPatternFrom: rhythm, 0.25, 0.75, 2",
          withPick ("rhythm", [] (PatternActions& o, PatternModel&, juce::String pick)
                    { o.fillAreaWithRandomPatternFrom (pick, 0.25, 0.75, 2, 0); }) },
        { "pasteRandomPatternBeforePosition: 8, rhythm",
          withPick ("rhythm", [] (PatternActions& o, PatternModel& p, juce::String pick)
                    { o.pasteRandomPatternAtPosition (8, p.parseHeader (pick, false), true, true, 0); }) },
        { "pasteRandomPatternAfterPosition: 8, rhythm, 0",
          withPick ("rhythm", [] (PatternActions& o, PatternModel& p, juce::String pick)
                    { o.pasteRandomPatternAtPosition (8, p.parseHeader (pick, false), false, false, 0); }) },
        { "pasteRandomPatternAfterPosition: 19, rhythm, 1 ",
          withPick ("rhythm", [] (PatternActions& o, PatternModel& p, juce::String pick)
                    { o.pasteRandomPatternAtPosition (19, p.parseHeader (pick, false), false, true, 0); }) },
        { "setPatternLength: 7", [] (PatternActions& o, PatternModel&) { o.setPatternLength (7); } },
        { "multiplyLengthUntilMinimumLength: 50",
          [] (PatternActions& o, PatternModel&) { o.multiplyLengthUntilMinimumLength (50); } },
        { "multiplyLengthUntilLength: 50", [] (PatternActions& o, PatternModel&) { o.multiplyLengthUntilLength (50); } },
        { "stretchPatternByFactor: 3", [] (PatternActions& o, PatternModel&) { o.stretchPatternByFactor (3); } },
        { "shrinkPatternByFactor: 2", [] (PatternActions& o, PatternModel&) { o.shrinkPatternByFactor (2); } },
        { "removeStopSymbols: 0.0, 0.5", [] (PatternActions& o, PatternModel&) { o.removeStopSymbols (0.0, 0.5); } },
        { "removeVelocityChanges: 0.0, 1.0", [] (PatternActions& o, PatternModel&) { o.removeVelocityChanges (0.0, 1.0); } },
        { "multiplyVelocity: 0.0, 1.0, 0.5", [] (PatternActions& o, PatternModel&) { o.multiplyVelocity (0.0, 1.0, 0.5); } },
        { "setMaximumNoteLength: 0.0, 1.0, 1", [] (PatternActions& o, PatternModel&) { o.setMaximumNoteLength (0.0, 1.0, 1); } },
        { "setMinimumNoteLength: 0.0, 1.0, 2", [] (PatternActions& o, PatternModel&) { o.setMinimumNoteLength (0.0, 1.0, 2); } },
        { "randomizeNoteLength: 0.0, 1.0, 1, 3",
          [] (PatternActions& o, PatternModel&) { o.randomizeNoteLength (0.0, 1.0, 1, 3); } },
        { "randomizeVelocity: 0.0, 1.0, 0.4", [] (PatternActions& o, PatternModel&) { o.randomizeVelocity (0.0, 1.0, 0.4, 0); } },
        { "randomizeVelocity: 0.0, 1.0, 0.4, 2",
          [] (PatternActions& o, PatternModel&) { o.randomizeVelocity (0.0, 1.0, 0.4, 2); } },
        { "randomizeStrum: 0.0, 1.0, -3, 3",
          [] (PatternActions& o, PatternModel&) { o.randomizeStrum (0.0, 1.0, -3, 3, false); } },
        { "randomizeStrum: 0.0, 1.0, -3, 3, 1",
          [] (PatternActions& o, PatternModel&) { o.randomizeStrum (0.0, 1.0, -3, 3, true); } },
        { "dontUseSameTriggerTwice: 0.0, 1.0",
          [] (PatternActions& o, PatternModel&) { o.dontUseSameTriggerTwice (0.0, 1.0, false); } },
        { "dontUseSameTriggerTwice: 0.0, 1.0, 1",
          [] (PatternActions& o, PatternModel&) { o.dontUseSameTriggerTwice (0.0, 1.0, true); } },
        { "reduceToMaximumAmountOfNotes: 0.0, 1.0, 3",
          [] (PatternActions& o, PatternModel&) { o.reduceToMaximumAmountOfNotes (0.0, 1.0, 3, true); } },
        { "reduceToMaximumAmountOfNotes: 0.0, 1.0, 3, 0",
          [] (PatternActions& o, PatternModel&) { o.reduceToMaximumAmountOfNotes (0.0, 1.0, 3, false); } },
        { "reduceToRelativeMaximumAmountOfNotes: 0.0, 1.0, 0.25", [] (PatternActions& o, PatternModel& p)
          { o.reduceToMaximumAmountOfNotes (0.0, 1.0, (int)(p.countNotesFrom (0.0) * 0.25), true); } },
        { "clearArea: 0.25, 0.5, 1", [] (PatternActions& o, PatternModel&) { o.clearArea (0.25, 0.5, 1); } },
        { "keepOnlyArea: 0.25, 0.5, 0",
          [] (PatternActions& o, PatternModel&)
          {
              // Keeping 0.25 to 0.5 clears the part before 0.25 and the part from 0.51 to the end.
              o.clearArea (0.0, 0.25, 0);
              o.clearArea (0.51, 1.0, 0);
          } },
        { "invertPattern: 0.0, 0.5", [] (PatternActions& o, PatternModel&) { o.invertPattern (0.0, 0.5); } },
        { "pitchNotes: 0.0, 1.0, 3", [] (PatternActions& o, PatternModel&) { o.pitchNotes (0.0, 1.0, 3); } },
        { "changeNotesViaPitchStrings: 0.0, 1.0, \"1|2V(20),3\"", [] (PatternActions& o, PatternModel&)
          { o.changeNotesViaPitchStrings (0.0, 1.0, { "1|2V(20),3" }, false, true, 1000, true, false, true, false, true); } },
        { "changeNotesViaPitchStrings: 0.0, 1.0, useCollection pitches, 1, 0, 4, 0, 1, 0, 1, 0",
          [this] (PatternActions& o, PatternModel&)
          {
              // useCollection hands the whole "pitches" collection to the operation in place of
              // quoted strings.
              o.changeNotesViaPitchStrings (0.0, 1.0, *generator.getCollection ("pitches"), true, false, 4, false, true, false,
                                            true, false);
          } },
        { "pitchCurve: 5, 1, 0.0, 1.0, 0.0, 1.0, 0.5",
          [] (PatternActions& o, PatternModel&) {
              // The script puts 5 and 1 before the area; the operation takes the area first and
              // the points as a list.
              o.pitchCurve (0.0, 1.0, 5, 1, { 0.0, 1.0, 0.5 });
          } },
        { "pitchCurveFromCollection: 5, 0, 0.25, 1.0, curve",
          [] (PatternActions& o, PatternModel&) {
              // The "curve" entry arrives split: its points as the list and its header as text.
              o.pitchCurve (0.25, 1.0, 5, 0, { 0.0, 1.0, 0.5 }, "[[curveHeader]]");
          } },
        // The entry's header comes with its points: here it sets the step length.
        { "pitchCurveFromCollection: 5, 0, 0.25, 1.0, curve12",
          [] (PatternActions& o, PatternModel&) {
              o.pitchCurve (0.25, 1.0, 5, 0, { 0.0, 1.0 }, "[[ticksPerStep12]]");
          } },
        { "velocityRange: 0.0, 1.0, 0.2, 0.8", [] (PatternActions& o, PatternModel&) { o.velocityRange (0.0, 1.0, 0.2, 0.8); } },
        { "velocityCurve: 0.2, 0.9, 0, 1, 0.0, 1.0, 0.0, 1.0",
          [] (PatternActions& o, PatternModel&) {
              o.velocityCurve (0.0, 1.0, 0.2, 0.9, false, 1, { 0.0, 1.0 });
          } },
        { "velocityCurveFromCollection: 0.2, 0.9, 1, 0, 0.0, 1.0, curve12",
          [] (PatternActions& o, PatternModel&) {
              o.velocityCurve (0.0, 1.0, 0.2, 0.9, true, 0, { 0.0, 1.0 }, "[[ticksPerStep12]]");
          } },
        // Five arguments are enough; the name then is the empty one.
        { "velocityCurveFromCollection: 0.2, 0.9, 0, 1, 0.0",
          [] (PatternActions& o, PatternModel&) {
              // With five arguments the area end is 0.0 and the collection name is empty, so the
              // entry filed under the empty name supplies the points 1.0, 0.0 and its header.
              o.velocityCurve (0.0, 0.0, 0.2, 0.9, false, 1, { 1.0, 0.0 }, "MODE_FULL_CHORD [[x]]");
          } },
        { "noteWalkAtEnd: 0.0, 1.0, 3, INCREASING_ADD",
          [] (PatternActions& o, PatternModel&) { o.noteWalkAtEnd (0.0, 1.0, 3, 6, {}); } },
        { "noteWalkAtEnd: 0.0, 0.45, 3, 2, \"5\"",
          [] (PatternActions& o, PatternModel&) { o.noteWalkAtEnd (0.0, 0.45, 3, 2, "5"); } },
        { "changeSomeNotes: 0.0, 1.0, 0.5, 2, 1",
          [] (PatternActions& o, PatternModel&) { o.changeSomeNotes (0.0, 1.0, 0.5, 2, true, "none"); } },
        { "changeSomeNotes: 0.0, 1.0, 0.5, 2, 0, \"{r(50,2)}\"",
          [] (PatternActions& o, PatternModel&) { o.changeSomeNotes (0.0, 1.0, 0.5, 2, false, "{r(50,2)}"); } },
        { "changeSomeNotesViaNoteString: 0.0, 1.0, 0.5, \" 3|B(2)|5 \"",
          [] (PatternActions& o, PatternModel&) { o.changeSomeNotesViaNoteString (0.0, 1.0, 0.5, "3|B(2)|5"); } },
        { "addSomeNotes: 0.0, 1.0, 3, 1, 4, 1",
          [] (PatternActions& o, PatternModel&) { o.addSomeNotes (0.0, 1.0, 3, 1, 4, true, 1.0, 1.0); } },
        { "addSomeNotes: 0.0, 1.0, 3, 1, 4, 0, 0.2, 0.6",
          [] (PatternActions& o, PatternModel&) { o.addSomeNotes (0.0, 1.0, 3, 1, 4, false, 0.2, 0.6); } },
        { "addSomeNotes: 0.0, 1.0, 3, 1, 4, 0, 0.2",
          [] (PatternActions& o, PatternModel&) { o.addSomeNotes (0.0, 1.0, 3, 1, 4, false, 1.0, 1.0); } },
        { "resetNoteValues: 0.0, 1.0", [] (PatternActions& o, PatternModel&) { o.resetNoteValues (0.0, 1.0, true); } },
        { "resetNoteValues: 0.0, 1.0, 0", [] (PatternActions& o, PatternModel&) { o.resetNoteValues (0.0, 1.0, false); } },
        { "makeFirstNoteZero: 0.5, 1.0", [] (PatternActions& o, PatternModel&) { o.makeFirstNoteZero (0.5, 1.0); } },
        { "addValueToRndSeed: 5 ", [] (PatternActions& o, PatternModel&) { o.addToRndSeed (5); } },
    };

    // The direct call runs first because withPick has to read the pick before the action draws it
    // from the run's generator.
    for (const auto& c : cases)
    {
        prepare (basePattern);
        const auto untouched = stored (direct());
        // Starts from the same seed as the run's target, so random operations give the same result
        // on both patterns.
        PatternActions ops (&pluginModel, &direct(), targetSeed);
        c.direct (ops, direct());
        runAction (c.line);
        EXPECT_EQ (stored (scripted()), stored (direct())) << c.line;
        // Seeds must match as well, which catches addValueToRndSeed and differing numbers of
        // draws.
        EXPECT_EQ (run->target->getRndSeed(), ops.getRndSeed()) << c.line;
        // Each case changes something, so that a mixed-up argument shows.
        EXPECT_TRUE (stored (direct()) != untouched || ops.getRndSeed() != targetSeed) << c.line;
    }
}

//==============================================================================
TEST_F (PatchScriptActionsTest, PageActionsAndSlotData)
{
    // Sets the page's input transformer, not a pattern's.
    runAction ("setPageCFX: 1,2,3,4,5,6,7_1001");
    EXPECT_EQ (page->getInputTransformer()->getText(), "1,2,3,4,5,6,7_1001");

    // The action reads its text from the run's slot; the direct call gets the same text, so the
    // patterns must match and differ from the start.
    run->slot (2) = "3|-|5|-";
    PatternActions (&pluginModel, &direct(), targetSeed).pitchByUsingSlotData ("3|-|5|-", 1);
    runAction ("pitchByUsingSlotData: 2");
    EXPECT_EQ (scripted().toTextWhole(), direct().toTextWhole());
    EXPECT_NE (scripted().toTextWhole(), basePattern);

    prepare (basePattern);
    run->slot (0) = "3|-|5|-";
    PatternActions (&pluginModel, &direct(), targetSeed).pitchByUsingSlotData ("3|-|5|-", 0);
    runAction ("pitchByUsingSlotData: -7, 0");
    EXPECT_EQ (scripted().toTextWhole(), direct().toTextWhole());

    // The scale names reach the operation as written; the pattern stays.
    runAction ("transformScaleTriggersFromScaleAtoB: \"currentScale\", \"minor, harmonic\"");
    EXPECT_EQ (scripted().toTextWhole(), direct().toTextWhole());
}

TEST_F (PatchScriptActionsTest, RandomSourcesReseedTheTargetOnly)
{
    patch->setScript ("Name: seeded\n");
    juce::Random expected;

    // RND_NAME seeds the target from the patch name with "0" appended; deriveSeed leaves the
    // Random it is given in a state fixed by that text, so afterwards the run's generator and
    // expected draw alike. A known source leaves keep false.
    runAction ("setRndSource: RND_NAME");
    EXPECT_EQ (run->target->getRndSeed(), PageScriptRun::deriveSeed (expected, "seeded0"));
    EXPECT_EQ (run->random.nextInt(), expected.nextInt());
    EXPECT_EQ (run->derivedSeed, targetSeed); // later targets start from the section's seed
    EXPECT_FALSE (run->keep);

    prepare (basePattern);
    runAction ("setRndSource: RND_CHORDS"); // no hash yet: no new seed
    EXPECT_EQ (run->target->getRndSeed(), targetSeed);
    EXPECT_FALSE (run->keep);

    // Once a hash is set, RND_CHORDS uses its decimal text, and RND_CHORDS_AND_NAME joins the
    // name, "0" and the hash.
    generator.setHashCodeForChordsAndScale (-2147483647);
    prepare (basePattern);
    runAction ("setRndSource: RND_CHORDS");
    EXPECT_EQ (run->target->getRndSeed(), PageScriptRun::deriveSeed (expected, "-2147483647"));

    prepare (basePattern);
    runAction ("setRndSource: RND_CHORDS_AND_NAME");
    EXPECT_EQ (run->target->getRndSeed(), PageScriptRun::deriveSeed (expected, patch->getName() + "0-2147483647"));

    prepare (basePattern);
    // An unknown source keeps the seed and sets keep.
    runAction ("setRndSource: RND_SOMETHING");
    EXPECT_EQ (run->target->getRndSeed(), targetSeed);
    EXPECT_TRUE (run->keep);

    // Absolute values are taken in 64 bits: the seed 1546131250 makes the generator's next integer
    // the lowest one, and "degogsg" and "epgxtnd" hash to that seed and to its negative.
    constexpr juce::int64 lowestMagnitude = 2147483648LL;
    ASSERT_EQ (juce::Random (1546131250).nextInt(), std::numeric_limits<int>::min());
    ASSERT_EQ (juce::String ("degogsg").hashCode(), 1546131250);
    ASSERT_EQ (juce::String ("epgxtnd").hashCode(), -1546131250);
    for (const auto* seedText : { "degogsg", "epgxtnd" })
        EXPECT_EQ (PageScriptRun::deriveSeed (expected, seedText), (int)(lowestMagnitude % PageScriptRun::seedModulus))
            << seedText;
    // 2147483648 mod 7 is 2 (7 × 306783378 = 2147483646), so drawIndex(7) gives 2, not a negative
    // index.
    run->random.setSeed (1546131250);
    EXPECT_EQ (run->drawIndex (7), (int)(lowestMagnitude % 7));
}

TEST_F (PatchScriptActionsTest, CurrentRunNumberOfStepsCoversTheRun)
{
    struct Case
    {
        int runLength;
        juce::String pattern;
        int steps;
    };
    // 480 ticks make 20 steps at the default step length and 40 at 12 ticks per step, so the
    // default here is 24 ticks; 2^30 ticks stop at 512 steps, and a zero run leaves the two-step
    // pattern at 2.
    const Case cases[] = { { 480, "0|-", 20 }, { 480, "[[ticksPerStep12]] 0|-", 40 }, { 1 << 30, "0|-", 512 }, { 0, "0|-", 2 } };
    for (const auto& c : cases)
    {
        prepare (c.pattern);
        patch->eventRunLength = c.runLength;
        runAction ("setPatternLength: currentRunNumberOfSteps");
        EXPECT_EQ (scripted().getLength(), c.steps) << c.runLength;
        EXPECT_FALSE (run->keep);
    }
    prepare ("0|-");
    patch->eventRunLength = 1 << 30;
    // multiplyLengthUntilLength reads the same value and stops at the same 512.
    runAction ("multiplyLengthUntilLength: currentRunNumberOfSteps");
    EXPECT_EQ (scripted().getLength(), 512);
}

TEST_F (PatchScriptActionsTest, DeveloperModeNotesTheLibraryLinesOfATakenText)
{
    // Outside developer mode nothing is noted.
    runAction ("replaceWithPattern: 3|3");
    EXPECT_EQ (patch->getProperty ("developerInfoString"), "");

    pluginModel.setDevModeForTesting (true);
    // The library is loaded again once developer mode is on, and prepare rebuilds the run before a
    // library text is taken.
    generator.loadPatchLibraryFromText (library);
    prepare (basePattern);
    runAction ("replaceWithPattern: [[ticksPerStep12]] 1|-|2|#");
    // The note is the entry's line numbers, " - ", then the text without its header; the space
    // left after the header makes the double space.
    EXPECT_EQ (patch->getProperty ("developerInfoString"),
               generator.getCollectionLineNumbers ("[[ticksPerStep12]] 1|-|2|#") + " -  1|-|2|#");
    EXPECT_TRUE (generator.getCollectionLineNumbers ("[[ticksPerStep12]] 1|-|2|#").isNotEmpty());

    // The multi-string slot gets the same kind of note and now holds the text.
    runAction ("replaceMultiStringSlotWithString: 3|3");
    EXPECT_EQ (patch->getProperty ("developerInfoString"), generator.getCollectionLineNumbers ("3|3") + " - 3|3");
    EXPECT_EQ (run->multiStringSlot, "3|3");
    // Leaves the model outside developer mode again.
    pluginModel.setDevModeForTesting (false);
}
