/*
 * Implements a pattern step: reading and writing its text token, field setters that broadcast
 * change messages, and the keyed "extradata" lists. Each setter compares before it changes and
 * sends only on a real change, while the type setters always send; every message goes through
 * sendGuarded, so a silent step or page sends none. setFromText takes out the "{…}" group, picks
 * stop, empty or note, removes each mark it reads from the remaining text and reads what is left
 * as the note value, then rebuilds the extradata from the group. toText does the reverse, writing
 * extradata in a fixed key order so that the text reads back the same.
 */
#include "patterns/StepData.h"

#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/PatternText.h"

#include <cmath>

namespace
{
/** The allowed keys in the order they are written: by their character code modulo 9, "v" before
    "m" and "s" before "a" where two share a place. */
constexpr const char* writtenKeyOrder = "-vmnogrsa#";

/** Integer content of a mark: an optional minus sign and at least one digit, nothing else. */
bool isSignedInteger (const juce::String& text)
{
    // A lone "-" leaves no digits and fails; "-5" passes, "5-" and "+5" fail.
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    return digits.isNotEmpty() && digits.containsOnly ("0123456789");
}

/** The text between the first opener (e.g. "V(") and the first ")" after it; false when there is none. */
bool findMark (const juce::String& text, const juce::String& opener, juce::String& inner)
{
    const int start = text.indexOf (opener);
    if (start < 0)
        return false;
    // The ")" is searched only after the opener, so "V(12" with no ")" finds no mark.
    const int close = text.indexOfChar (start + opener.length(), ')');
    if (close < 0)
        return false;
    inner = text.substring (start + opener.length(), close);
    return true;
}

int percentOf (double velocity)
{
    const double scaled = velocity * 100.0;
    if (std::isnan (scaled))
        return 0;
    // Clamping first keeps the later casts to int inside its range, since casting an out-of-range
    // double is undefined.
    const double limited = juce::jlimit (-2147483648.0, 2147483647.0, scaled);
    // A percentage read from text comes back as itself (0.29 × 100 is 28.999…), other values truncate.
    const double nearest = std::round (limited);
    // The tolerance is relative to the size of the value: 0.29 gives 28.999999999999996, within
    // 2.9e-8 of 29, so it returns 29, while 0.295 gives 29.5 and truncates to 29.
    if (std::abs (limited - nearest) <= 1.0e-9 * juce::jmax (1.0, std::abs (nearest)))
        return (int)nearest;
    return (int)std::trunc (limited);
}
} // namespace

StepData::StepData (const juce::String& token, int stepIndex, PatternModel* owner, bool isSilent)
    : pattern (owner),
      index (stepIndex),
      silent (isSilent)
{
    // With "-" the member defaults stand, so the step is empty.
    if (token != "-")
        setFromText (token, 100);
}

StepData::~StepData() = default;

bool StepData::isQuiet() const
{
    // The step's own flag is checked before the owning pattern's page.
    if (silent)
        return true;
    if (pattern != nullptr)
        if (auto* page = pattern->getPage())
            return page->isSilent();
    return false;
}

void StepData::sendGuarded (const juce::String& message)
{
    if (! isQuiet())
        sendActionMessage (message);
}

void StepData::sendGuarded (const char* message)
{
    if (! isQuiet())
        sendActionMessage (message);
}

// Writes the flags only; each caller sends its own message.
void StepData::setFlags (bool isEmptyStep, bool isStopStep, bool isNoteStep, bool isStopNonChord, int type)
{
    empty = isEmptyStep;
    stop = isStopStep;
    note = isNoteStep;
    stopNonChordNotes = isStopNonChord;
    stepType = type;
}

void StepData::setNote()
{
    setFlags (false, false, true, false, 2);
    noteValue = 0;
    octaveShift = 0;
    strum = 0;
    velocity = 1.0;
    sendGuarded ("setNoteChange");
}

void StepData::setStop()
{
    setFlags (false, true, false, false, 1);
    sendGuarded ("setStopChange");
}

void StepData::setEmpty()
{
    setFlags (true, false, false, false, 0);
    sendGuarded ("setEmptyChange");
}

void StepData::setStopNonChordNotes()
{
    setFlags (false, false, false, true, 1);
    sendGuarded ("setStopNonChordNotesChange");
}

void StepData::setStepType (int type)
{
    if (type == 0)
        setEmpty();
    else if (type == 1)
        setStop();
    else if (type == 2)
        setNote();
}

void StepData::setNoteValue (int value)
{
    // An equal value sends nothing; setVelocity compares the doubles exactly.
    if (noteValue == value)
        return;
    noteValue = value;
    sendGuarded ("noteValueChange");
}

void StepData::setOctaveShift (int octaves)
{
    if (octaveShift == octaves)
        return;
    octaveShift = octaves;
    sendGuarded ("octaveShiftChange");
}

void StepData::setVelocity (double newVelocity)
{
    if (velocity == newVelocity)
        return;
    velocity = newVelocity;
    sendGuarded ("velocityChange");
}

void StepData::setVelocityPercent (int percent)
{
    setVelocity (percent / 100.0);
}

void StepData::setStrum (int newStrum)
{
    if (strum == newStrum)
        return;
    strum = newStrum;
    sendGuarded ("strumChange");
}

void StepData::updateActivityLight (bool up)
{
    // Counting down from 0 stays at 0.
    activityLight = up ? activityLight + 1 : juce::jmax (0, activityLight - 1);
    sendGuarded ("activityLight");
}

int StepData::getVelocityPercent() const
{
    return percentOf (velocity);
}

int StepData::getMidiVelocity (int velocityScale) const
{
    // With a scale of 100, velocity 1.3 gives 130 and plays 127; velocity 0 or NaN plays 1.
    const double scaled = std::trunc (velocityScale * velocity);
    if (std::isnan (scaled) || scaled < 1.0)
        return 1;
    return scaled > 127.0 ? 127 : (int)scaled;
}

//==============================================================================
StepData::Entry* StepData::findEntry (juce::StringRef key)
{
    for (auto& e : extradata)
        if (e.key == key)
            return &e;
    return nullptr;
}

const StepData::Entry* StepData::findEntry (juce::StringRef key) const
{
    for (auto& e : extradata)
        if (e.key == key)
            return &e;
    return nullptr;
}

void StepData::setExtradataKey (const juce::String& key, const juce::Array<int>& values)
{
    auto* entry = findEntry (key);
    if (entry != nullptr && entry->values == values)
        return;
    // An empty list is stored, not removed; only a first value of 0 removes the key.
    if (values.isEmpty() || values.getFirst() != 0)
    {
        if (entry != nullptr)
            entry->values = values;
        else
            extradata.push_back ({ key, values });
    }
    else if (entry != nullptr)
    {
        // The entry's position is taken from its distance to data(), since erase needs an
        // iterator.
        extradata.erase (extradata.begin() + (entry - extradata.data()));
    }
    sendGuarded ("extradataChange");
}

void StepData::setExtradataKeyFromText (const juce::String& key, const juce::String& valuesText)
{
    juce::Array<int> values;
    const auto trimmed = withValidUtf8 (valuesText).trim();
    if (trimmed.isNotEmpty())
    {
        for (const auto& piece : splitKeepingEmpty (trimmed, ','))
        {
            const auto p = piece.trim();
            // A piece holding anything but digits and minus signs, such as "1a", reads as 0.
            values.add (p.containsOnly ("-0123456789") ? leadingInteger (p) : 0);
        }
    }
    setExtradataKey (key, values);
}

void StepData::setExtradataFromText (const juce::String& text)
{
    if (hasExtradata())
    {
        extradata.clear();
        sendGuarded ("extradataChange");
    }
    // Braces and spaces are dropped before splitting: "{a(100,4) s(50)}" becomes "a(100,4s(50",
    // which splits at ")" into "a(100,4" and "s(50", giving key "a" with "100,4" and key "s" with
    // "50".
    const auto compact = withValidUtf8 (text).removeCharacters ("{} ");
    if (compact.isEmpty())
        return;
    for (const auto& piece : splitKeepingEmpty (compact, ')'))
    {
        const auto p = piece.trim();
        if (p.isEmpty())
            continue;
        // The key is the first character and the values start after its "("; a key outside
        // writtenKeyOrder is stored here but never written by extradataToText.
        setExtradataKeyFromText (p.substring (0, 1), p.substring (2));
    }
}

void StepData::clearExtradata()
{
    if (extradata.empty())
        return;
    extradata.clear();
    sendGuarded ("extradataChange");
}

void StepData::copyExtradataFrom (const StepData& other)
{
    // For a self-copy the text is taken before anything is cleared, since clearing first would
    // erase the source.
    if (&other == this)
    {
        setExtradataFromText (other.extradataToText());
        return;
    }
    if (hasExtradata())
    {
        extradata.clear();
        sendGuarded ("extradataChange");
    }
    // The keys the text would hold, in its order, each stored as reading it would.
    for (auto key = juce::CharPointer_ASCII (writtenKeyOrder); ! key.isEmpty(); ++key)
    {
        const Entry* entry = nullptr;
        for (const auto& e : other.extradata)
            if (e.key.length() == 1 && e.key[0] == *key)
            {
                entry = &e;
                break;
            }
        if (entry == nullptr || entry->values.isEmpty() || entry->values.getFirst() == 0)
            continue;
        extradata.push_back (*entry);
        sendGuarded ("extradataChange");
    }
}

juce::Array<int> StepData::getExtradataValues (juce::StringRef key) const
{
    const auto* entry = findEntry (key);
    return entry != nullptr ? entry->values : juce::Array<int>();
}

bool StepData::hasExtradataKey (juce::StringRef key) const
{
    return findEntry (key) != nullptr;
}

juce::String StepData::extradataToText() const
{
    if (extradata.empty())
        return {};

    // A fixed key order, so that writing a step's text again gives the same text.
    juce::String parts;
    for (auto key = juce::CharPointer_ASCII (writtenKeyOrder); ! key.isEmpty(); ++key)
    {
        // Only one-character keys are looked up, so longer keys are never written.
        const auto* entry = findEntry (juce::String::charToString (*key));
        if (entry == nullptr || entry->values.isEmpty() || entry->values.getFirst() == 0)
            continue;
        juce::StringArray values;
        for (auto v : entry->values)
            values.add (juce::String (v));
        parts << entry->key << "(" << values.joinIntoString (",") << ")";
    }
    // When every entry is skipped the result is "", not "{}".
    return parts.isEmpty() ? juce::String() : "{" + parts + "}";
}

juce::String StepData::extractExtradataGroup (const juce::String& token)
{
    const int open = token.indexOfChar ('{');
    if (open < 0)
        return {};
    // The "}" is searched from the "{", so "{a(1)" with no "}" gives "".
    const int close = token.indexOfChar (open, '}');
    return close < 0 ? juce::String() : token.substring (open, close + 1);
}

bool StepData::hasSpecialMCode() const
{
    const auto* entry = findEntry ("m");
    if (entry == nullptr)
        return false;
    // The code is the second value; a list shorter than that counts as code 0, which is not
    // special.
    const int code = entry->values.size() >= 2 ? entry->values[1] : 0;
    return (code >= 31 && code <= 35) || (code >= 61 && code <= 63) || (code >= 65 && code <= 86);
}

//==============================================================================
juce::String StepData::toText() const
{
    juce::String body;
    if (empty)
        body = "-";
    else if (stop)
        body = "#";
    else if (note)
    {
        body << noteValue;
        // An octave shift of 1 is written as a bare "B", any other non-zero shift as "B(n)", for
        // example "B(-1)".
        if (octaveShift == 1)
            body << "B";
        else if (octaveShift != 0)
            body << "B(" << octaveShift << ")";
        const int percent = getVelocityPercent();
        if (percent != 100)
            body << "V(" << percent << ")";
        if (strum != 0)
            body << "S(" << strum << ")";
    }
    else
        body = "-";
    return body + extradataToText();
}

void StepData::setFromText (const juce::String& token, int defaultVelocityPercent)
{
    auto rest = withValidUtf8 (token).trim();
    const auto group = extractExtradataGroup (rest);
    // replace removes every copy of the group text, not only the first.
    if (group.isNotEmpty())
        rest = rest.replace (group, "");

    if (rest == "#")
    {
        setFlags (false, true, false, false, 1);
        sendGuarded ("setStopChange");
    }
    else if (rest == "-")
    {
        setFlags (true, false, false, false, 0);
        sendGuarded ("setEmptyChange");
    }
    else
    {
        // setNote resets the note fields and sends "setNoteChange" before any mark is read.
        setNote();

        if (rest.containsChar ('B'))
        {
            juce::String inner;
            // A non-integer mark such as "B(x)" takes the else branch: the shift becomes 1, only
            // the "B" is removed, and the "(x)" left behind makes the note value 0.
            if (findMark (rest, "B(", inner) && isSignedInteger (inner))
            {
                setOctaveShift (leadingInteger (inner));
                rest = rest.replace ("B(" + inner + ")", "");
            }
            else
            {
                setOctaveShift (1);
                rest = rest.removeCharacters ("B");
            }
        }

        // The default velocity is set first, so a valid "V(n)" mark overrides it.
        setVelocity (defaultVelocityPercent / 100.0);
        juce::String inner;
        if (findMark (rest, "V(", inner))
        {
            rest = rest.replace ("V(" + inner + ")", "");
            // A mark like "V(-5)" is still removed, but the default velocity stays.
            if (inner.containsOnly ("0123456789"))
                setVelocityPercent (leadingInteger (inner));
        }

        if (rest.containsChar ('V'))
        {
            // The legacy marks "V1" to "V9" are 127ths: "V5" gives 71/127, read back as 55 %. The
            // marks are tried in ascending order, so the last one found wins.
            static constexpr int legacy[] = { 14, 28, 42, 56, 71, 85, 100, 113, 127 };
            for (int k = 1; k <= 9; ++k)
            {
                const auto mark = "V" + juce::String (k);
                if (rest.contains (mark))
                {
                    setVelocity (legacy[k - 1] / 127.0);
                    rest = rest.replace (mark, "");
                }
            }
        }

        // Strum is reset to 0 first, so a token without "S(n)" clears an earlier strum.
        setStrum (0);
        if (findMark (rest, "S(", inner))
        {
            rest = rest.replace ("S(" + inner + ")", "");
            if (inner.containsOnly ("-0123456789"))
                setStrum (leadingInteger (inner));
        }

        // The marks are gone by now: "12B(2)V(80)" leaves "12" and gives note 12, while "abc"
        // gives 0.
        setNoteValue (rest.containsOnly ("-0123456789") ? leadingInteger (rest) : 0);
    }

    // This runs even when there is no group, so an earlier step's extradata is cleared.
    setExtradataFromText (group);
    sendGuarded ("completeChange");
}

void StepData::copyFrom (const StepData& other)
{
    if (&other == this)
        return;
    // The note fields are copied without messages; only copyExtradataFrom sends any.
    setFlags (other.empty, other.stop, other.note, other.stopNonChordNotes, other.stepType);
    noteValue = other.noteValue;
    octaveShift = other.octaveShift;
    strum = other.strum;
    velocity = other.velocity;
    copyExtradataFrom (other);
}
