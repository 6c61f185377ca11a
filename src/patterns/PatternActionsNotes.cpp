// The PatternActions operations on note values, velocities and strum.
#include "patterns/ClampedMath.h"
#include "patterns/PageModel.h"
#include "patterns/PatternActions.h"
#include "patterns/PatternModel.h"
#include "patterns/StepData.h"

using namespace ClampedMath;

namespace
{
/** A step read from a token, for its values only: it belongs to no pattern and sends nothing. */
struct TokenStep
{
    explicit TokenStep (const juce::String& token)
        : step ("-", 0, nullptr, true)
    {
        step.setFromText (token, 100);
    }
    StepData step;
};

// Surrounding whitespace is ignored, so " - " also counts as a rest. Callers drop rest tokens so
// that only note tokens are ever drawn or applied.
bool isRestToken (const juce::String& token)
{
    const auto t = token.trim();
    return t == "#" || t == "-";
}
} // namespace

//==============================================================================
void PatternActions::pitchNotes (double start, double end, int delta)
{
    // Only the indices that notesIn returns for the area are shifted, each through addToNoteValue.
    for (int i : notesIn (area (start, end)))
        addToNoteValue (*step (i), delta);
}

void PatternActions::resetNoteValues (double start, double end, bool octaveToo)
{
    for (int i : notesIn (area (start, end)))
    {
        step (i)->setNoteValue (0);
        // The octave shift is reset only on request, so by default a note keeps its octave while
        // its value returns to 0.
        if (octaveToo)
            step (i)->setOctaveShift (0);
    }
}

void PatternActions::makeFirstNoteZero (double start, double end)
{
    const auto notes = notesIn (area (start, end));
    // An area without notes leaves the pattern unchanged; otherwise only the earliest note in the
    // area is touched.
    if (! notes.isEmpty())
        step (notes.getFirst())->setNoteValue (0);
}

void PatternActions::dontUseSameTriggerTwice (double start, double end, bool allowDown)
{
    // A start of 1000 means the first note is compared against nothing real, so it stays as it is
    // unless its value is 1000.
    int previous = 1000;
    for (int i : notesIn (area (start, end)))
    {
        auto* s = step (i);
        if (s->getNoteValue() == previous)
            addToNoteValue (*s, allowDown && s->getNoteValue() > 0 ? -1 : 1);
        previous = s->getNoteValue();
    }
}

void PatternActions::noteWalkAtEnd (double start, double end, int count, int walkType, const juce::String& afterText)
{
    const auto range = area (start, end);
    if (range.isEmpty())
        return;
    const auto notes = notesIn (range);
    const bool withAfterText = afterText.isNotEmpty();

    // With fewer than two notes there is nothing to walk. The after-text can then only fill the
    // area's first step, and only if that step is empty.
    if (notes.size() < 2)
    {
        if (withAfterText && step (range.first)->isEmpty())
            readToken (*step (range.first), afterText);
        return;
    }

    // w is count clamped to the number of notes. first and last are read before the loop writes,
    // so the walk is based on the original values of the first walked note and of the final note.
    const int w = juce::jlimit (0, notes.size(), count);
    if (w > 0)
    {
        const juce::int64 first = step (notes[notes.size() - w])->getNoteValue();
        const juce::int64 last = step (notes.getLast())->getNoteValue();
        for (int k = 0; k < w; ++k)
        {
            auto* s = step (notes[notes.size() - w + k]);
            const juce::int64 old = s->getNoteValue();
            juce::int64 value;
            // The walk types, traced with w=3, first=5, last=7: default and 1 give 5,6,7; 2 gives
            // 5,4,3; 3 gives 9,8,7; 4 gives 0,1,2; 5 gives 2,1,0. Types 6 and 7 move each old
            // value by k+1 up or down, and 8 keeps it.
            switch (walkType)
            {
                case 1:
                    value = last - w + 1 + k;
                    break;
                case 2:
                    value = first - k;
                    break;
                case 3:
                    value = last + w - 1 - k;
                    break;
                case 4:
                    value = k;
                    break;
                case 5:
                    value = w - 1 - k;
                    break;
                case 6:
                    value = old + k + 1;
                    break;
                case 7:
                    value = old - k - 1;
                    break;
                case 8:
                    value = old;
                    break;
                default:
                    value = first + k;
                    break;
            }
            // Only a changed value is written, and it goes through limitedSum against
            // noteValueLimit.
            if (value != old)
                s->setNoteValue (limitedSum (value, 0, noteValueLimit));
        }
    }

    if (! withAfterText)
        return;
    const int length = pattern->getLength();
    // The after-step is the one following the area; it wraps to step 0 when the area ends on the
    // pattern's last step.
    const int after = range.last + 1 >= length ? 0 : range.last + 1;
    if (! step (after)->isEmpty())
        return;
    // Without wrapping, a stop between the last note and the after-step blocks the write. After
    // wrapping to step 0, this check is skipped.
    if (after != 0)
        for (int i = notes.getLast() + 1; i < after; ++i)
            if (step (i)->isStop())
                return;
    readToken (*step (after), afterText);
}

void PatternActions::applyCurveHeader (const juce::String& header, const juce::Array<double>& points)
{
    // Only a curve that is drawn brings its header.
    if (pattern != nullptr && header.isNotEmpty() && points.size() >= 2)
        pattern->parseHeader (header, true);
}

// Each note step in the range gets a position v from 0 to 1 across the range. The n points form
// n-1 linear segments; the segment holding v is interpolated and the result is handed to apply.
void PatternActions::applyCurve (Range range, const juce::Array<double>& points, int curveType,
                                 const std::function<void (StepData&, double)>& apply)
{
    const int n = points.size();
    if (n < 2 || range.isEmpty())
        return;
    const int span = range.last - range.first;
    for (int u = 0; u <= span; ++u)
    {
        auto* s = step (range.first + u);
        if (! s->isNote())
            continue;
        // A single-step area sits at the curve's start.
        const double v = span == 0 ? 0.0 : (double)u / span;
        // The jmin keeps v=1 inside the last segment. With 3 points over span 4: u=2 gives v=0.5,
        // segment 1, c=0, so y=points[1]. u=4 gives v=1, segment 1, c=1, so y=points[2].
        const int segment = juce::jmin ((int)std::trunc (v * (n - 1)), n - 2);
        double c = (v - (double)segment / (n - 1)) * (n - 1);
        // Curve type 1 eases c with a half cosine: c=0 stays about 0, c=0.5 about 0.5, c=1 about
        // 1, with flatter ends.
        if (curveType == 1)
            c = (std::cos ((1.0 - c) * 3.14159) + 1.0) * 0.5;
        const double y = points[segment] + (points[segment + 1] - points[segment]) * c;
        // A non-finite y, for example from non-finite points, leaves that step untouched.
        if (std::isfinite (y))
            apply (*s, y);
    }
}

void PatternActions::pitchCurve (double start, double end, int amount, int curveType, const juce::Array<double>& points,
                                 const juce::String& header)
{
    applyCurveHeader (header, points);
    applyCurve (area (start, end), points, curveType,
                [amount] (StepData& s, double y)
                {
                    // Scaling by 0.999 keeps y=1 just below amount+1, e.g. amount 11 gives 11.988.
                    // truncLimited then bounds the change to ±2·noteValueLimit.
                    const double delta = 0.999 * ((double)amount + 1.0) * y;
                    addToNoteValue (s, truncLimited (delta, -2 * noteValueLimit, 2 * noteValueLimit, 0));
                });
}

void PatternActions::velocityCurve (double start, double end, double low, double high, bool multiply, int curveType,
                                    const juce::Array<double>& points, const juce::String& header)
{
    applyCurveHeader (header, points);
    applyCurve (area (start, end), points, curveType,
                [=] (StepData& s, double y)
                {
                    // y maps linearly onto low..high, so y=0.5 with low 0.2 and high 0.6 gives
                    // 0.4. With multiply set, that figure scales the note's current velocity
                    // instead of replacing it.
                    double velocity = y * (high - low) + low;
                    if (multiply)
                        velocity *= s.getVelocity();
                    if (! std::isnan (velocity))
                        s.setVelocity (juce::jlimit (0.0, 1.0, velocity));
                });
}

void PatternActions::changeNotes (juce::Array<int> candidates, double share, int maxSteps, bool upOnly,
                                  const juce::String& extradata, bool alwaysDrawDelta)
{
    if (candidates.isEmpty())
        return;
    // candidates is a local copy. Each pick is removed from it, so no step is changed twice within
    // one call.
    const int n = shareOf (candidates.size(), share);
    auto random = makeRandom();
    for (int k = 0; k < n; ++k)
    {
        const int pick = drawBelow (random, candidates.size());
        auto* s = step (candidates[pick]);
        // A pitch change is made only when a delta is forced or maxSteps is non-zero. Its size is
        // 1 plus drawBelow(maxSteps), and its sign is random unless upOnly is set.
        if (alwaysDrawDelta || maxSteps != 0)
        {
            const juce::int64 delta = 1 + drawBelow (random, maxSteps);
            if (upOnly)
                addToNoteValue (*s, delta);
            else
                addToNoteValue (*s, drawBelow (random, 2) == 1 ? -delta : delta);
        }
        // The text "none" leaves each step's extradata as it is.
        if (extradata != "none")
            s->setExtradataFromText (extradata);
        candidates.remove (pick);
    }
}

void PatternActions::changeSomeNotes (double start, double end, double share, int maxSteps, bool upOnly,
                                      const juce::String& extradata)
{
    // From the area variant, maxSteps 0 changes only extradata.
    changeNotes (notesIn (area (start, end)), share, maxSteps, upOnly, extradata, false);
}

void PatternActions::changeSomeNotesRandomly (double fraction, double share, int maxSteps, bool upOnly,
                                              const juce::String& extradata)
{
    if (isActive())
        changeNotes (notesIn (from (fraction)), share, maxSteps, upOnly, extradata, true);
}

void PatternActions::changeSomeNotesViaNoteString (double start, double end, double share, const juce::String& patternText)
{
    if (pattern == nullptr)
        return;
    juce::StringArray tokens;
    // Only note tokens of the string take part; a string made only of rests does nothing.
    for (const auto& token : stepTokens (patternText, true))
        if (! isRestToken (token))
            tokens.add (token);
    if (tokens.isEmpty())
        return;

    auto candidates = notesIn (area (start, end));
    const int n = shareOf (candidates.size(), share);
    auto random = makeRandom();
    for (int k = 0; k < n; ++k)
    {
        const int pick = drawBelow (random, candidates.size());
        auto* s = step (candidates[pick]);
        const TokenStep token (tokens[drawBelow (random, tokens.size())]);
        // Each picked note gets a randomly chosen token's note value added to it. The token's
        // octave shift is added only when it is non-zero, bounded by octaveLimit.
        addToNoteValue (*s, token.step.getNoteValue());
        if (token.step.getOctaveShift() != 0)
            s->setOctaveShift (limitedSum (s->getOctaveShift(), token.step.getOctaveShift(), octaveLimit));
        candidates.remove (pick);
    }
}

void PatternActions::changeNotesViaPitchStrings (double start, double end, const juce::StringArray& pitchStrings, bool add,
                                                 bool wrap, int stepsPerLoop, bool keepVelocity, bool keepOctave, bool keepStrum,
                                                 bool keepExtradata, bool newStringEachLoop)
{
    if (pattern == nullptr || pitchStrings.isEmpty())
        return;
    const auto range = area (start, end);
    auto random = makeRandom();
    juce::StringArray tokens;
    // t walks the current string's tokens and advances only on note steps. j counts every step of
    // the area and marks the end of each stepsPerLoop-long loop.
    int t = 0, j = 0;
    bool pick = true;
    for (int i = range.first; i <= range.last; ++i)
    {
        if (pick)
        {
            tokens.clearQuick();
            // A chosen string with no note tokens ends the whole action at this point, leaving any
            // steps already changed as they are.
            for (const auto& token : stepTokens (pitchStrings[drawBelow (random, pitchStrings.size())], true))
                if (! isRestToken (token))
                    tokens.add (token);
            if (tokens.isEmpty())
                return;
            t = 0;
            pick = false;
        }

        auto* s = step (i);
        if (s->isNote())
        {
            // When the tokens run out and wrap is off, the note is set from a step read from "-".
            const TokenStep token (t < tokens.size() ? tokens[t] : juce::String ("-"));
            const auto& read = token.step;
            if (add)
                addToNoteValue (*s, read.getNoteValue());
            else
                s->setNoteValue (limitedSum (read.getNoteValue(), 0, noteValueLimit));
            if (! keepVelocity)
                s->setVelocity (limitedVelocity (read.getVelocity(), 0.0, 1.0));
            if (! keepOctave)
                s->setOctaveShift (limitedSum (read.getOctaveShift(), 0, octaveLimit));
            if (! keepStrum)
                s->setStrum (limitedSum (read.getStrum(), 0, 10));
            if (! keepExtradata)
                s->setExtradataFromText (read.extradataToText());
            ++t;
        }

        // At each loop end, a new string is drawn or the same string restarts. With stepsPerLoop 4
        // and tokens "0|2", steps 0–3 get 0, 2, then "-" twice, and step 4 starts again at 0.
        if (++j == stepsPerLoop)
        {
            j = 0;
            if (newStringEachLoop)
                pick = true;
            else
                t = 0;
        }
        // With wrap on, running out of tokens restarts (or re-draws) immediately, without waiting
        // for the loop end.
        if (t >= tokens.size() && wrap)
        {
            if (newStringEachLoop)
                pick = true;
            else
                t = 0;
        }
    }
}

void PatternActions::pitchByUsingSlotData (const juce::String& patternText, int mode)
{
    if (! isActive())
        return;
    const auto tokens = stepTokens (patternText, false);
    const int w = tokens.size();
    if (w == 0)
        return;
    const int length = pattern->getLength();
    int offset = 0;
    for (int i = 0; i < length; ++i)
    {
        // Mode 1 repeats the tokens cyclically. Other modes stretch them over the pattern: with
        // length 8 and 2 tokens, steps 0–3 take token 0, steps 4–6 token 1, and step 7 gets index
        // 2, which the guard below covers.
        const int index = mode == 1 ? i % w : (int)((double)i / juce::jmax (length - 1, 1) * w);
        const TokenStep token (index < w ? tokens[index] : juce::String());
        // offset keeps the last note token's value through rest tokens, so it keeps applying until
        // the next note token.
        if (token.step.isNote())
            offset = token.step.getNoteValue();
        auto* s = step (i);
        if (s->isNote() && offset != 0)
            addToNoteValue (*s, offset);
    }
}

juce::StringArray PatternActions::transformScaleTriggersFromScaleAtoB (const juce::String& scaleA, const juce::String& scaleB,
                                                                       int flag)
{
    juce::ignoreUnused (flag);
    juce::String current;
    if (pattern != nullptr)
        if (auto* page = pattern->getPage())
            current = page->getScaleModel()->getScaleName();
    // Both scales come back trimmed, with "currentScale" replaced by the scale name of the
    // pattern's page. That name is empty when there is no pattern or page.
    return { scaleA.replace ("currentScale", current).trim(), scaleB.replace ("currentScale", current).trim() };
}

void PatternActions::addNotes (juce::Array<int> candidates, int count, int minNote, int maxNote, double minVelocity,
                               double maxVelocity)
{
    // count is clamped to the number of candidates; picked steps are removed so none is filled
    // twice.
    const int n = juce::jlimit (0, candidates.size(), count);
    if (n == 0)
        return;
    auto random = makeRandom();
    for (int k = 0; k < n; ++k)
    {
        const int pick = drawBelow (random, candidates.size());
        auto* s = step (candidates[pick]);
        s->setNote();
        // The note value is minNote plus drawBelow over spanOf(minNote, maxNote), taken through
        // limitedSum against noteValueLimit.
        s->setNoteValue (limitedSum (minNote, drawBelow (random, spanOf (minNote, maxNote)), noteValueLimit));
        double velocity = minVelocity + random.nextDouble() * (maxVelocity - minVelocity);
        // Velocities above 0.98 snap to full velocity.
        if (velocity > 0.98)
            velocity = 1.0;
        s->setVelocity (limitedVelocity (velocity, 0.0, 1.0));
        candidates.remove (pick);
    }
}

void PatternActions::addSomeNotes (double start, double end, int count, int minNote, int maxNote, bool evenOnly,
                                   double minVelocity, double maxVelocity)
{
    if (! isActive())
        return;
    const auto range = area (start, end);
    juce::Array<int> candidates;
    // Candidates are empty steps of the area, and only even indices when evenOnly is set.
    for (int i = range.first; i <= range.last; ++i)
        if (step (i)->isEmpty() && (! evenOnly || i % 2 == 0))
            candidates.add (i);
    addNotes (candidates, count, minNote, maxNote, minVelocity, maxVelocity);
}

void PatternActions::addRandomNotes (double fraction, int count, int minNote, int maxNote, bool evenOnly, double minVelocity,
                                     double maxVelocity)
{
    if (! isActive())
        return;
    const auto range = from (fraction);
    juce::Array<int> candidates;
    // Same candidate rule as addSomeNotes, but counted from the fraction onward.
    for (int i = range.first; i <= range.last; ++i)
        if (step (i)->isEmpty() && (! evenOnly || i % 2 == 0))
            candidates.add (i);
    addNotes (candidates, count, minNote, maxNote, minVelocity, maxVelocity);
}

//==============================================================================
void PatternActions::resetVelocities()
{
    for (int i : notesIn (whole()))
        step (i)->setVelocity (1.0);
}

void PatternActions::removeVelocityChanges (double start, double end)
{
    for (int i : notesIn (area (start, end)))
        step (i)->setVelocity (1.0);
}

void PatternActions::multiplyVelocities (double factor)
{
    // A factor of 1.0 is skipped here as a no-op. multiplyVelocity below still runs with it.
    if (factor == 1.0 || std::isnan (factor))
        return;
    for (int i : notesIn (whole()))
        step (i)->setVelocity (limitedVelocity (step (i)->getVelocity() * factor, 0.0, 1.0));
}

void PatternActions::multiplyVelocity (double start, double end, double factor)
{
    if (std::isnan (factor))
        return;
    for (int i : notesIn (area (start, end)))
        step (i)->setVelocity (limitedVelocity (step (i)->getVelocity() * factor, 0.0, 1.0));
}

void PatternActions::normalizeVelocities()
{
    const auto notes = notesIn (whole());
    if (notes.isEmpty())
        return;
    // Starting at 0.01 keeps the divisor from going below 0.01. Velocities 0.25 and 0.5 become 0.5
    // and 1.0.
    double highest = 0.01;
    for (int i : notes)
        highest = juce::jmax (highest, step (i)->getVelocity());
    // When the loudest note is already at 1.0, nothing changes.
    if (highest == 1.0 || std::isnan (highest))
        return;
    for (int i : notes)
        step (i)->setVelocity (juce::jmin (1.0, step (i)->getVelocity() / highest));
}

void PatternActions::cleanStopsAndNormalizeVelocity()
{
    // Stops are cleaned before the velocities are scaled.
    removeRepeatedStops();
    normalizeVelocities();
}

void PatternActions::velocityRange (double start, double end, double minVelocity, double maxVelocity)
{
    const auto notes = notesIn (area (start, end));
    if (notes.isEmpty())
        return;
    double lo = step (notes.getFirst())->getVelocity(), hi = lo;
    for (int i : notes)
    {
        lo = juce::jmin (lo, step (i)->getVelocity());
        hi = juce::jmax (hi, step (i)->getVelocity());
    }
    for (int i : notes)
    {
        auto* s = step (i);
        // The area's velocities are stretched linearly from lo..hi onto minVelocity..maxVelocity.
        // With lo 0.2, hi 0.6 and target 0.5..1, a note at 0.4 becomes 0.75. When all are equal,
        // each gets maxVelocity.
        const double velocity =
            lo == hi ? maxVelocity : (s->getVelocity() - lo) / (hi - lo) * (maxVelocity - minVelocity) + minVelocity;
        if (! std::isnan (velocity))
            s->setVelocity (juce::jlimit (0.0, 1.0, velocity));
    }
}

void PatternActions::randomizeVelocity (double start, double end, double amount, int mode)
{
    const auto notes = notesIn (area (start, end));
    if (notes.isEmpty())
        return;
    auto random = makeRandom();
    for (int i : notes)
    {
        auto* s = step (i);
        const double r = random.nextDouble();
        double velocity = s->getVelocity();
        // Mode 0 lowers by up to amount, mode 1 raises by up to amount, and any other mode moves
        // within ±amount/2. The result never drops below 0.01.
        if (mode == 0)
            velocity -= r * amount;
        else if (mode == 1)
            velocity += r * amount;
        else
            velocity += r * amount - amount * 0.5;
        if (! std::isnan (velocity))
            s->setVelocity (juce::jlimit (0.01, 1.0, velocity));
    }
}

void PatternActions::randomizeVelocities (double amount, double probabilityFull, double amountFull, double probabilityOther)
{
    const auto notes = notesIn (whole());
    if (notes.isEmpty())
        return;
    auto random = makeRandom();
    for (int i : notes)
    {
        auto* s = step (i);
        double velocity = s->getVelocity();
        // Notes below full velocity change with probabilityOther, by up to amount in a random
        // direction. Full-velocity notes change with probabilityFull and can only drop, by up to
        // amountFull. The floor is 0.02.
        if (velocity != 1.0)
        {
            if (! (random.nextDouble() <= probabilityOther))
                continue;
            const bool up = (random.nextInt() & 1) != 0;
            const double d = random.nextDouble();
            velocity = up ? velocity + d * amount : velocity - d * amount;
        }
        else
        {
            if (! (random.nextDouble() <= probabilityFull))
                continue;
            velocity -= random.nextDouble() * amountFull;
        }
        if (! std::isnan (velocity))
            s->setVelocity (juce::jlimit (0.02, 1.0, velocity));
    }
}

void PatternActions::randomizeStrum (double start, double end, int minStrum, int maxStrum, bool relative)
{
    const auto notes = notesIn (area (start, end));
    if (notes.isEmpty())
        return;
    auto random = makeRandom();
    for (int i : notes)
    {
        auto* s = step (i);
        // The value is minStrum plus drawBelow over spanOf(minStrum, maxStrum). It is computed in
        // 64 bits so that adding the current strum cannot overflow before the clamp to -10..10.
        juce::int64 strum = (juce::int64)minStrum + drawBelow (random, spanOf (minStrum, maxStrum));
        if (relative)
            strum += s->getStrum();
        s->setStrum ((int)juce::jlimit ((juce::int64)-10, (juce::int64)10, strum));
    }
}
