/*
 * Implements the state helpers of one page-section run and the table of "Action" statements that
 * edit its target pattern. runActionPart takes one statement part, splits the name from the
 * argument text at the first colon and replaces "currentRunNumberOfSteps" with a number. It then
 * finds the action by exact name, splits and counts the arguments according to the action's form,
 * and calls the action's function. Each action reads its arguments with lenient parsers and
 * per-position fallbacks. Most forward to the PatternActions target; others write the target
 * pattern, the six slots or the multi-string slot. Drawing, reseeding and reading the run length
 * all act on the run's shared random generator and keep flag.
 */
#include "generation/PatchScriptActions.h"

#include "base/TextUtilities.h"
#include "generation/GeneratorHost.h"
#include "generation/GeneratorModel.h"
#include "generation/PatchModel.h"
#include "patterns/ClampedMath.h"
#include "patterns/PageModel.h"
#include "patterns/PatternActions.h"
#include "patterns/PatternModel.h"

#include <cmath>

using namespace ClampedMath;

namespace
{
// Works in 64 bits, so negating the most negative 32-bit hash code or draw cannot overflow and
// always gives a non-negative value.
juce::int64 absolute (juce::int64 value)
{
    return value < 0 ? -value : value;
}
} // namespace

//==============================================================================
PageScriptRun::PageScriptRun (PatchModel& patchToRun, PageModel& scratchPage, int section)
    : patch (patchToRun),
      generator (patchToRun.getGeneratorModel()),
      host (patchToRun.getHost()),
      page (scratchPage),
      sectionIndex (section)
{
    // Every slot starts out holding PatternModel::defaultText, so a slot read before any copy into
    // it yields that text rather than nothing.
    slots.fill (PatternModel::defaultText);
}

PageScriptRun::~PageScriptRun() = default;

// Two stages make the same text always give the same derived seed and leave the generator in the
// same state, which keeps runs repeatable. A hash of -5, for example, seeds with 5; the next
// integer's absolute value modulo 99991 is the derived seed, and that seeds the generator again.
int PageScriptRun::deriveSeed (juce::Random& random, const juce::String& seedText)
{
    random.setSeed (absolute (seedText.hashCode()));
    // The remainder is below seedModulus, so the cast to int cannot lose anything.
    const auto derived = (int)(absolute (random.nextInt()) % seedModulus);
    random.setSeed (derived);
    return derived;
}

int PageScriptRun::drawIndex (int n)
{
    jassert (n > 0);
    // In builds without assertions, jmax turns n <= 0 into 1, so the result is 0. For example,
    // with n = 3 and a draw of -7: 7 % 3 = 1.
    return (int)(absolute (random.nextInt()) % juce::jmax (1, n));
}

juce::String PageScriptRun::pickFrom (const juce::String& collectionName)
{
    // The name is trimmed, so surrounding spaces from the statement text do not matter. A missing
    // or empty collection returns before drawing, so later draws stay where they would have been.
    const auto* entries = generator.getCollection (collectionName.trim());
    if (entries == nullptr || entries->isEmpty())
        return {};
    return (*entries)[drawIndex (entries->size())];
}

PatternModel* PageScriptRun::getTargetPattern() const
{
    return target != nullptr ? target->getPattern() : nullptr;
}

void PageScriptRun::selectTarget (int n)
{
    // The old target goes first, so when the page has no n-th active pattern the target stays null
    // and runActionPart then skips every action.
    target.reset();
    if (auto* pattern = page.getActivePattern (n))
        target = std::make_unique<PatternActions> (&host, pattern, derivedSeed);
}

int PageScriptRun::currentRunNumberOfSteps()
{
    // Cleared before anything else, even when there is no target: the number comes from the
    // patch's event run length, so the result can no longer be reused.
    keep = false;
    const auto* pattern = getTargetPattern();
    const int ticksPerStep = pattern != nullptr ? pattern->getTicksPerStep() : 0;
    // A missing pattern or a step size of zero or less gives 0 instead of a division by zero.
    if (ticksPerStep <= 0)
        return 0;
    // For example, a run length of 384 ticks at 24 ticks per step gives 16 steps, clamped to 0 …
    // maxSteps.
    return juce::jlimit (0, PatternActions::maxSteps, patch.eventRunLength / ticksPerStep);
}

void PageScriptRun::setRndSource (const juce::String& source)
{
    // The name source adds the section index to the display name, so sections of one patch get
    // different seeds. For example, a patch named "Bass" gives "Bass2" for section 2.
    const auto hash = generator.getHashCodeForChordsAndScale();
    const auto nameAndSection = patch.getName() + juce::String (sectionIndex);
    juce::String seedText;

    if (source == "RND_NAME")
        seedText = nameAndSection;
    else if (source == "RND_CHORDS")
        seedText = hash != 0 ? juce::String (hash) : juce::String();
    else if (source == "RND_CHORDS_AND_NAME")
        seedText = hash != 0 ? nameAndSection + juce::String (hash) : juce::String();
    else
        return;

    // Cleared for all three recognised sources, even when the seed text turns out empty and
    // nothing is reseeded.
    keep = false;
    // Reseeding also moves the run's own generator, so later collection picks in this run follow
    // the new seed. This only happens when there is a target.
    if (seedText.isNotEmpty() && target != nullptr)
        target->setRndSeed (reseed (seedText));
}

void PageScriptRun::noteDeveloperInfo (const juce::String& text)
{
    if (! host.isDevMode())
        return;
    // Only texts the generator can trace to library lines are noted; the step-size placeholders
    // are stripped from the stored text.
    const auto lineNumbers = generator.getCollectionLineNumbers (text);
    if (lineNumbers.isNotEmpty())
        patch.setProperty ("developerInfoString",
                           lineNumbers + " - " + text.replace ("[[ticksPerStep12]]", "").replace ("[[ticksPerStep24]]", ""));
}

juce::String& PageScriptRun::slot (int index)
{
    // Out-of-range indexes clamp to the first or last slot: -3 uses slot 0 and 9 uses slot 5.
    return slots[(size_t)juce::jlimit (0, numSlots - 1, index)];
}

//==============================================================================
namespace
{
using PatchScriptActions::Action;
using PatchScriptActions::ArgumentForm;

/** A decimal read leniently; 0 for no number and for values that are not finite. */
double decimalOf (const juce::String& text)
{
    return parseFiniteDouble (text).value_or (0.0);
}

int integerAt (const juce::StringArray& arguments, int index, int fallback)
{
    // A missing argument gives the fallback; a present one is always parsed, even when it is not a
    // number.
    return index < arguments.size() ? parseLenientInt (arguments[index]) : fallback;
}

double decimalAt (const juce::StringArray& arguments, int index, double fallback)
{
    return index < arguments.size() ? decimalOf (arguments[index]) : fallback;
}

/** A flag argument: on only for the integer 1. */
bool flagAt (const juce::StringArray& arguments, int index, bool fallback)
{
    // A present argument other than 1 (for example "2" or "yes") is off, even where the fallback
    // is on.
    return index < arguments.size() ? parseLenientInt (arguments[index]) == 1 : fallback;
}

juce::String unquoted (const juce::String& text)
{
    // Removes every double quote in the text, not only the outer ones, then trims.
    return text.removeCharacters ("\"").trim();
}

juce::Array<double> decimalsFrom (const juce::StringArray& items, int first)
{
    juce::Array<double> values;
    for (int i = first; i < items.size(); ++i)
        values.add (decimalOf (items[i]));
    return values;
}

/** A curve of a collection entry: its optional header up to the first "]]" (empty without one)
    and the comma list of decimals after it. */
struct CollectionCurve
{
    juce::String header;
    juce::Array<double> points;
};

CollectionCurve curveOf (const juce::String& pick)
{
    // For example, "[[h]]1,2,3" gives the header "[[h]]", with the closing brackets kept, and the
    // points 1, 2, 3. Text without "]]" is read entirely as points.
    const bool hasHeader = pick.contains ("]]");
    const auto points = hasHeader ? pick.fromFirstOccurrenceOf ("]]", false, false) : pick;
    return { hasHeader ? pick.upToFirstOccurrenceOf ("]]", true, false) : juce::String(),
             decimalsFrom (splitToStringArray (points, ",", false), 0) };
}

int noteWalkModeOf (const juce::String& text)
{
    static const char* const names[] = { "UP_FROM_START", "UP_TO_END",      "DOWN_FROM_START", "DOWN_TO_END",     "UP_FROM_ZERO",
                                         "DOWN_TO_ZERO",  "INCREASING_ADD", "DECREASING_SUB",  "NOTEWALK_NOTHING" };
    auto mode = text;
    // Each mode name is replaced by its position before parsing, so "DOWN_TO_END" becomes 3. A
    // plain number is accepted as it stands.
    for (int i = 0; i < (int)std::size (names); ++i)
        mode = mode.replace (names[i], juce::String (i));
    return parseLenientInt (mode);
}

PatternActions& ops (PageScriptRun& run)
{
    // Dereferences without a check; runActionPart calls an action only when the target and its
    // pattern exist.
    return *run.target;
}

PatternModel& targetPattern (PageScriptRun& run)
{
    return *run.getTargetPattern();
}

void pasteRandomPattern (PageScriptRun& run, const juce::StringArray& a, bool before)
{
    // Arguments: position, collection name, and an optional stop flag. The flag is on when absent
    // and, when present, only for exactly "1".
    auto pick = run.pickFrom (a[1]);
    if (pick.isEmpty())
        return;
    // The entry's header is applied to the target pattern by parseHeader, and the text it returns
    // is what gets pasted.
    pick = targetPattern (run).parseHeader (pick, false);
    const bool stopAfter = a.size() > 2 ? a[2].trim() == "1" : true;
    ops (run).pasteRandomPatternAtPosition (integerAt (a, 0, 0), pick, before, stopAfter, 0);
}

void reduceTo (PageScriptRun& run, const juce::StringArray& a, int maximum)
{
    // The maximum comes from the caller. The fourth argument is a flag that is on when absent and
    // off only for 0.
    ops (run).reduceToMaximumAmountOfNotes (decimalAt (a, 0, 0), decimalAt (a, 1, 0), maximum, integerAt (a, 3, 1) != 0);
}

/** The integer part of steps × fraction, kept in a range that cannot overflow. */
int stepAt (int steps, double fraction)
{
    // For example, 16 steps at 0.5 give 8 and 15 steps at 0.5 give 7. The result stays within
    // twice maxSteps either way.
    return truncLimited (steps * fraction, -2 * PatternActions::maxSteps, 2 * PatternActions::maxSteps, 0);
}

constexpr auto text = ArgumentForm::text;
constexpr auto list = ArgumentForm::list;
constexpr auto quoted = ArgumentForm::quotedList;

using Arguments = const juce::StringArray&;
using Text = const juce::String&;

// findAction scans this table front to back. Text-form entries use no counts; list forms give the
// fewest and most arguments, with -1 meaning no upper bound.
const std::vector<Action> actionTable{
    { "replaceWithPattern", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments)
      {
          targetPattern (run).setFromText (t);
          run.noteDeveloperInfo (t);
      } },
    { "replaceMultiStringSlotWithString", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments)
      {
          run.multiStringSlot = t;
          run.noteDeveloperInfo (t);
      } },
    { "replaceWithPatternFromMultiStringSection", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments)
      {
          // Sections in the multi-string slot are marked "!!name" followed by one separator
          // character. For example, with "!!a x!!b y" and name "a": start = 0 + 3 + 1 = 4 and the
          // next "!!" is at 5, so the pattern becomes "x". An absent key leaves the pattern
          // unchanged.
          const auto key = "!!" + t;
          const auto& slotText = run.multiStringSlot;
          const int at = slotText.indexOf (key);
          if (at < 0)
              return;
          const int start = at + key.length() + 1;
          const int next = slotText.indexOf (start, "!!");
          targetPattern (run).setFromText (slotText.substring (start, next < 0 ? slotText.length() : next));
      } },
    { "multiplyLength", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments) { ops (run).multiplyLength (parseLenientInt (t)); } },
    { "setOctave", text, 0, -1, [] (PageScriptRun& run, Text t, Arguments) { ops (run).setOctave (parseLenientInt (t)); } },
    { "shiftOctave", text, 0, -1, [] (PageScriptRun& run, Text t, Arguments) { ops (run).shiftOctave (parseLenientInt (t)); } },
    { "setPageCFX", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments) { run.page.getInputTransformer()->setFromText (t); } },
    { "setPatternCFX", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments) { targetPattern (run).getInputTransformer()->setFromText (t); } },
    { "setPatternNoteLength", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments)
      {
          // Any other text leaves the note length unchanged.
          if (t == "LENGTH_SIXTEENTH")
              targetPattern (run).setNoteLength (24);
          else if (t == "LENGTH_THIRTYSECOND")
              targetPattern (run).setNoteLength (12);
      } },
    { "setRndSource", text, 0, -1, [] (PageScriptRun& run, Text t, Arguments) { run.setRndSource (t); } },
    { "appendRandomPatternFrom", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments)
      {
          const auto pick = run.pickFrom (t);
          if (pick.isNotEmpty())
              ops (run).appendPatternText (pick);
      } },
    { "fillAreaWithRandomPatternFrom", list, 3, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          // Arguments: collection name, area start and end, and a fourth integer that defaults to
          // 1. Nothing happens when the collection gives no entry.
          const auto pick = run.pickFrom (a[0]);
          if (pick.isNotEmpty())
              ops (run).fillAreaWithRandomPatternFrom (pick, decimalAt (a, 1, 0), decimalAt (a, 2, 0), integerAt (a, 3, 1), 0);
      } },
    { "pasteRandomPatternBeforePosition", list, 2, -1,
      [] (PageScriptRun& run, Text, Arguments a) { pasteRandomPattern (run, a, true); } },
    { "pasteRandomPatternAfterPosition", list, 2, -1,
      [] (PageScriptRun& run, Text, Arguments a) { pasteRandomPattern (run, a, false); } },
    { "setPatternLength", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments) { ops (run).setPatternLength (parseLenientInt (t)); } },
    { "copyPatternAreaToSlot", list, 3, 3,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          const auto& pattern = targetPattern (run);
          const int length = pattern.getLength();
          // For example, with length 16 and fractions 0.25 and 0.5: first = 4 and last = trunc(15
          // × 0.5) = 7, so steps 4 … 7 (four steps) go to the slot named by the third argument.
          const int first = stepAt (length, decimalAt (a, 0, 0));
          const int last = stepAt (length - 1, decimalAt (a, 1, 0));
          run.slot (integerAt (a, 2, 0)) = pattern.toText (first, last - first + 1);
      } },
    { "pastePatternFromSlotToPosition", list, 2, 2,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          const auto& slotText = run.slot (integerAt (a, 0, 0));
          auto& pattern = targetPattern (run);
          // An empty slot is skipped. The position is a fraction of the pattern length.
          if (slotText.isNotEmpty())
              pattern.pasteTextAt (stepAt (pattern.getLength(), decimalAt (a, 1, 0)), slotText, false);
      } },
    { "pitchByUsingSlotData", list, 1, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          const auto& slotText = run.slot (integerAt (a, 0, 0));
          if (slotText.isNotEmpty())
              ops (run).pitchByUsingSlotData (slotText, integerAt (a, 1, 1));
      } },
    { "addValueToRndSeed", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments) { ops (run).addToRndSeed (parseLenientInt (t)); } },
    { "multiplyLengthUntilMinimumLength", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments) { ops (run).multiplyLengthUntilMinimumLength (parseLenientInt (t)); } },
    { "multiplyLengthUntilLength", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments) { ops (run).multiplyLengthUntilLength (parseLenientInt (t)); } },
    { "stretchPatternByFactor", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments)
      {
          // Factors of 1 or less are ignored, so the pattern is stretched only by 2 or more. The
          // same holds for shrinking below.
          if (const int n = parseLenientInt (t); n > 1)
              ops (run).stretchPatternByFactor (n);
      } },
    { "shrinkPatternByFactor", text, 0, -1,
      [] (PageScriptRun& run, Text t, Arguments)
      {
          if (const int n = parseLenientInt (t); n > 1)
              ops (run).shrinkPatternByFactor (n);
      } },
    { "removeStopSymbols", list, 2, 2,
      [] (PageScriptRun& run, Text, Arguments a) { ops (run).removeStopSymbols (decimalAt (a, 0, 0), decimalAt (a, 1, 0)); } },
    { "removeVelocityChanges", list, 2, 2,
      [] (PageScriptRun& run, Text, Arguments a)
      { ops (run).removeVelocityChanges (decimalAt (a, 0, 0), decimalAt (a, 1, 0)); } },
    { "multiplyVelocity", list, 3, 3,
      [] (PageScriptRun& run, Text, Arguments a)
      { ops (run).multiplyVelocity (decimalAt (a, 0, 0), decimalAt (a, 1, 0), decimalAt (a, 2, 0)); } },
    { "setMaximumNoteLength", list, 3, 3,
      [] (PageScriptRun& run, Text, Arguments a)
      { ops (run).setMaximumNoteLength (decimalAt (a, 0, 0), decimalAt (a, 1, 0), integerAt (a, 2, 0)); } },
    { "setMinimumNoteLength", list, 3, 3,
      [] (PageScriptRun& run, Text, Arguments a)
      { ops (run).setMinimumNoteLength (decimalAt (a, 0, 0), decimalAt (a, 1, 0), integerAt (a, 2, 0)); } },
    { "randomizeNoteLength", list, 4, 4,
      [] (PageScriptRun& run, Text, Arguments a)
      { ops (run).randomizeNoteLength (decimalAt (a, 0, 0), decimalAt (a, 1, 0), integerAt (a, 2, 0), integerAt (a, 3, 0)); } },
    { "randomizeVelocity", list, 3, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      { ops (run).randomizeVelocity (decimalAt (a, 0, 0), decimalAt (a, 1, 0), decimalAt (a, 2, 0), integerAt (a, 3, 0)); } },
    { "randomizeStrum", list, 4, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          ops (run).randomizeStrum (decimalAt (a, 0, 0), decimalAt (a, 1, 0), integerAt (a, 2, 0), integerAt (a, 3, 0),
                                    flagAt (a, 4, false));
      } },
    { "dontUseSameTriggerTwice", list, 2, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      { ops (run).dontUseSameTriggerTwice (decimalAt (a, 0, 0), decimalAt (a, 1, 0), integerAt (a, 2, 0) != 0); } },
    { "reduceToMaximumAmountOfNotes", list, 3, -1,
      [] (PageScriptRun& run, Text, Arguments a) { reduceTo (run, a, integerAt (a, 2, 0)); } },
    { "reduceToRelativeMaximumAmountOfNotes", list, 3, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          // For example, 10 notes with a factor of 0.3 allow 3. A pattern with fewer than 2 notes
          // allows 1, and the maximum is never below 1.
          const int notes = targetPattern (run).countNotesFrom (0.0);
          const int maximum =
              notes < 2 ? 1 : juce::jmax (1, truncLimited (notes * decimalAt (a, 2, 0), 0, PatternActions::maxSteps, 0));
          reduceTo (run, a, maximum);
      } },
    { "clearArea", list, 3, 3,
      [] (PageScriptRun& run, Text, Arguments a)
      { ops (run).clearArea (decimalAt (a, 0, 0), decimalAt (a, 1, 0), integerAt (a, 2, 0)); } },
    { "keepOnlyArea", list, 3, 3,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          // Keeps the area by clearing both sides of it. Start 0.25 and end 0.75 clear 0 … 0.25
          // and 0.76 … 1, where the 0.01 keeps the end position itself. A side is skipped when the
          // area already reaches 0 or 1.
          const double start = decimalAt (a, 0, 0), end = decimalAt (a, 1, 0);
          const int stopAtStart = integerAt (a, 2, 0);
          if (start != 0.0)
              ops (run).clearArea (0.0, start, stopAtStart);
          if (end != 1.0)
              ops (run).clearArea (end + 0.01, 1.0, stopAtStart);
      } },
    { "noOperation", text, 0, -1, [] (PageScriptRun& run, Text, Arguments) { ops (run).noOperation(); } },
    { "invertPattern", list, 2, 2,
      [] (PageScriptRun& run, Text, Arguments a) { ops (run).invertPattern (decimalAt (a, 0, 0), decimalAt (a, 1, 0)); } },
    { "copyPatternToSlot", list, 1, 1,
      [] (PageScriptRun& run, Text, Arguments a) { run.slot (integerAt (a, 0, 0)) = targetPattern (run).toTextWhole(); } },
    { "pastePatternFromSlot", list, 1, 1,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          const auto& slotText = run.slot (integerAt (a, 0, 0));
          if (slotText.isNotEmpty())
              targetPattern (run).setFromText (slotText);
      } },
    { "pitchNotes", list, 3, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      { ops (run).pitchNotes (decimalAt (a, 0, 0), decimalAt (a, 1, 0), integerAt (a, 2, 0)); } },
    { "transformScaleTriggersFromScaleAtoB", quoted, 2, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      { ops (run).transformScaleTriggersFromScaleAtoB (a[0], a[1], integerAt (a, 2, 0)); } },
    { "changeNotesViaPitchStrings", quoted, 3, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          juce::StringArray pitchTexts;
          const auto& source = a[2];
          // A third argument containing "useCollection" passes every entry of that collection
          // without drawing; an unknown name passes an empty list. Any other text is used as one
          // unquoted pitch string.
          if (source.contains ("useCollection"))
          {
              if (const auto* entries = run.generator.getCollection (source.replace ("useCollection", "").trim()))
                  pitchTexts = *entries;
          }
          else
          {
              pitchTexts.add (unquoted (source));
          }
          // Missing flags fall back one by one: positions 4 and 8–10 alternate on/off from off at
          // 3, and 6 is on, with the integer at 5 defaulting to 1000.
          ops (run).changeNotesViaPitchStrings (decimalAt (a, 0, 0), decimalAt (a, 1, 0), pitchTexts, flagAt (a, 3, false),
                                                flagAt (a, 4, true), integerAt (a, 5, 1000), flagAt (a, 6, true),
                                                flagAt (a, 7, false), flagAt (a, 8, true), flagAt (a, 9, false),
                                                flagAt (a, 10, true));
      } },
    { "pitchCurve", list, 5, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          // Points start at the fifth argument, so the minimum of five arguments gives only one
          // point and is skipped. Note the order: the area is arguments 3–4 and the integers are
          // 1–2.
          const auto points = decimalsFrom (a, 4);
          if (points.size() >= 2)
              ops (run).pitchCurve (decimalAt (a, 2, 0), decimalAt (a, 3, 0), integerAt (a, 0, 0), integerAt (a, 1, 0), points);
      } },
    { "pitchCurveFromCollection", list, 5, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          // One drawn entry supplies both the curve points and its header.
          const auto curve = curveOf (run.pickFrom (a[4]));
          if (curve.points.size() >= 2)
              ops (run).pitchCurve (decimalAt (a, 2, 0), decimalAt (a, 3, 0), integerAt (a, 0, 0), integerAt (a, 1, 0),
                                    curve.points, curve.header);
      } },
    { "velocityRange", list, 4, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      { ops (run).velocityRange (decimalAt (a, 0, 0), decimalAt (a, 1, 0), decimalAt (a, 2, 0), decimalAt (a, 3, 0)); } },
    { "velocityCurve", list, 5, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          // Points start at the seventh argument, so lists of five or six arguments have no points
          // and do nothing.
          const auto points = decimalsFrom (a, 6);
          if (points.size() >= 2)
              ops (run).velocityCurve (decimalAt (a, 4, 0), decimalAt (a, 5, 0), decimalAt (a, 0, 0), decimalAt (a, 1, 0),
                                       integerAt (a, 2, 0) != 0, integerAt (a, 3, 0), points);
      } },
    { "velocityCurveFromCollection", list, 5, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          // The name is the seventh argument; without it the pick is from the collection of no name.
          const auto curve = curveOf (run.pickFrom (a[6]));
          if (curve.points.size() >= 2)
              ops (run).velocityCurve (decimalAt (a, 4, 0), decimalAt (a, 5, 0), decimalAt (a, 0, 0), decimalAt (a, 1, 0),
                                       integerAt (a, 2, 0) != 0, integerAt (a, 3, 0), curve.points, curve.header);
      } },
    { "noteWalkAtEnd", list, 4, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          // The fourth argument may be a mode name or a number; the optional fifth is passed
          // unquoted, or empty when absent.
          ops (run).noteWalkAtEnd (decimalAt (a, 0, 0), decimalAt (a, 1, 0), integerAt (a, 2, 0), noteWalkModeOf (a[3]),
                                   a.size() > 4 ? unquoted (a[4]) : juce::String());
      } },
    { "changeSomeNotes", quoted, 5, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          // Without a sixth argument the text "none" is passed.
          ops (run).changeSomeNotes (decimalAt (a, 0, 0), decimalAt (a, 1, 0), decimalAt (a, 2, 0), integerAt (a, 3, 0),
                                     integerAt (a, 4, 0) != 0, a.size() > 5 ? unquoted (a[5]) : juce::String ("none"));
      } },
    { "changeSomeNotesViaNoteString", quoted, 4, -1,
      [] (PageScriptRun& run, Text, Arguments a) {
          ops (run).changeSomeNotesViaNoteString (decimalAt (a, 0, 0), decimalAt (a, 1, 0), decimalAt (a, 2, 0), unquoted (a[3]));
      } },
    { "addSomeNotes", quoted, 6, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      {
          // Velocity bounds are read only when both the seventh and eighth arguments are present;
          // otherwise both are 1.0.
          const bool withVelocities = a.size() >= 8;
          ops (run).addSomeNotes (decimalAt (a, 0, 0), decimalAt (a, 1, 0), integerAt (a, 2, 0), integerAt (a, 3, 0),
                                  integerAt (a, 4, 0), flagAt (a, 5, false), withVelocities ? decimalAt (a, 6, 1.0) : 1.0,
                                  withVelocities ? decimalAt (a, 7, 1.0) : 1.0);
      } },
    { "resetNoteValues", list, 2, -1,
      [] (PageScriptRun& run, Text, Arguments a)
      { ops (run).resetNoteValues (decimalAt (a, 0, 0), decimalAt (a, 1, 0), integerAt (a, 2, 1) != 0); } },
    { "makeFirstNoteZero", list, 2, 2,
      [] (PageScriptRun& run, Text, Arguments a) { ops (run).makeFirstNoteZero (decimalAt (a, 0, 0), decimalAt (a, 1, 0)); } },
};
} // namespace

//==============================================================================
const std::vector<Action>& PatchScriptActions::getActions()
{
    return actionTable;
}

const Action* PatchScriptActions::findAction (const juce::String& name)
{
    // The comparison is exact and case-sensitive. The first entry with the name wins.
    for (const auto& action : actionTable)
        if (name == action.name)
            return &action;
    return nullptr;
}

void PatchScriptActions::runActionPart (PageScriptRun& run, const juce::String& part)
{
    // Parts without "Action " are ignored, and so is everything while the run has no target
    // pattern.
    if (! part.contains ("Action ") || run.getTargetPattern() == nullptr)
        return;

    // Every occurrence of "Action " is removed, not only the leading one.
    const auto rest = part.replace ("Action ", "");
    const auto name = rest.upToFirstOccurrenceOf (":", false, false).trim();
    auto argumentText = rest.fromFirstOccurrenceOf (":", false, false).trim();
    // The substitution happens before the name is looked up, so reading the step count clears keep
    // even when the name turns out to be unknown.
    if (argumentText.contains ("currentRunNumberOfSteps"))
        argumentText = argumentText.replace ("currentRunNumberOfSteps", juce::String (run.currentRunNumberOfSteps()));

    const auto* action = findAction (name);
    if (action == nullptr)
        return;

    juce::StringArray arguments;
    // Text-form actions get the whole argument text and an empty list. Quoted lists do not split
    // at commas inside double quotes.
    if (action->form != ArgumentForm::text)
    {
        arguments = splitToStringArray (argumentText, ",", action->form == ArgumentForm::quotedList);
        // For example, copyPatternAreaToSlot takes exactly 3 arguments, so a list of 4 is dropped
        // silently.
        if (arguments.size() < action->minArguments || (action->maxArguments >= 0 && arguments.size() > action->maxArguments))
            return;
    }
    // Every action receives both the full argument text and the split list and uses whichever its
    // form needs.
    action->perform (run, argumentText, arguments);
}
