/*
 * Holds one pattern as a growing array of StepData objects, of which only the first length are in
 * use, plus per-pattern settings such as weight, mode, gate and channel. Text goes in through
 * parseHeader, which strips and applies header keywords, and then through setFromText or
 * pasteTextAt; toText writes "|"-joined steps back out. Each setter does nothing on an unchanged
 * value and otherwise sends an action message. Messages, including those forwarded from
 * inputTransformer, are dropped while the page is silent, and setters that affect playback also
 * notify the host. editStep is a separate scratch step that note lookups copy into and that
 * chord-change actions reshape.
 */
#include "patterns/PatternModel.h"

#include "patterns/PageHost.h"
#include "patterns/PageModel.h"
#include "patterns/PatternText.h"

#include <cmath>
#include <functional>

PatternModel::PatternModel (const juce::String& text, PageHost* owner)
    : editStep ("", 0, nullptr, false),
      host (owner)
{
    // editStep is tied to this pattern and four step objects exist before the text is read. The
    // transformer is muted whenever this pattern is suppressed, and its listener is removed again
    // in the destructor.
    editStep.setPattern (this);
    ensureStepObjects (4);
    setFromText (text);
    inputTransformer.setQuietWhen ([this] { return isSuppressed(); });
    inputTransformer.addActionListener (this);
}

PatternModel::~PatternModel()
{
    inputTransformer.removeActionListener (this);
}

void PatternModel::actionListenerCallback (const juce::String& message)
{
    sendGuarded (message);
}

bool PatternModel::isSuppressed() const
{
    // Without a page, a pattern is never suppressed.
    return page != nullptr && page->isSilent();
}

void PatternModel::sendGuarded (const juce::String& message)
{
    if (! isSuppressed())
        sendActionMessage (message);
}

void PatternModel::sendGuarded (const char* message)
{
    if (! isSuppressed())
        sendActionMessage (message);
}

void PatternModel::engineNotice()
{
    // When the host is notified, it releases its triggered patterns and finishes its sequence
    // players. The active, input-source and channel setters call this before sending their
    // message.
    if (host != nullptr && ! isSuppressed())
    {
        host->releaseAllTriggeredPatterns();
        host->finishSequencePlayers();
    }
}

//==============================================================================
void PatternModel::setWeight (int newWeight)
{
    if (weight == newWeight)
        return;
    weight = newWeight;
    sendGuarded ("weightChange");
}

void PatternModel::setActive (int newActive, bool markTouched)
{
    if (active == newActive)
        return;
    active = newActive;
    if (markTouched)
        hasBeenTouched = 1;
    engineNotice();
    sendGuarded ("activeChange");
}

void PatternModel::setStartHere (int newStartHere)
{
    if (startHere == newStartHere)
        return;
    startHere = newStartHere;
    sendGuarded ("startHereChange");
}

void PatternModel::setInputSource (int newInputSource)
{
    if (inputSource == newInputSource)
        return;
    inputSource = newInputSource;
    engineNotice();
    sendGuarded ("inputSourceChange");
}

void PatternModel::setChannel (int newChannel)
{
    if (channel == newChannel)
        return;
    channel = newChannel;
    engineNotice();
    sendGuarded ("inputSourceChange");
}

void PatternModel::setRepeat (int newRepeat)
{
    if (repeat == newRepeat)
        return;
    repeat = newRepeat;
    sendGuarded ("repeatChange");
}

void PatternModel::setOctShift (int newOctShift)
{
    if (octShift == newOctShift)
        return;
    octShift = newOctShift;
    sendGuarded ("octShiftChange");
}

void PatternModel::setGate (double newGate)
{
    if (gate == newGate)
        return;
    gate = newGate;
    sendGuarded ("gateChange");
}

void PatternModel::setMode (int newMode)
{
    if (mode == newMode)
        return;
    mode = newMode;
    sendGuarded ("modeChange");
}

void PatternModel::setNoteLength (int ticks)
{
    if (noteLength == ticks)
        return;
    noteLength = ticks;
    sendGuarded ("noteLengthChange");
}

void PatternModel::setDisplayStepOffset (int offset)
{
    // Negative offsets become 0.
    const int limited = offset >= maxSteps ? 496 : juce::jmax (0, offset);
    if (displayStepOffset == limited)
        return;
    displayStepOffset = limited;
    sendGuarded ("displayStepOffsetChange");
}

void PatternModel::setLength (int newLength)
{
    // The length is kept within 1..maxSteps, so a length of 0 or less becomes 1.
    const int n = juce::jlimit (1, maxSteps, newLength);
    if (n == length)
        return;

    const int oldLength = length;
    if (n < oldLength)
    {
        // Dropped steps are emptied from the end, extradata included, so a later lengthening finds
        // them blank.
        for (int i = oldLength; --i >= n;)
        {
            steps[i]->setEmpty();
            steps[i]->clearExtradata();
        }
    }
    else
    {
        ensureStepObjects (n);
        // Growing to a whole multiple of the old length tiles the old content: from 4 to 12, steps
        // 0–3 are copied into 4–7 and 8–11. Other growth leaves the new steps as they were.
        if (oldLength != 1 && n % oldLength == 0)
            for (int j = oldLength; j < n; ++j)
                steps[j]->copyFrom (*steps[j % oldLength]);
    }

    length = n;
    sendGuarded ("lengthChange");
    // An offset past the end snaps to the 16-step block holding the last step; length 20 gives
    // offset 16.
    if (displayStepOffset >= length)
        setDisplayStepOffset ((length - 1) / 16 * 16);
}

void PatternModel::ensureStepObjects (int count)
{
    // Step objects are only ever added, never removed, up to maxSteps; each new one knows its
    // index and this pattern.
    count = juce::jmin (count, maxSteps);
    while (steps.size() < count)
        steps.add (new StepData ("-", steps.size(), this, false));
}

//==============================================================================
juce::String PatternModel::parseHeader (const juce::String& text, bool apply)
{
    // Full chord takes precedence over input mode, because the second is checked only when the
    // first is absent. With apply false, the keywords are only stripped.
    auto rest = withValidUtf8 (text);
    if (rest.contains ("MODE_FULL_CHORD"))
    {
        rest = rest.replace ("MODE_FULL_CHORD", "");
        if (apply)
            setMode (2);
    }
    else if (rest.contains ("MODE_INPUT"))
    {
        rest = rest.replace ("MODE_INPUT", "");
        if (apply)
            setMode (1);
    }
    if (rest.contains ("SET_AS_CHILD"))
    {
        rest = rest.replace ("SET_AS_CHILD", "");
        if (apply)
            setInputSource (-1);
    }
    if (rest.contains ("LENGTH_THIRTYSECOND"))
    {
        rest = rest.replace ("LENGTH_THIRTYSECOND", "");
        if (apply)
            setNoteLength (12);
    }
    // Everything up to the last "]]" is header. "[[ticksPerStep12]]0|-" sets note length 12 and
    // returns "0|-"; any other ticksPerStep header sets 24.
    const int k = rest.lastIndexOf ("]]");
    if (k >= 0)
    {
        const auto header = rest.substring (0, k + 1);
        if (apply && header.contains ("ticksPerStep"))
            setNoteLength (header.contains ("ticksPerStep12") ? 12 : 24);
        rest = rest.substring (k + 2);
    }
    return rest;
}

void PatternModel::setFromText (const juce::String& text)
{
    const auto body = parseHeader (text, true).trim();
    int total = 0;
    // total comes back as the step count from splitStepTokens and sets the new length before
    // tokens fill the steps.
    const auto tokens = splitStepTokens (body, maxSteps, total);
    setLength (total);
    for (int i = 0; i < tokens.size() && i < length; ++i)
        steps[i]->setFromText (tokens[i], 100);
}

void PatternModel::pasteTextAt (int position, const juce::String& text, bool applyHeader)
{
    const auto body = parseHeader (text, applyHeader).trim();
    int total = 0;
    const auto tokens = splitStepTokens (body, maxSteps, total);
    for (int i = 0; i < tokens.size(); ++i)
    {
        // Pasting never changes the length. Tokens past the end are dropped, and a negative
        // position skips leading tokens. The 64-bit sum keeps large positions from overflowing.
        const auto target = (juce::int64)position + i;
        if (target >= length)
            break;
        if (target >= 0)
            steps[(int)target]->setFromText (tokens[i], 100);
    }
}

juce::String PatternModel::toText (int first, int count) const
{
    // first is clamped into the used steps and the end never passes length, so a negative count
    // yields an empty string.
    const int start = juce::jmax (0, juce::jmin (first, length - 1));
    const int end = (int)juce::jmin ((juce::int64)start + juce::jmax (0, count), (juce::int64)length);
    juce::StringArray tokens;
    for (int i = start; i < end; ++i)
        tokens.add (steps[i]->toText());
    return tokens.joinIntoString ("|");
}

juce::String PatternModel::toTextWhole() const
{
    return toText (0, length);
}

void PatternModel::reset (bool stepsOnly, bool resetChannel)
{
    // An empty step stays as it is; only a step that could send needs its message.
    const bool quiet = isSuppressed();
    for (auto* step : steps)
        if (! (quiet && step->isEmpty()))
            step->setEmpty();
    editStep.setNote();
    // What setFromText (defaultText) does, without reading the text: a note 0, then three empty steps.
    setLength (4);
    for (int i = 0; i < 4; ++i)
    {
        auto* step = steps[i];
        if (i == 0)
            step->setNote();
        else
            step->setEmpty();
        step->clearExtradata();
        // Each step sends through its own guard, so a silent page also mutes these.
        step->sendGuarded ("completeChange");
    }
    setDisplayStepOffset (0);
    if (stepsOnly)
        return;

    setWeight (10);
    setActive (0, false);
    setStartHere (0);
    setInputSource (0);
    setRepeat (0);
    setOctShift (0);
    setGate (1.0);
    setMode (1);
    setNoteLength (24);
    inputTransformer.reset();
    if (resetChannel)
        setChannel (1);
    hasBeenTouched = 0;
}

void PatternModel::copyFrom (const PatternModel& other)
{
    // Copying onto itself is skipped, since the reset below would wipe the source.
    if (&other == this)
        return;
    reset (false, true);
    setFromText (other.toTextWhole());
    setWeight (other.weight);
    setActive (other.active, false);
    // hasBeenTouched is assigned directly, because setActive with false does not mark it.
    hasBeenTouched = other.hasBeenTouched;
    setStartHere (other.startHere);
    setInputSource (other.inputSource);
    setRepeat (other.repeat);
    setOctShift (other.octShift);
    setGate (other.gate);
    setMode (other.mode);
    setNoteLength (other.noteLength);
    setChannel (other.channel);
    inputTransformer.setFromText (other.inputTransformer.getText());
}

//==============================================================================
StepData* PatternModel::getStep (int index, bool copyToEdit)
{
    if (length <= 0)
        return nullptr;
    // The index wraps both ways: with length 16, -1 gives 15 and 17 gives 1. Only note steps are
    // copied into editStep.
    const int i = ((index % length) + length) % length;
    auto* step = steps[i];
    if (copyToEdit && step->isNote())
        editStep.copyFrom (*step);
    return step;
}

const StepData* PatternModel::getStep (int index) const
{
    if (length <= 0)
        return nullptr;
    return steps[((index % length) + length) % length];
}

int PatternModel::getChordChangeAction() const
{
    // The first non-zero action among the pattern's own transformer and then the page's wins.
    // Failing both, the host transformer's action is returned, even if it is zero.
    if (const int own = inputTransformer.getChordChangeAction(); own != 0)
        return own;
    if (page != nullptr)
        if (const int ofPage = page->getInputTransformer()->getChordChangeAction(); ofPage != 0)
            return ofPage;
    if (host != nullptr)
        if (auto* instance = host->getInputTransformer())
            return instance->getChordChangeAction();
    return 0;
}

StepData* PatternModel::applyChordChangeAction()
{
    // Codes 1000, 1001 and 1003 reshape editStep after clearing its extradata; any other code
    // leaves it unchanged. editStep is returned in every case.
    switch (getChordChangeAction())
    {
        case 1000:
            editStep.clearExtradata();
            editStep.setStop();
            break;
        case 1001:
            editStep.clearExtradata();
            editStep.setNote();
            break;
        case 1003:
            editStep.clearExtradata();
            editStep.setStopNonChordNotes();
            break;
        default:
            break;
    }
    return &editStep;
}

bool PatternModel::needsOwnNoteHandling() const
{
    // True when a triggering page uses a scaling transformer, when any used step has a special M
    // code, or when the mode is neither 1 nor 2.
    if (page != nullptr && page->getPatternTriggerType() != 0 && inputTransformer.usesScale())
        return true;
    for (int i = 0; i < length; ++i)
        if (steps[i]->hasSpecialMCode())
            return true;
    return mode != 1 && mode != 2;
}

bool PatternModel::isTripletLength() const
{
    switch (noteLength)
    {
        case 2:
        case 4:
        case 8:
        case 16:
        case 32:
        case 64:
            return true;
        default:
            return false;
    }
}

//==============================================================================
int PatternModel::firstStepFrom (double fraction) const
{
    // trunc(length·fraction) picks the start: length 16 with 0.5 gives step 8. NaN or negative
    // gives 0, and a result past the end is capped at length, which leaves callers' loops empty.
    const double first = std::trunc (length * fraction);
    if (std::isnan (first) || first < 0)
        return 0;
    return first > length ? length : (int)first;
}

bool PatternModel::hasStopStep() const
{
    for (int i = 0; i < length; ++i)
        if (steps[i]->isStop())
            return true;
    return false;
}

namespace
{
/** The extreme of a value over the note steps in use, or fallback without notes. */
template <typename Value, typename Get, typename Better>
Value extremeOverNotes (const juce::OwnedArray<StepData>& steps, int length, Value fallback, Get get, Better better)
{
    // The first note seeds the result, so the fallback is returned only when no used step is a
    // note.
    bool any = false;
    Value result = fallback;
    for (int i = 0; i < length; ++i)
    {
        if (! steps[i]->isNote())
            continue;
        const Value v = get (*steps[i]);
        if (! any || better (v, result))
            result = v;
        any = true;
    }
    return result;
}

const auto velocityOf = [] (const StepData& s) { return s.getVelocity(); };
const auto noteValueOf = [] (const StepData& s) { return s.getNoteValue(); };
} // namespace

double PatternModel::getMaxNoteVelocity() const
{
    return extremeOverNotes (steps, length, 1.0, velocityOf, std::greater<double>());
}

double PatternModel::getMinNoteVelocity() const
{
    return extremeOverNotes (steps, length, 0.01, velocityOf, std::less<double>());
}

int PatternModel::getMaxNoteValue() const
{
    return extremeOverNotes (steps, length, 0, noteValueOf, std::greater<int>());
}

int PatternModel::getMinNoteValue() const
{
    return extremeOverNotes (steps, length, 0, noteValueOf, std::less<int>());
}

double PatternModel::getAverageNoteValue() const
{
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < length; ++i)
    {
        if (steps[i]->isNote())
        {
            sum += steps[i]->getNoteValue();
            ++count;
        }
    }
    // Without notes, the average is 0.
    return count > 0 ? sum / count : 0.0;
}

int PatternModel::countEmptyStepsFrom (double fraction, bool evenOnly) const
{
    int count = 0;
    for (int i = firstStepFrom (fraction); i < length; ++i)
        if (steps[i]->isEmpty() && (! evenOnly || i % 2 == 0))
            ++count;
    return count;
}

int PatternModel::countNotesFrom (double fraction) const
{
    int count = 0;
    for (int i = firstStepFrom (fraction); i < length; ++i)
        if (steps[i]->isNote())
            ++count;
    return count;
}

bool PatternModel::hasNoNotesOnOddSteps (double fraction) const
{
    for (int i = firstStepFrom (fraction); i < length; ++i)
        if (i % 2 == 1 && steps[i]->isNote())
            return false;
    return true;
}

int PatternModel::getMaxNoteRunLength (bool wrap) const
{
    int longest = 0;
    int run = 0; // 0: no run open
    for (int i = 0; i < length; ++i)
    {
        const auto* step = steps[i];
        // A note closes the open run and starts a new one of length 1. A following empty step
        // extends it, and a stop closes it. Steps that are none of these leave the run as it is.
        // Note, empty, empty, stop, note, empty gives 3.
        if (step->isNote())
        {
            longest = juce::jmax (longest, run);
            run = 1;
        }
        else if (step->isStop())
        {
            longest = juce::jmax (longest, run);
            run = 0;
        }
        else if (step->isEmpty() && run > 0)
        {
            ++run;
        }
    }
    // With wrap, a run still open at the end continues through the leading steps until the first
    // note or stop. Empty, note, empty thus gives 3 instead of 2.
    if (wrap && run > 0)
    {
        for (int i = 0; i < length; ++i)
        {
            const auto* step = steps[i];
            if (step->isNote() || step->isStop())
                break;
            if (step->isEmpty())
                ++run;
        }
    }
    return juce::jmax (longest, run);
}
