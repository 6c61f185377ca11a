/*
 * Edit operations that scripts and commands apply to one pattern, working through the pattern's
 * and steps' own setters. Each operation turns its fractions into a step range with area, from or
 * whole, then either edits the steps in place or builds a list of step texts and hands it to
 * setFromText. Random operations build a fresh generator from the seed on each call, so the seed,
 * the pattern pointer and areaOffset are the only state shared between calls. Most operations
 * first check that the pattern is non-null or active.
 */
#include "patterns/PatternActions.h"

#include "patterns/ClampedMath.h"

#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/PatternText.h"
#include "patterns/StepData.h"

using namespace ClampedMath;

// Nothing is checked here; pattern may be null, and each operation guards against that itself or
// works on an empty range.
PatternActions::PatternActions (PageHost* model, PatternModel* patternToEdit, int initialSeed)
    : pluginModel (model),
      pattern (patternToEdit),
      seed (initialSeed)
{
}

void PatternActions::addToRndSeed (int delta)
{
    // The sum is done in unsigned arithmetic so it wraps instead of overflowing a signed int;
    // INT_MAX plus 1 comes back as INT_MIN.
    seed = (int)(juce::uint32) ((juce::uint32)seed + (juce::uint32)delta);
}

void PatternActions::addToNoteValue (StepData& s, juce::int64 delta)
{
    // A zero offset makes no setter call, so the step is left exactly as it was.
    if (delta != 0)
        s.setNoteValue (limitedSum (s.getNoteValue(), delta, noteValueLimit));
}

void PatternActions::limitValues (StepData& s)
{
    // Adding 0 through limitedSum only clamps the current value: note value into ±noteValueLimit,
    // octave shift into ±octaveLimit, strum into ±10.
    s.setNoteValue (limitedSum (s.getNoteValue(), 0, noteValueLimit));
    s.setOctaveShift (limitedSum (s.getOctaveShift(), 0, octaveLimit));
    s.setStrum (limitedSum (s.getStrum(), 0, 10));
}

void PatternActions::readToken (StepData& s, const juce::String& token)
{
    // Script texts may carry any numbers, so each freshly read step is clamped at once.
    s.setFromText (token, 100);
    limitValues (s);
}

int PatternActions::drawBelow (juce::Random& random, int n)
{
    // The generator still advances once, so each call makes the same number of draws and later
    // draws of a seeded run do not shift.
    if (n <= 0)
    {
        random.nextInt();
        return 0;
    }
    return random.nextInt (n);
}

juce::Random PatternActions::makeRandom() const
{
    // A new generator on each call means every operation with the same seed repeats the same
    // draws; -1 takes a seed from the clock instead.
    if (seed == -1)
        return juce::Random();
    return juce::Random (seed);
}

//==============================================================================
PatternActions::Range PatternActions::area (double start, double end) const
{
    // The default range (0 … -1) is empty, so loops over it do nothing when there is no pattern.
    Range r;
    if (pattern == nullptr)
        return r;
    const int length = pattern->getLength();
    const double span = (double)(length - 1);
    r.first = truncLimited (span * start, -1, length, length);
    // Only a start above step 0 is moved by areaOffset (default 1). On 16 steps, (0, 0.5) gives 0
    // … 7 and (0.5, 1) gives 7 + 1 = 8 … 15, so the two areas share no step.
    if (r.first != 0)
        r.first += areaOffset;
    r.last = truncLimited (span * end, -1, length, -1);
    // Clamping can leave first above last, for example when the offset pushes first past the end;
    // the range is then empty.
    r.first = juce::jmax (0, r.first);
    r.last = juce::jmin (length - 1, r.last);
    return r;
}

PatternActions::Range PatternActions::from (double fraction) const
{
    Range r;
    if (pattern == nullptr)
        return r;
    const int length = pattern->getLength();
    // Uses L rather than L - 1 and no offset. On 16 steps, f 0.5 gives 8 … 15, and f 1 gives 16 …
    // 15, which is empty.
    r.first = juce::jmax (0, truncLimited (length * fraction, -1, length, length));
    r.last = length - 1;
    return r;
}

PatternActions::Range PatternActions::whole() const
{
    return from (0.0);
}

bool PatternActions::isActive() const
{
    return pattern != nullptr && pattern->isActive() != 0;
}

StepData* PatternActions::step (int index) const
{
    // There is no null check here, so callers must have checked the pattern or be looping over a
    // range that is empty when it is null.
    return pattern->getStep (index);
}

juce::Array<int> PatternActions::notesIn (Range range) const
{
    juce::Array<int> notes;
    for (int i = range.first; i <= range.last; ++i)
        if (step (i)->isNote())
            notes.add (i);
    return notes;
}

juce::StringArray PatternActions::stepTokens (const juce::String& patternText, bool applyHeader)
{
    // The header is always removed from the text and is applied to the pattern only with
    // applyHeader; the step count that the split reports is not used here.
    const auto body = pattern->parseHeader (patternText, applyHeader).trim();
    int total = 0;
    return splitStepTokens (body, maxSteps, total);
}

//==============================================================================
bool PatternActions::setPatternLength (int n)
{
    if (! isActive() || n > maxSteps || n < 1)
        return false;
    pattern->setLength (n);
    return true;
}

bool PatternActions::multiplyLength (int n)
{
    if (! isActive() || n < 1)
        return false;
    const int length = pattern->getLength();
    // The product is computed in 64 bits so large n cannot overflow before the check. 16 × 32 =
    // 512 passes; 16 × 33 = 528 returns false and leaves the pattern unchanged.
    if ((juce::int64)length * n > maxSteps)
        return false;
    const auto text = pattern->toTextWhole();
    juce::StringArray copies;
    for (int i = 0; i < n; ++i)
        copies.add (text);
    pattern->setFromText (copies.joinIntoString ("|"));
    // The whole text is written n times, joined by "|", and the length is then set to L × n.
    pattern->setLength (length * n);
    return true;
}

bool PatternActions::multiplyLengthUntilMinimumLength (int n)
{
    if (! isActive() || n < 1)
        return false;
    // n is cut to 512 before the repeat count is worked out.
    n = juce::jmin (n, maxSteps);
    const int length = pattern->getLength();
    // This is a ceiling division. L 12 and n 40 give 39 / 12 + 1 = 4 copies, which is 48 steps, at
    // least 40.
    if (length < n)
        multiplyLength ((n - 1) / length + 1);
    return true;
}

bool PatternActions::multiplyLengthUntilLength (int n)
{
    if (! multiplyLengthUntilMinimumLength (n))
        return false;
    // The repeated pattern is then cut back to exactly n; in the example, 48 steps become 40.
    pattern->setLength (juce::jmin (n, maxSteps));
    return true;
}

bool PatternActions::appendPatternText (const juce::String& patternText)
{
    if (! isActive())
        return false;
    const auto body = pattern->parseHeader (patternText, false).trim();
    int total = 0;
    // The body is split only to count its steps into total; an empty body or a sum above 512
    // rejects the append.
    splitStepTokens (body, 0, total);
    if (total == 0 || (juce::int64)pattern->getLength() + total > maxSteps)
        return false;
    const int oldLength = pattern->getLength();
    pattern->setFromText (pattern->toTextWhole() + "|" + body);
    // Only the newly appended steps are clamped.
    for (int i = oldLength; i < pattern->getLength(); ++i)
        limitValues (*step (i));
    return true;
}

void PatternActions::shrinkPatternByFactor (int factor)
{
    if (pattern == nullptr || factor < 1 || factor > pattern->getLength())
        return;
    // Steps left over after whole groups are dropped. L 10 with f 3 gives 3 steps, and old step 9
    // is lost.
    const int groups = pattern->getLength() / factor;
    juce::StringArray tokens;
    for (int g = 0; g < groups; ++g)
    {
        const int begin = g * factor;
        int chosen = -1, lastStop = -1;
        for (int i = begin; i < begin + factor; ++i)
        {
            if (step (i)->isNote())
            {
                chosen = i;
                break;
            }
            if (step (i)->isStop())
                lastStop = i;
        }
        if (chosen < 0)
            chosen = lastStop >= 0 ? lastStop : begin + factor - 1;
        tokens.add (step (chosen)->toText());
    }
    pattern->setFromText (tokens.joinIntoString ("|"));
}

void PatternActions::stretchPatternByFactor (int factor)
{
    if (pattern == nullptr || factor <= 1 || (juce::int64)pattern->getLength() * factor > maxSteps)
        return;
    juce::StringArray tokens;
    for (int i = 0; i < pattern->getLength(); ++i)
    {
        tokens.add (step (i)->toText());
        for (int k = 1; k < factor; ++k)
            tokens.add ("-");
    }
    pattern->setFromText (tokens.joinIntoString ("|"));
}

void PatternActions::rotateSteps (int offset)
{
    if (pattern == nullptr)
        return;
    const int length = pattern->getLength();
    juce::OwnedArray<StepData> copies;
    for (int i = 0; i < length; ++i)
    {
        // All steps are copied first because the loop below overwrites them in place; reading from
        // live steps would pick up values that were already shifted.
        auto* copy = copies.add (new StepData ("-", i, nullptr, true));
        copy->copyFrom (*step (i));
    }
    // This turns any offset, including a negative one, into 0 … L-1. L 8 with offset -3 gives (-3
    // + 8) % 8 = 5.
    const int shift = (int)(((juce::int64)offset % length + length) % length);
    for (int j = 0; j < length; ++j)
        step (j)->copyFrom (*copies[(j - shift + length) % length]);
}

void PatternActions::tripletize()
{
    if (pattern == nullptr || pattern->isTripletLength())
        return;
    const int length = pattern->getLength();
    // Only lengths that divide by 4 are folded; any other length gets only the note-length change
    // below.
    if (length % 4 == 0)
    {
        juce::StringArray tokens;
        for (int i = 0; i < length; i += 4)
        {
            tokens.add (step (i)->toText());
            tokens.add (step (i + 1)->toText());
            // The third triplet step takes the fourth straight step when the third is empty and
            // the fourth is not, so a late note in the group is kept.
            const bool lastWins = ! step (i + 3)->isEmpty() && step (i + 2)->isEmpty();
            tokens.add (step (lastWins ? i + 3 : i + 2)->toText());
        }
        // For example, 16 steps become 12 before the collected step texts are written.
        pattern->setLength (length / 4 * 3);
        pattern->setFromText (tokens.joinIntoString ("|"));
    }
    makeTripletLength();
}

void PatternActions::makeTripletLength()
{
    if (pattern == nullptr || pattern->isTripletLength())
        return;
    switch (pattern->getNoteLength())
    {
        case 6:
            pattern->setNoteLength (8);
            break;
        case 12:
            pattern->setNoteLength (16);
            break;
        case 24:
            pattern->setNoteLength (32);
            break;
        case 48:
        case 96:
        case 192:
        case 384:
            pattern->setNoteLength (64);
            break;
        default:
            pattern->setNoteLength (16);
            break;
    }
}

void PatternActions::multiplyNoteLength (double factor)
{
    if (pattern == nullptr || std::isnan (factor))
        return;
    // A NaN factor returned above. For example, 24 × 1.5 gives 36, while anything outside 2 … 384
    // is limited into that range.
    pattern->setNoteLength (truncLimited (pattern->getNoteLength() * factor, 2, 384, 2));
}

void PatternActions::setOctave (int octave)
{
    if (pattern != nullptr)
        pattern->setOctShift (octave);
}

void PatternActions::shiftOctave (int delta)
{
    if (pattern == nullptr || delta == 0)
        return;
    // For example, a shift of 3 plus 5 stays at 4.
    pattern->setOctShift (limitedSum (pattern->getOctShift(), delta, 4));
}

//==============================================================================
void PatternActions::fillAreaWithRandomPatternFrom (const juce::String& patternText, double start, double end, int repeatMode,
                                                    int noteOffset)
{
    if (! isActive())
        return;
    const auto tokens = stepTokens (patternText, false);
    if (tokens.isEmpty())
        return;
    const int length = pattern->getLength();
    // Unlike area, the start uses L and no offset, while the end uses L - 1. On 16 steps, (0.5, 1)
    // gives steps 8 … 15.
    const int first = juce::jmax (0, truncLimited (length * start, -1, length, length));
    const int last = juce::jmin (length - 1, truncLimited ((length - 1) * end, -1, length, -1));

    int j = 0;
    bool usedUp = false;
    for (int i = first; i <= last; ++i)
    {
        // When the tokens run out, repeatMode 1 starts again at the first token; any other mode
        // stops writing for the rest of the area.
        if (! usedUp && j >= tokens.size())
        {
            if (repeatMode == 1)
                j = 0;
            else
                usedUp = true;
        }
        auto* s = step (i);
        if (! usedUp)
        {
            readToken (*s, tokens[j++]);
            if (s->isNote())
                addToNoteValue (*s, noteOffset);
        }
        else if (repeatMode != 0)
        {
            s->setEmpty();
        }
    }
}

void PatternActions::pasteRandomPatternAtPosition (int position, const juce::String& patternText, bool before, bool stopAfter,
                                                   int noteOffset)
{
    if (! isActive())
        return;
    const auto tokens = stepTokens (patternText, false);
    const juce::int64 w = tokens.size();
    if (w == 0)
        return;
    const juce::int64 length = pattern->getLength();
    // With 4 tokens at position 10, before writes steps 6 … 9 and after writes 10 … 13, with the
    // end cut to L - 1. If before would start below 0, nothing is written at all.
    const juce::int64 first = before ? (juce::int64)position - w : (juce::int64)position;
    const juce::int64 last = (before ? juce::jmin ((juce::int64)position, length) : juce::jmin (position + w, length)) - 1;
    if (first < 0 || first >= length || last < first)
        return;
    for (auto i = first; i <= last; ++i)
    {
        auto* s = step ((int)i);
        readToken (*s, tokens[(int)(i - first)]);
        if (s->isNote())
            addToNoteValue (*s, noteOffset);
    }
    if (stopAfter)
    {
        // The step after the paste wraps to 0 at the pattern end. It becomes a stop only when
        // empty, so an existing note or stop there stays.
        auto* after = step ((int)(last + 1 == length ? 0 : last + 1));
        if (after->isEmpty())
            after->setStop();
    }
}

//==============================================================================
void PatternActions::removeRepeatedStops()
{
    if (pattern == nullptr)
        return;
    // afterStop is true after a stop until the next note, and any further stop in that stretch is
    // emptied. N S - S becomes N S - -.
    bool afterStop = false;
    for (int i = 0; i < pattern->getLength(); ++i)
    {
        auto* s = step (i);
        if (s->isNote())
            afterStop = false;
        else if (s->isStop())
        {
            if (afterStop)
                s->setEmpty();
            afterStop = true;
        }
    }
}

void PatternActions::removeStops()
{
    const auto range = whole();
    for (int i = range.first; i <= range.last; ++i)
        if (step (i)->isStop())
            step (i)->setEmpty();
}

void PatternActions::removeStopSymbols (double start, double end)
{
    const auto range = area (start, end);
    for (int i = range.first; i <= range.last; ++i)
        if (step (i)->isStop())
            step (i)->setEmpty();
}

void PatternActions::limitNoteLength (int n)
{
    if (pattern == nullptr || n < 1)
        return;
    // counter counts the steps since the last note or stop. Once it reaches n, each following step
    // is set to a stop, and removeRepeatedStops then keeps only the first. With n 2, N - - -
    // becomes N - S -.
    int counter = -1;
    for (int i = 0; i < pattern->getLength(); ++i)
    {
        auto* s = step (i);
        if (s->isNote() || s->isStop())
            counter = -1;
        ++counter;
        if (counter >= n)
            s->setStop();
    }
    removeRepeatedStops();
}

void PatternActions::setMaximumNoteLength (double start, double end, int n)
{
    const auto range = area (start, end);
    // e starts far below zero, so steps before the first note in the area never receive a stop.
    int e = -10000;
    for (int i = range.first; i <= range.last; ++i)
    {
        auto* s = step (i);
        // An empty first step becomes a stop, so a note from before the area does not sound into
        // it.
        if (i == range.first && s->isEmpty())
            s->setStop();
        if (s->isNote())
            e = 0;
        else if (s->isStop())
            e = -10000;
        ++e;
        // With n 2, N - - - becomes N - S -: the note's step gives e 1, the next empty step e 2,
        // and the third empty step has e 3 > 2 and becomes a stop.
        if (e > n && s->isEmpty())
        {
            s->setStop();
            e = -10000;
        }
    }
}

void PatternActions::setMinimumNoteLength (double start, double end, int n)
{
    const auto range = area (start, end);
    int e = -10000;
    // pending marks a stop that came too early and was emptied; the stop is placed again at the
    // first step where e exceeds n.
    bool pending = false;
    for (int i = range.first; i <= range.last; ++i)
    {
        auto* s = step (i);
        if (i == range.first && s->isEmpty())
            s->setStop();
        if (s->isNote())
        {
            e = 1;
            pending = false;
        }
        else
        {
            ++e;
            if (s->isStop())
                pending = true;
        }
        if (pending)
        {
            // With n 3, N S - - - becomes N - - S -: the stop at e 2 is emptied, and a stop is set
            // at step 3, where e is 4.
            if (e > n)
            {
                s->setStop();
                e = -10000;
                pending = false;
            }
            else if (s->isStop())
            {
                s->setEmpty();
            }
        }
    }
}

void PatternActions::randomizeLengths (Range range, int minSteps, int maxSteps)
{
    auto random = makeRandom();
    juce::int64 target = -1;
    for (int i = range.first; i <= range.last; ++i)
    {
        auto* s = step (i);
        if (s->isNote())
            target = (juce::int64)i + minSteps + drawBelow (random, spanOf (minSteps, maxSteps));
        else if (i == target)
            s->setStop();
        else if (s->isStop() && target != -1)
            s->setEmpty();
    }
}

void PatternActions::randomizeNoteLength (double start, double end, int minSteps, int maxSteps)
{
    randomizeLengths (area (start, end), minSteps, maxSteps);
}

void PatternActions::randomizeNoteLengthInSteps (int minSteps, int maxSteps)
{
    randomizeLengths (whole(), minSteps, maxSteps);
}

void PatternActions::stopFrom (double fraction)
{
    if (! isActive())
        return;
    const auto range = from (fraction);
    for (int i = range.first; i <= range.last; ++i)
    {
        step (i)->setStop();
        step (i)->clearExtradata();
    }
}

void PatternActions::clearArea (double start, double end, int stopAtStart)
{
    const auto range = area (start, end);
    for (int i = range.first; i <= range.last; ++i)
    {
        if (i == range.first && stopAtStart == 1)
            step (i)->setStop();
        else
            step (i)->setEmpty();
    }
}

void PatternActions::invertPattern (double start, double end)
{
    const auto range = area (start, end);
    if (range.isEmpty())
        return;
    // An empty first step is made a stop here and then turned into a note by the loop. - N - S
    // becomes N S - N.
    if (step (range.first)->isEmpty())
        step (range.first)->setStop();
    for (int i = range.first; i <= range.last; ++i)
    {
        auto* s = step (i);
        if (s->isNote())
            s->setStop();
        else if (s->isStop())
            s->setNote();
    }
}

//==============================================================================
void PatternActions::removeNotesFrom (double fraction)
{
    if (! isActive())
        return;
    pattern->getInputTransformer()->setChordChangeAction (0);
    const auto range = from (fraction);
    for (int i = range.first; i <= range.last; ++i)
    {
        auto* s = step (i);
        if (s->isNote())
        {
            s->setEmpty();
            s->clearExtradata();
        }
    }
}

void PatternActions::reduceToMaximumAmountOfNotes (double start, double end, int maxNotes, bool asStop)
{
    auto candidates = notesIn (area (start, end));
    // The number removed is the note count minus maxNotes, never more than the note count. With 5
    // notes, maxNotes 2 removes 3, and maxNotes -4 removes all 5.
    const auto excess = juce::jmin ((juce::int64)candidates.size(), (juce::int64)candidates.size() - maxNotes);
    if (excess <= 0)
        return;
    auto random = makeRandom();
    for (juce::int64 k = 0; k < excess; ++k)
    {
        // Each chosen step is taken out of the candidate list, so no step is chosen twice; the
        // result depends on the order of the draws.
        const int pick = drawBelow (random, candidates.size());
        auto* s = step (candidates[pick]);
        if (asStop)
            s->setStop();
        else
            s->setEmpty();
        candidates.remove (pick);
    }
}

void PatternActions::thinOutNotes (double fraction, double share, bool asStop)
{
    if (! isActive())
        return;
    const int grid = pattern->isTripletLength() ? 12 : 16;
    juce::Array<int> candidates;
    // Notes on multiples of the grid (steps 0, 16, 32 …, or 0, 12, 24 … for triplet lengths) are
    // never candidates, so they are always kept.
    for (int i : notesIn (from (fraction)))
        if (i % grid != 0)
            candidates.add (i);
    const int n = shareOf (candidates.size(), share);
    auto random = makeRandom();
    for (int k = 0; k < n; ++k)
    {
        const int pick = drawBelow (random, candidates.size());
        auto* s = step (candidates[pick]);
        if (asStop)
            s->setStop();
        else
            s->setEmpty();
        candidates.remove (pick);
    }
}

void PatternActions::clearAllExtradata()
{
    const auto range = whole();
    for (int i = range.first; i <= range.last; ++i)
        step (i)->clearExtradata();
}

void PatternActions::clearExtradataFrom (double fraction)
{
    if (! isActive())
        return;
    const auto range = from (fraction);
    for (int i = range.first; i <= range.last; ++i)
        step (i)->clearExtradata();
}
