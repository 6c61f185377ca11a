/*
 * Runs one page section of a patch against a private scratch page and keeps the page it produces,
 * both as XML and as compressed container text. run() resets the scratch page, loads the section's
 * embedded preset page, and lets a SectionInterpreter walk the lines: "SelectJustOne" blocks,
 * conditions, chord-event expansion, splitting on "THEN", variable substitution and finally
 * PatchScriptActions. The interpreter reads the run data the patch holds (eventRunLength,
 * eventTicksPerQuarter, chordEvents), and its keep flag decides whether the next run() may skip
 * the work. pasteResultOnto copies the kept result onto a real page.
 */
#include "generation/PatchPageScript.h"

#include "base/ContainerText.h"
#include "base/TextUtilities.h"
#include "base/UserFolders.h"
#include "generation/GeneratorHost.h"
#include "generation/GeneratorModel.h"
#include "generation/PatchModel.h"
#include "generation/PatchScriptActions.h"
#include "patterns/ClampedMath.h"
#include "patterns/PageModel.h"
#include "patterns/PatternActions.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"

#include <cmath>
#include <vector>

namespace
{
/** Statements and parts that would grow beyond this through substitution or chord-event
    expansion are dropped: a hostile library cannot make a run eat memory or time. */
constexpr int maxStatementLength = 1 << 20;

// A statement starting with this prefix is rewritten into one group of actions per selected chord
// change, and it makes the section's result not reusable.
constexpr const char* chordEventPrefix = "IfEventChordChange_(";

/** Replaces every occurrence of name by value; false (text unchanged) when the result would be
    longer than maxStatementLength. */
bool replaceWithinLimit (juce::String& text, const juce::String& name, const juce::String& value)
{
    // Counts the matches first so the final length is checked before any text is built. For
    // example, a 20-character text with two "tmpVarA" (7 characters) replaced by a 3-character
    // value gives 20 + 2 × (3 − 7) = 12. The count is int64, so count times the length difference
    // cannot overflow.
    int at = text.indexOf (name);
    if (at < 0)
        return true;
    juce::int64 count = 0;
    for (; at >= 0; at = text.indexOf (at + name.length(), name))
        ++count;
    if (text.length() + count * ((juce::int64)value.length() - name.length()) > maxStatementLength)
        return false;
    text = text.replace (name, value);
    return true;
}

/** The integer part of a tick count, kept in a range where sums cannot overflow. */
juce::int64 ticksOf (double value)
{
    // NaN gives 0. Clamping to ±1e12 keeps later int64 sums and products in range, and trunc
    // rounds toward zero: −2.7 gives −2 and 1e20 gives 1e12.
    if (std::isnan (value))
        return 0;
    constexpr double limit = 1.0e12;
    return (juce::int64)std::trunc (juce::jlimit (-limit, limit, value));
}

/** The preview gain of a "fixed" velocity. */
float gainForFixedVelocity (int velocity)
{
    // Quieter fixed velocities get a louder preview. For example, 50 falls into the second band
    // and gives 2.0, while 100 or more gives 1.0.
    if (velocity < 40)
        return 3.0f;
    if (velocity < 65)
        return 2.0f;
    if (velocity < 80)
        return 1.45f;
    if (velocity < 99)
        return 1.15f;
    return 1.0f;
}

// none means the statement starts with no known condition prefix, so it is run as it stands.
enum class Condition
{
    none,
    passed,
    failed
};

Condition conditionOf (bool holds)
{
    return holds ? Condition::passed : Condition::failed;
}

// The two ticks that become the arguments of "setEventPosition": the selected chord change and the
// in-range onset just before it.
struct SelectedEvent
{
    juce::int64 time = 0;
    juce::int64 previousTime = 0;
};

/** The statements of one section run against the scratch page. */
class SectionInterpreter
{
public:
    SectionInterpreter (PatchPageScript& scriptToRun, PageModel& page)
        : script (scriptToRun),
          patch (scriptToRun.getPatch()),
          run (scriptToRun.getPatch(), page, scriptToRun.sectionIndex)
    {
        // The run's seed is derived from the patch name plus the section index, so each section of
        // a patch draws from a seed of its own.
        run.derivedSeed = run.reseed (patch.getName() + juce::String (script.sectionIndex));
    }

    void runLines (const juce::StringArray& lines)
    {
        // Non-blank lines between "SelectJustOne" and "EndOfSelectJustOne" are collected, and at
        // the end marker one of them is drawn and run in place of the marker. An empty block runs
        // nothing, and a block that never ends runs none of its lines.
        bool selecting = false;
        juce::StringArray candidates;

        for (auto line : lines)
        {
            if (selecting)
            {
                if (! line.contains ("EndOfSelectJustOne"))
                {
                    if (line.trim().isNotEmpty())
                        candidates.add (line);
                    continue;
                }
                selecting = false;
                if (candidates.isEmpty())
                    continue;
                line = candidates[run.drawIndex (candidates.size())];
                candidates.clear();
            }
            else if (line.contains ("SelectJustOne"))
            {
                selecting = true;
                continue;
            }

            runStatement (line.trim());
        }
    }

    bool shouldKeepResult() const { return run.keep; }

private:
    // Section properties are read from the whole statement before it is split, so "Pitch:" and the
    // like also reach runPart. The split replaces "THEN" by a backtick, so a backtick already in
    // the statement splits it as well.
    void runStatement (const juce::String& line)
    {
        const auto statement = withoutConditions (line);
        if (statement.isEmpty())
            return;

        applySectionProperty (statement);

        if (! statement.contains ("THEN"))
        {
            runPart (statement);
            return;
        }
        for (auto part : juce::StringArray::fromTokens (statement.replace ("THEN", "`"), "`", {}))
            if (part.trim().isNotEmpty())
                runPart (part.trim());
    }

    /** The statement with its true conditions removed (and chord events expanded); empty when a
        condition is false. */
    juce::String withoutConditions (juce::String statement)
    {
        // Loops so that conditions can be chained: each true one is cut off up to its first colon
        // and the rest is tested again. An expansion begins with "Action", so the next pass finds
        // no condition and returns it. An empty expansion returns empty, and runStatement then
        // skips it.
        for (;;)
        {
            statement = statement.trim();
            if (statement.startsWith (chordEventPrefix))
            {
                run.keep = false;
                statement = expandChordEvents (statement);
                continue;
            }
            switch (testCondition (statement))
            {
                case Condition::none:
                    return statement;
                case Condition::failed:
                    return {};
                case Condition::passed:
                    statement = statement.fromFirstOccurrenceOf (":", false, false);
                    break;
            }
        }
    }

    Condition testCondition (const juce::String& statement)
    {
        const auto* pattern = run.getTargetPattern();
        // The text between the prefix and the next colon; "IfTmpVarAEquals_x: ..." gives "x".
        const auto valueAfter = [&statement] (const juce::String& prefix)
        { return statement.substring (prefix.length()).upToFirstOccurrenceOf (":", false, false); };
        const auto& slot = run.multiStringSlot;

        // The pattern tests need a target pattern and fail without one. The hash test clears keep
        // because its answer comes from the generator, not from the page.
        if (statement.startsWith ("IfEmpty:"))
            return conditionOf (pattern != nullptr && pattern->countNotesFrom (0.0) == 0);
        if (statement.startsWith ("IfHashCodeForChordsAndScaleIsSet:"))
        {
            run.keep = false;
            return conditionOf (run.generator.getHashCodeForChordsAndScale() != 0);
        }
        if (statement.startsWith ("IfNoteLength16:"))
            return conditionOf (pattern != nullptr && pattern->getTicksPerStep() == 24);
        if (statement.startsWith ("IfNoteLength32:"))
            return conditionOf (pattern != nullptr && pattern->getTicksPerStep() == 12);
        if (const juce::String prefix ("IfNoteAverageBiggerThan_"); statement.startsWith (prefix))
            return conditionOf (pattern != nullptr
                                && pattern->getAverageNoteValue() > parseFiniteDouble (valueAfter (prefix)).value_or (0.0));
        if (const juce::String prefix ("IfMaximumNoteRunLength_"); statement.startsWith (prefix))
            return conditionOf (pattern != nullptr && maximumRunLengthHolds (*pattern, valueAfter (prefix)));
        if (const juce::String prefix ("IfMultiStringSlotContainsSection_"); statement.startsWith (prefix))
            return conditionOf (slot.isNotEmpty() && slot.contains ("!!" + valueAfter (prefix).trim()));
        if (const juce::String prefix ("IfMultiStringSlotContainsData_"); statement.startsWith (prefix))
            return conditionOf (slot.isNotEmpty() && slot.contains (valueAfter (prefix).trim()));
        // Compares the trimmed value with tmpVarA to tmpVarD, which setTmpVar filled earlier in
        // this run.
        for (int v = 0; v < numVariables; ++v)
        {
            const auto name = "IfTmpVar" + juce::String::charToString ((juce::juce_wchar) ('A' + v));
            if (statement.startsWith (name + "Equals_"))
                return conditionOf (variables[v] == valueAfter (name + "Equals_").trim());
            if (statement.startsWith (name + "NotEquals_"))
                return conditionOf (variables[v] != valueAfter (name + "NotEquals_").trim());
        }
        if (statement.startsWith ("IfMonotonic:"))
            return conditionOf (pattern != nullptr && pattern->getMaxNoteValue() == 0 && pattern->getMinNoteValue() == 0);
        return Condition::none;
    }

    /** Flags "<", ">", "=" and "_considerStartingEmptySteps" around the number n. */
    static bool maximumRunLengthHolds (const PatternModel& pattern, juce::String flags)
    {
        // Flags combine: "<=4" holds when the longest run is at most 4. The number is whatever
        // remains once the flag characters are removed.
        const bool wrap = flags.contains ("_considerStartingEmptySteps");
        flags = flags.replace ("_considerStartingEmptySteps", "");
        const bool less = flags.containsChar ('<'), greater = flags.containsChar ('>'), equal = flags.containsChar ('=');
        const int n = parseLenientInt (flags.removeCharacters ("<>=_ \t"));
        const int r = pattern.getMaxNoteRunLength (wrap);
        return (equal && r == n) || (less && r < n) || (greater && r > n);
    }

    /** "IfEventChordChange_(" start, end, gap [, index, low, high] "):" rest: the rest once per
        selected chord change, with the event variables set before each. */
    juce::String expandChordEvents (const juce::String& statement)
    {
        // A statement without "):" or with fewer than three arguments expands to nothing.
        const int close = statement.indexOf ("):");
        if (close < 0)
            return {};
        const auto arguments =
            splitToStringArray (statement.substring (juce::String (chordEventPrefix).length(), close), ",", false);
        const auto rest = statement.substring (close + 2).trim();
        if (arguments.size() < 3)
            return {};

        const auto decimal = [&arguments] (int i) { return parseFiniteDouble (arguments[i]).value_or (0.0); };
        const juce::int64 runLength = patch.eventRunLength;
        const double end = decimal (1);
        // Start and end are fractions of the run length, and the gap is in quarter notes. With
        // runLength 3840 and ticks per quarter 480, the arguments "0, 0.5, 1" give start 0, end
        // 1920 and gap 480.
        const auto startTick = ticksOf ((double)runLength * decimal (0));
        const auto endTick = ticksOf ((double)runLength * end);
        const auto gap = ticksOf ((double)patch.eventTicksPerQuarter * decimal (2));
        // The move filter only checks events that have a move at noteIndex; an event with fewer
        // moves always passes. low and high are ordered, so the bounds may be given either way
        // round.
        int noteIndex = 100, low = -1000, high = 1000;
        if (arguments.size() >= 6)
        {
            noteIndex = parseLenientInt (arguments[3]);
            const int a = parseLenientInt (arguments[4]), b = parseLenientInt (arguments[5]);
            low = juce::jmin (a, b);
            high = juce::jmax (a, b);
        }
        const auto moveFits = [noteIndex, low, high] (const ChordEvent& event)
        {
            if (noteIndex < 0 || noteIndex >= event.noteMoves.size())
                return true;
            const int move = event.noteMoves.getUnchecked (noteIndex);
            return move >= low && move <= high;
        };

        std::vector<SelectedEvent> selected;
        juce::int64 last = 0;
        // previous is the last in-range onset even when that onset was rejected, so the gap is
        // measured between consecutive onsets. With gap 480 and onsets 0, 960, 1200 and 1920: 0 is
        // skipped (≤ 10), 960 is selected with previous 0, 1200 is rejected (below 960 + 480), and
        // 1920 is selected with previous 1200.
        for (const auto& event : patch.chordEvents)
        {
            const juce::int64 t = event.time;
            if (t < startTick || t > endTick || t <= 10)
                continue;
            const auto previous = last;
            last = t;
            if (t < previous + gap || ! moveFits (event))
                continue;
            selected.push_back ({ t, previous });
        }
        // An end fraction above 1.0 adds the run's end as a final event when it lies at least one
        // gap after the last onset. Its move test uses the first chord event.
        if (end > 1.0 && runLength >= last + gap
            && (patch.chordEvents.isEmpty() || moveFits (patch.chordEvents.getReference (0))))
            selected.push_back ({ runLength, last });

        // Each event is kept with the set probability. Random removals then bring the count down
        // to the maximum, and a maximum of 0 or less removes every event.
        if (eventProbability < 1.0)
        {
            std::vector<SelectedEvent> kept;
            for (const auto& event : selected)
                if (! (run.random.nextDouble() > eventProbability))
                    kept.push_back (event);
            selected.swap (kept);
        }
        while (! selected.empty() && (juce::int64)selected.size() > eventMaximum)
            selected.erase (selected.begin() + run.drawIndex ((int)selected.size()));

        if (selected.empty())
            return {};

        // The two leading actions size the pattern to the run before the per-event groups run.
        juce::String expanded ("Action multiplyLengthUntilMinimumLength: currentRunNumberOfSteps THEN "
                               "Action setPatternLength: currentRunNumberOfSteps THEN ");
        // 64 characters per group is allowed for the fixed action text and the two numbers, so the
        // limit is checked before any group is built.
        const auto groupLength = (juce::int64)rest.length() + 64;
        if (expanded.length() + groupLength * (juce::int64)selected.size() > maxStatementLength)
            return {};
        juce::StringArray groups;
        for (const auto& event : selected)
            groups.add ("Action setEventPosition: " + juce::String (event.time) + ", " + juce::String (event.previousTime)
                        + " THEN " + rest);
        return expanded + groups.joinIntoString (" THEN ");
    }

    // The event filter settings stay in force for the later statements of this run until
    // "EventFilterReset". An unreadable probability becomes 0.0, which drops practically every
    // event.
    void applySectionProperty (const juce::String& statement)
    {
        const auto value = statement.fromFirstOccurrenceOf (":", false, false).trim();
        if (statement.startsWith ("Pitch:"))
        {
            script.pitch = parseLenientInt (value);
        }
        else if (statement.startsWith ("Velocity:"))
        {
            script.velocity = value;
            if (value.contains ("fixed"))
                patch.setGain (gainForFixedVelocity (parseLenientInt (value.fromFirstOccurrenceOf ("fixed", false, false))));
        }
        else if (statement.startsWith ("Input:"))
        {
            script.input = value;
        }
        else if (statement.startsWith ("EventFilterReset"))
        {
            eventProbability = 1.0;
            eventMaximum = defaultEventMaximum;
        }
        else if (statement.startsWith ("EventFilterProbability:"))
        {
            eventProbability = parseFiniteDouble (value).value_or (0.0);
        }
        else if (statement.startsWith ("EventFilterMaxNumberOfEvents:"))
        {
            eventMaximum = parseLenientInt (value);
        }
    }

    // Substitution comes first, so a setTmpVar value may use the other variables. The handlers
    // above do not replace the action dispatch: every part also goes to runActionPart.
    void runPart (juce::String part)
    {
        if (! substituteVariables (part))
            return;

        if (part.contains ("Action target"))
            run.selectTarget (parseLenientInt (part.fromFirstOccurrenceOf (":", false, false)));
        else if (part.contains ("setArpType"))
            setArpType (part.fromFirstOccurrenceOf (":", false, false).trim());
        else if (part.contains ("setEventPosition"))
            setEventPosition (part.fromFirstOccurrenceOf (":", false, false).trim());
        else if (part.contains ("setTmpVar"))
            setVariable (part.upToFirstOccurrenceOf (":", false, false).trim(),
                         part.fromFirstOccurrenceOf (":", false, false).trim());

        PatchScriptActions::runActionPart (run, part);
    }

    /** The event variables, then the text variables; false when the part grew too long. */
    bool substituteVariables (juce::String& part) const
    {
        // Every name holds one of these words: a part without them has nothing to replace.
        if (! part.contains ("eventPosition") && ! part.contains ("tmpVar"))
            return true;
        // The order matters: longer names come before their prefixes. Replacing "eventPosition"
        // first would break "eventPositionRangeStart" and the other longer names.
        const std::pair<const char*, juce::String> values[] = {
            { "eventPositionRangeStartInCurrentSteps", juce::String (rangeStartInCurrentSteps) },
            { "eventPositionRangeStartRelative", juce::String (rangeStartRelative) },
            { "eventPositionRangeStart", juce::String (rangeStart) },
            { "eventPositionInCurrentSteps", juce::String (positionInCurrentSteps) },
            { "eventPositionRelative", juce::String (positionRelative) },
            { "eventPosition", juce::String (position) },
            { "tmpVarA", variables[0] },
            { "tmpVarB", variables[1] },
            { "tmpVarC", variables[2] },
            { "tmpVarD", variables[3] },
        };
        for (const auto& [name, value] : values)
            if (! replaceWithinLimit (part, name, value))
                return false;
        return true;
    }

    // Values other than these two leave the arp type as it is.
    void setArpType (const juce::String& value)
    {
        if (value == "ARP_CONSTANT_DIRECTION")
            run.page.setArpType (0);
        else if (value == "ARP_OCTAVE_CYCLE")
            run.page.setArpType (1);
    }

    // Without a target pattern only the raw ticks change, and the derived values keep their old
    // ones. For example, with 120 ticks per step and a run of 3840 ticks, position 1920 gives 16
    // steps and a relative value of 0.5.
    void setEventPosition (const juce::String& value)
    {
        if (value.isEmpty())
            return;
        const auto items = splitToStringArray (value, ",", false);
        position = items.isEmpty() ? 0 : parseLenientInt (items[0]);
        rangeStart = items.size() > 1 ? parseLenientInt (items[1]) : 0;

        const auto* pattern = run.getTargetPattern();
        if (pattern == nullptr)
            return;
        // The steps and shares of the run depend on the run's length: the result cannot be reused.
        run.keep = false;
        const int ticksPerStep = pattern->getTicksPerStep();
        const auto inSteps = [ticksPerStep] (int ticks)
        { return ticksPerStep > 0 ? juce::jmin (PatternActions::maxSteps, ticks / ticksPerStep) : 0; };
        const auto relative = [runLength = patch.eventRunLength] (int ticks)
        { return runLength > 0 ? juce::jlimit (0.0, 1.0, (double)ticks / runLength) : 0.0; };
        positionInCurrentSteps = inSteps (position);
        rangeStartInCurrentSteps = inSteps (rangeStart);
        positionRelative = relative (position);
        rangeStartRelative = relative (rangeStart);
    }

    // Only the exact names "setTmpVarA" to "setTmpVarD" set a variable; any other name is ignored.
    void setVariable (const juce::String& name, const juce::String& value)
    {
        for (int v = 0; v < numVariables; ++v)
            if (name == "setTmpVar" + juce::String::charToString ((juce::juce_wchar) ('A' + v)))
                variables[v] = value;
    }

    static constexpr int numVariables = 4;
    static constexpr int defaultEventMaximum = 10000;

    PatchPageScript& script;
    PatchModel& patch;
    PageScriptRun run;

    // Each interpreter starts these empty, so variables never carry over from one run() to the
    // next.
    juce::String variables[numVariables];
    int position = 0, rangeStart = 0, positionInCurrentSteps = 0, rangeStartInCurrentSteps = 0;
    double positionRelative = 0.0, rangeStartRelative = 0.0;
    // With 1.0 every selected event is kept; the filter only draws when the value is lower.
    double eventProbability = 1.0;
    int eventMaximum = defaultEventMaximum;
};
} // namespace

//==============================================================================
PatchPageScript::PatchPageScript (PatchModel& owner, int index, const juce::String& text)
    : sectionIndex (index),
      scriptText (text),
      patch (owner),
      host (owner.getHost()),
      generatorModel (owner.getGeneratorModel())
{
}

PatchPageScript::~PatchPageScript() = default;

// Text without the marker is rejected before the container is split. Entries are searched from the
// last, so the last one that decodes wins.
juce::String PatchPageScript::findPageBlock (const juce::String& text)
{
    if (! text.contains ("wkqs"))
        return {};
    const auto entries =
        filterContainerEntries (splitContainerText (text, getPresetsFolder()), LoadSave::getAcceptedContainerTags());
    for (int i = entries.size(); --i >= 0;)
        if (decodeContainer (entries.getReference (i).getBlock()).isNotEmpty())
            return entries.getReference (i).getBlock();
    return {};
}

// The first call creates the page; later calls put it back into the state of a new page.
void PatchPageScript::prepareScratchPage()
{
    if (scratchPage == nullptr)
    {
        scratchPage = std::make_unique<PageModel> (host, scratchPageIndex);
        return;
    }
    // The state of a new page: patterns back to "0|-|-|-" with default settings, the page's
    // settings, transformer, arp type and trigger type back to their defaults.
    scratchPage->reset (true, true);
    scratchPage->setPatternTriggerType (1);
    scratchPage->setSilent (false);
    scratchPage->setSubProjectGeneratedDataBefore (false);
}

// A result that may be reused is left as it is, and pasteResultOnto pastes it again.
void PatchPageScript::run()
{
    if (keepResult)
        return;

    prepareScratchPage();
    auto& loadSave = host.getLoadSave();
    // The preset block is parsed only once per section, even when none is found.
    if (! presetPageParsed)
    {
        presetPageParsed = true;
        if (const auto block = findPageBlock (scriptText); block.isNotEmpty())
            presetPage = LoadSave::parsePageBlock (block);
    }
    if (presetPage != nullptr)
        loadSave.readPageXml (*scratchPage, *presetPage, false, false);

    SectionInterpreter interpreter (*this, *scratchPage);
    interpreter.runLines (splitLines (scriptText));
    // Decided afresh on each run: any statement that clears keep makes the next call run again.
    keepResult = interpreter.shouldKeepResult();

    if (auto element = loadSave.writePageXml (*scratchPage, 0, true))
    {
        // The same page as the last run's gives the same text: it is not compressed again.
        if (resultPage != nullptr && resultText.isNotEmpty() && element->isEquivalentTo (resultPage.get(), false))
        {
            resultPage = std::move (element);
            resultOnScratchPage = true;
            return;
        }
        // When the page cannot be written or encoded, the previous result and its text stay kept.
        if (const auto container = encodeContainer (LoadSave::toDocumentText (*element), "dwp1"); container.isNotEmpty())
        {
            resultText = container;
            resultPage = std::move (element);
            resultOnScratchPage = true;
            return;
        }
    }
    // The scratch page no longer holds the result that is kept.
    resultOnScratchPage = false;
}

// Returns false until some run has produced a result. While the scratch page still holds the
// result, it is copied directly instead of being read back from XML.
bool PatchPageScript::pasteResultOnto (PageModel& page)
{
    if (resultPage == nullptr)
        return false;
    if (resultOnScratchPage)
        host.getLoadSave().readPageFrom (page, *scratchPage);
    else
        host.getLoadSave().readPageXml (page, *resultPage, false, false);
    return true;
}
