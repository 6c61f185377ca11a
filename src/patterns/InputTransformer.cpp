/*
 * Rewrites an incoming chord through a chain of numbered actions held in the slots. The chain is
 * set from or printed to a "slots_action" text. transformNotes works under the transformer's lock.
 * It returns the last output for a repeated input. Otherwise, when no slot reads earlier outputs,
 * it tries a process-wide cache; failing that, it applies each slot's action in turn to a working
 * copy. Actions 19 and 20 expand into further actions inserted right after them. The first and
 * last input/output pairs kept for the memory-reading actions persist until clearCaches.
 * Scale-reading actions other than 6 do nothing when no scale is given.
 */
#include "patterns/InputTransformer.h"

#include "base/PitchClass.h"
#include "base/TextUtilities.h"
#include "harmony/ChordShapes.h"

#include "harmony/ScaleModel.h"
#include "patterns/PatternText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace
{
using Notes = std::vector<int>;

// Octave walks end after this many steps whatever the values, so odd input cannot make them spin.
constexpr int maxOctaveSteps = 64;

// Many actions sort first because they address the bass as w[0] and the top note as w.back().
void sortNotes (Notes& w)
{
    std::sort (w.begin(), w.end());
}

void removeAll (Notes& w, int value)
{
    w.erase (std::remove (w.begin(), w.end(), value), w.end());
}

Notes toNotes (const juce::Array<int>& a)
{
    return Notes (a.begin(), a.end());
}

juce::Array<int> toArray (const Notes& v)
{
    return juce::Array<int> (v.data(), (int)v.size());
}

/** Moves the bass down by octaves until it lies at least 6 semitones below the next note; a bass
    that would go below 0 is dropped. */
void pushDown (Notes& w)
{
    // Loops while the bass lies within 5 semitones of, or above, the next note. Inserting 64 into
    // {60, 67} gives {64, 60, 67}; 64 drops to 52, and since 52 < 55 the loop stops, leaving {52,
    // 60, 67}.
    for (int guard = 0; w.size() >= 2 && w[0] >= w[1] - 5 && guard < maxOctaveSteps; ++guard)
    {
        w[0] -= 12;
        if (w[0] < 0)
        {
            // Removes the bass and any equal note, then stops; the sort below restores the order.
            removeAll (w, w[0]);
            break;
        }
    }
    sortNotes (w);
}

void bassInsertion (Notes& w, int v)
{
    w.insert (w.begin(), v);
    pushDown (w);
}

// Puts n into t's octave by integer division, then tries the octave on the side of t. The nearer
// one wins and a tie takes the alternative. For n 64 and t 38, c is 40 and the alternative 28,
// giving 40. For n 42 and t 36, 42 and 30 tie, giving 30.
int moveBassToTarget (int n, int t)
{
    const int c = n + 12 * (t / 12 - n / 12);
    const int alt = c <= t ? c + 12 : c - 12;
    return std::abs (t - c) < std::abs (t - alt) ? c : alt;
}

// tonic is root + 36, current the bass being continued, and targets the basses to aim for.
struct PreviousBassTargets
{
    int tonic;
    int current;
    Notes targets;
};

PreviousBassTargets previousBassTargets (int root, const Notes& lastOutput)
{
    // The previous output's lowest note counts only within 11 semitones of the tonic target. With
    // root 2, t is 38: a previous bass of 45 gives targets {38, 45}, while 50 is ignored.
    const int t = root + 36;
    PreviousBassTargets result{ t, t, { t } };
    if (! lastOutput.empty())
    {
        const int p = lastOutput.front();
        if (p > t - 12 && p < t + 12)
        {
            result.targets = { t, p };
            result.current = p;
        }
    }
    return result;
}

/** The candidate choice of actions 14 and 18; false when no candidate passes. */
bool chooseCandidate (const Notes& candidates, const PreviousBassTargets& targets, int& taken)
{
    // A candidate is accepted when it is no farther from its target than the best so far, no
    // farther from current than from that target, and within 11 semitones of the tonic. Ties go to
    // the later one, and the 1000 start lets the first passing candidate through.
    int best = 1000;
    bool found = false;
    for (auto n : candidates)
    {
        for (auto t : targets.targets)
        {
            const int ch = moveBassToTarget (n, t);
            const int d = std::abs (t - ch);
            if (d <= best && std::abs (targets.current - ch) <= d && std::abs (targets.tonic - ch) < 12)
            {
                taken = ch;
                best = d;
                found = true;
            }
        }
    }
    return found;
}

/** Results of cacheable chains, keyed by input, slots and scale; oldest entries go first when full. */
class TransformCache
{
public:
    bool lookup (const juce::String& key, Notes& result) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto it = results.find (key);
        if (it == results.end())
            return false;
        result = it->second;
        return true;
    }

    // A lookup does not refresh an entry's place, so eviction follows insertion order alone. A key
    // already stored keeps its first result.
    void store (const juce::String& key, const Notes& result)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        if (results.count (key) > 0)
            return;
        while ((int)results.size() >= InputTransformer::maxCachedResults && ! order.empty())
        {
            results.erase (order.front());
            order.pop_front();
        }
        results.emplace (key, result);
        order.push_back (key);
    }

    int size() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return (int)results.size();
    }

private:
    mutable std::mutex mutex;
    std::unordered_map<juce::String, Notes> results;
    std::deque<juce::String> order;
};

// One cache for every transformer. The key holds the slot text, so transformers with equal slots
// share entries.
TransformCache& transformCache()
{
    static TransformCache cache;
    return cache;
}

// The actions that read the scale's root or pitches. They set usesScaleFlag, and apply skips them,
// except 6, when there is no scale.
bool readsScale (int action)
{
    switch (action)
    {
        case 4:
        case 5:
        case 6:
        case 8:
        case 9:
        case 13:
        case 14:
        case 18:
        case 19:
        case 20:
        case 24:
            return true;
        default:
            return false;
    }
}

bool readsMemory (int action)
{
    // These actions read lastOutput or firstOutput, so their result depends on earlier calls and
    // must not be cached.
    return action == 14 || action == 15 || action == 18 || action == 20 || action == InputTransformer::nearestInversionAction;
}

/** Note i of a sorted chord as the note engine's tables extend it past its ends: block by block an
    octave apart (octave-cycle), or the chord again a period away (constant-direction: an octave,
    or whole octaves past the chord's span when it spans one or more). */
int extendedNote (const Notes& chord, int i, bool blockOrder)
{
    // The chord must not be empty. For {60, 64, 67}, i = 3 gives 72 and i = -1 gives 55. In
    // constant-direction order, {48, 60, 62} spans 14, so its period is 24.
    const int size = (int)chord.size();
    const int span = chord.back() - chord.front();
    const int period = ! blockOrder && span >= 12 ? 12 * (span / 12 + 1) : 12;
    const int turn = i >= 0 ? i / size : -((size - 1 - i) / size);
    return chord[(size_t)(i - turn * size)] + period * turn;
}

/** The inversion of the chord (its lowest notes moved up an octave, one after another) whose notes,
    index by index, move least from ref, with its lowest note within half an octave of anchor (so
    that a run of chords never drifts away). */
Notes nearestInversion (const Notes& notes, const Notes& ref, int anchor)
{
    Notes chord (notes);
    std::sort (chord.begin(), chord.end());
    // Duplicates are removed so each rotation moves distinct notes.
    chord.erase (std::unique (chord.begin(), chord.end()), chord.end());
    const size_t n = chord.size(), count = std::max (chord.size(), ref.size());
    Notes best, candidate;
    long bestCost = 0;
    int bestWidest = 0, bestLowMove = 0;
    for (size_t r = 0; r < n; ++r)
    {
        candidate = chord;
        for (size_t i = 0; i < r; ++i)
            candidate[i] += 12;
        std::sort (candidate.begin(), candidate.end());
        candidate.erase (std::unique (candidate.begin(), candidate.end()), candidate.end());
        // Shifts by whole octaves so the lowest note lands in anchor - 6 … anchor + 5. For anchor
        // 48 and lowest note 64, ceil (-22 / 12) = -1, giving 52.
        const int shift = 12 * (int)std::ceil ((anchor - 6 - candidate[0]) / 12.0);
        for (auto& note : candidate)
            note += shift;
        // Rotations that leave the MIDI range 0 … 127 are skipped. If every rotation is skipped,
        // the notes come back unchanged.
        if (candidate.front() < 0 || candidate.back() > 127)
            continue;
        // The moves index by index, from the entry below the lowest note (as a falling figure
        // reaches it) upwards, in either table (the transformer does not know which one the page
        // reads); the widest move counts first, then their sum, then the lowest note's move.
        int widest = 0;
        long cost = 0;
        for (int i = -1; i < (int)count; ++i)
            for (bool blockOrder : { false, true })
            {
                const int move = std::abs (extendedNote (candidate, i, blockOrder) - extendedNote (ref, i, blockOrder));
                widest = std::max (widest, move);
                cost += move;
            }
        // ref must not be empty; the only caller checks lastOutput first.
        const int lowMove = std::abs (candidate[0] - ref[0]);
        // Compared as a tuple: widest move, then total, then the lowest note's move. The strict <
        // keeps the earlier rotation on ties.
        if (best.empty() || std::tie (widest, cost, lowMove) < std::tie (bestWidest, bestCost, bestLowMove))
            best = candidate, bestWidest = widest, bestCost = cost, bestLowMove = lowMove;
    }
    return best.empty() ? notes : best;
}
} // namespace

//==============================================================================
InputTransformer::InputTransformer()
{
    // Builds the shared chord-shape table now, not during the first render.
    ::closedRootPosition ({ 0, 4, 7 }, 0, 0);
    // reset also announces the cleared values.
    reset();
}

InputTransformer::~InputTransformer() = default;

void InputTransformer::resetState()
{
    // Callers hold the lock. The remembered inputs and outputs are left alone and are cleared only
    // by clearCaches.
    chordChangeAction = 0;
    std::fill (std::begin (slots), std::end (slots), 0);
    text = slotText = actionText = {};
    usesScaleFlag = false;
    cacheable = true;
}

void InputTransformer::announce()
{
    if (! (quietWhen && quietWhen()))
        sendActionMessage ("setInputTransformerValues");
}

void InputTransformer::reset()
{
    {
        const juce::ScopedLock sl (lock);
        resetState();
    }
    announce();
}

void InputTransformer::setFromText (const juce::String& newText)
{
    {
        const juce::ScopedLock sl (lock);
        resetState();
        // Blanks are dropped. "1,4_14" gives slots 1 and 4 and action 14. A text without "_"
        // leaves every value reset and the text empty.
        const auto compact = withValidUtf8 (newText).removeCharacters (" ");
        const int underscore = compact.indexOfChar ('_');
        if (underscore >= 0)
        {
            const auto afterFirst = compact.substring (underscore + 1);
            slotText = compact.substring (0, underscore);
            // Only the part up to a second "_" is read as the action, while text keeps the whole
            // compact string.
            actionText = afterFirst.upToFirstOccurrenceOf ("_", false, false);
            text = compact;

            auto values = juce::StringArray::fromTokens (slotText, ",", "");
            // Values beyond numSlots are ignored, and slots without a value stay 0.
            for (int i = 0; i < numSlots && i < values.size(); ++i)
                slots[i] = parseLenientInt (values[i]);
            if (actionText.isNotEmpty())
                chordChangeAction = parseLenientInt (actionText);
            rebuildLookups();
        }
    }
    announce();
}

juce::String InputTransformer::getText() const
{
    const juce::ScopedLock sl (lock);
    return text;
}

juce::String InputTransformer::getSlotText() const
{
    const juce::ScopedLock sl (lock);
    return slotText;
}

juce::String InputTransformer::getActionText() const
{
    const juce::ScopedLock sl (lock);
    return actionText;
}

void InputTransformer::toTextLocked()
{
    juce::int64 sum = 0;
    for (auto s : slots)
        sum += s;
    slotText = {};
    // Slots are printed only when their sum is positive, every slot included, zeros too. With all
    // slots 0 and action 14 the text is "_14".
    if (sum > 0)
    {
        juce::StringArray values;
        for (auto s : slots)
            values.add (juce::String (s));
        slotText = values.joinIntoString (",");
    }
    actionText = chordChangeAction != 0 ? juce::String (chordChangeAction) : juce::String();
    text = slotText.isEmpty() && actionText.isEmpty() ? juce::String() : slotText + "_" + actionText;
    rebuildLookups();
}

void InputTransformer::rebuildLookups()
{
    // Only the slots count here; chordChangeAction affects neither flag.
    usesScaleFlag = std::any_of (std::begin (slots), std::end (slots), readsScale);
    cacheable = std::none_of (std::begin (slots), std::end (slots), readsMemory);
}

void InputTransformer::setSlotValue (int slot, int actionId)
{
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return;
    {
        const juce::ScopedLock sl (lock);
        if (slots[slot] == actionId)
            return;
        slots[slot] = actionId;
        toTextLocked();
    }
    announce();
}

int InputTransformer::getSlotValue (int slot) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (slot, numSlots) ? slots[slot] : 0;
}

void InputTransformer::setChordChangeAction (int actionId)
{
    {
        const juce::ScopedLock sl (lock);
        if (chordChangeAction == actionId)
            return;
        chordChangeAction = actionId;
        toTextLocked();
    }
    announce();
}

int InputTransformer::getChordChangeAction() const
{
    const juce::ScopedLock sl (lock);
    return chordChangeAction;
}

bool InputTransformer::usesScale() const
{
    const juce::ScopedLock sl (lock);
    return usesScaleFlag;
}

bool InputTransformer::isCacheable() const
{
    const juce::ScopedLock sl (lock);
    return cacheable;
}

void InputTransformer::clearCaches()
{
    // The page engine clears every transformer after each render: most have nothing to clear.
    if (! cachesHeld.load())
        return;
    const juce::ScopedLock sl (lock);
    cachesHeld = false;
    lastInput.clear();
    lastOutput.clear();
    firstInput.clear();
    firstOutput.clear();
}

int InputTransformer::countCachedResults()
{
    return transformCache().size();
}

//==============================================================================
juce::String InputTransformer::chordShapeKey (const juce::Array<int>& pitchClasses)
{
    return ::chordShapeKey (pitchClasses);
}

juce::Array<int> InputTransformer::closedRootPosition (const juce::Array<int>& notes, int baseNote, int target)
{
    return ::closedRootPosition (notes, baseNote, target);
}

juce::Array<int> InputTransformer::transformNotes (const juce::Array<int>& notes, const ScaleModel* scale)
{
    // Empty input comes back unchanged and is not remembered.
    if (notes.isEmpty())
        return notes;

    const juce::ScopedLock sl (lock);
    const auto input = toNotes (notes);
    // lastInput is stored sorted while input is as received, so this shortcut matches only input
    // that arrives in ascending order.
    if (input == lastInput)
        return toArray (lastOutput);

    auto sortedInput = input;
    sortNotes (sortedInput);
    // Stores the sorted output and input, and keeps the first pair until clearCaches.
    auto remember = [&] (const Notes& output)
    {
        lastOutput = output;
        sortNotes (lastOutput);
        lastInput = sortedInput;
        if (firstInput.empty())
        {
            firstInput = lastInput;
            firstOutput = lastOutput;
        }
        cachesHeld = true;
    };

    juce::String key;
    if (cacheable)
    {
        // The key holds the notes in the order received, then the slot text, then the scale's
        // compact text.
        for (auto n : input)
            key << n << ",";
        key << slotText;
        if (scale != nullptr)
            key << scale->getText();
        Notes cached;
        if (transformCache().lookup (key, cached))
        {
            remember (cached);
            return toArray (cached);
        }
    }

    auto work = input;
    for (auto slot : slots)
    {
        std::vector<int> actions{ slot };
        // An index rather than iterators, because apply may insert actions after position i and so
        // grow the vector. The size is re-read each pass so the inserted actions also run. Slot
        // value 0 falls to the default case and changes nothing.
        for (size_t i = 0; i < actions.size(); ++i)
            apply (actions[i], work, input, scale, actions, i);
    }

    if (cacheable)
        transformCache().store (key, work);
    remember (work);
    return toArray (work);
}

void InputTransformer::apply (int action, Notes& w, const Notes& input, const ScaleModel* scale, Notes& actions,
                              size_t position) const
{
    // Without a scale the root is 0. in0 is the first note as received, not the lowest.
    const int root = scale != nullptr ? scale->getRootNote() : 0;
    const int in0 = input.empty() ? 0 : input[0];
    // A reference to the highest note; valid only while w is sorted and not empty.
    const auto top = [&w]() -> int& { return w.back(); };

    if (readsScale (action) && scale == nullptr && action != 6)
        return;

    switch (action)
    {
        case 1:
            if (w.size() >= 2)
            {
                sortNotes (w);
                w.erase (w.begin());
            }
            break;

        case 2:
            if (w.size() >= 2)
            {
                sortNotes (w);
                // A bass more than 5 below the next note counts as separate, so the third note is
                // raised instead: {48, 60, 64} gives {48, 60, 76}. Nothing moves when the result
                // would pass 127.
                const size_t i = (w[1] - w[0] > 5 && w.size() >= 3) ? 2 : 1;
                const int v = w[i] + 12;
                if (v <= 127)
                {
                    // Any note already at the new value is removed first so the chord keeps no
                    // duplicate.
                    removeAll (w, v);
                    w[i] = v;
                    sortNotes (w);
                }
            }
            break;

        case 3:
            if (! w.empty())
            {
                sortNotes (w);
                w = { w[0] };
            }
            break;

        case 4:
        case 5:
            if (! w.empty())
            {
                const int t = root + 48;
                sortNotes (w);
                int targetBass;
                // Both shift the whole chord so its bass keeps its pitch class near root + 48.
                // Action 4 takes the nearer octave, and action 5 the lowest at or above the
                // target. With root 2 and a bass of class 0, action 4 gives 48 and action 5 gives
                // 60.
                if (action == 4)
                {
                    const int c = pitchClass (w[0]) + 48;
                    const int alt = c <= t ? c + 12 : c - 12;
                    targetBass = std::abs (t - c) < std::abs (t - alt) ? c : alt;
                }
                else
                {
                    const int pc = pitchClass (w[0]);
                    targetBass = pc + 48 >= t ? pc + 48 : pc + 60;
                }
                const int shift = targetBass - w[0];
                for (auto& n : w)
                    n += shift;
            }
            break;

        case 6:
            if (w.size() >= 3)
            {
                sortNotes (w);
                // An empty result leaves the chord as it was.
                const auto r = closedRootPosition (toArray (w), 48, root + 48);
                if (! r.isEmpty())
                    w = toNotes (r);
            }
            break;

        case 7:
        case 8:
        {
            sortNotes (w);
            int v = in0;
            if (input.size() >= 3)
            {
                // The added bass is the first input note or, for three or more input notes, the
                // first note of the closed root position, aimed at 36 (action 7) or root + 36
                // (action 8). bassInsertion then pushes it below the chord.
                const auto r = closedRootPosition (toArray (input), 36, action == 7 ? 36 : root + 36);
                if (! r.isEmpty())
                    v = r[0];
            }
            bassInsertion (w, v);
            break;
        }

        case 9:
            if (! w.empty())
            {
                const int t = root + 48;
                sortNotes (w);
                // Raises low notes and then lowers high ones until the chord lies in t … t + 11,
                // merging notes that meet. For t 48, {36, 43, 64} becomes {48, 52, 55}.
                for (int guard = 0; w[0] < t && guard < maxOctaveSteps; ++guard)
                {
                    const int v = w[0] + 12;
                    removeAll (w, v);
                    w[0] = v;
                    sortNotes (w);
                }
                for (int guard = 0; top() - 12 >= t && guard < maxOctaveSteps; ++guard)
                {
                    const int v = top() - 12;
                    removeAll (w, v);
                    top() = v;
                    sortNotes (w);
                }
            }
            break;

        case 10:
            if (! w.empty())
            {
                sortNotes (w);
                for (auto& n : w)
                    n += 12;
            }
            break;

        case 11:
        {
            sortNotes (w);
            int o = in0;
            if (w.size() >= 2)
            {
                // The first input note is lowered by octaves to at or below the lowest note, but
                // not below 0. For {60, 64, 67} with 64 it adds 52, and pushDown leaves {52, 60,
                // 64, 67}.
                for (int guard = 0; o > w[0] && guard < maxOctaveSteps; ++guard)
                    o -= 12;
                o = std::max (o, 0);
                w.push_back (o);
                sortNotes (w);
                pushDown (w);
            }
            else
            {
                w.push_back (o);
            }
            break;
        }

        case 12:
            if (w.size() >= 2)
            {
                sortNotes (w);
                // Drops the bass only when it stands more than 5 semitones below the next note.
                if (w[1] - w[0] > 5)
                    w.erase (w.begin());
            }
            break;

        case 13:
            if (! w.empty())
            {
                sortNotes (w);
                w[0] = moveBassToTarget (w[0], root + 36);
                pushDown (w);
            }
            break;

        case 14:
            if (! w.empty())
            {
                const auto targets = previousBassTargets (root, lastOutput);
                sortNotes (w);
                int taken = 0;
                // When no target passes, the bass stays where it is and only pushDown applies.
                if (chooseCandidate ({ w[0] }, targets, taken))
                    w[0] = taken;
                pushDown (w);
            }
            break;

        case 15:
            if (! lastOutput.empty() && ! w.empty())
            {
                // The reference is the first output once the top note has moved more than 5
                // semitones from it; otherwise it is the last output.
                const auto& first = firstOutput.empty() ? lastOutput : firstOutput;
                const auto& ref = std::abs (first.back() - lastOutput.back()) > 5 ? first : lastOutput;
                sortNotes (w);
                // Both chords having four or more notes and a separate bass make start 1: the bass
                // is kept as it is and left out of the matching.
                const size_t start = (ref.size() > 3 && w.size() > 3 && w[1] - w[0] > 5 && ref[1] - ref[0] > 5) ? 1 : 0;
                Notes result;
                for (size_t i = start; i < w.size(); ++i)
                {
                    const int pc = pitchClass (w[i]);
                    int bestDistance = 1000, nearest = 0;
                    for (size_t j = start; j < ref.size(); ++j)
                    {
                        const int d = std::abs (pitchClass (ref[j]) - pc);
                        const int distance = std::min (d, 12 - d);
                        if (distance < bestDistance)
                        {
                            bestDistance = distance;
                            nearest = ref[j];
                        }
                    }
                    // 1000 remains only when ref has no notes from start on; the note is then
                    // dropped.
                    if (bestDistance == 1000)
                        continue;
                    // The nearest reference note plus or minus the distance gives a note of this
                    // class. With ref {60, 64, 67} and class 2, 60 is found first and 62 is taken.
                    int candidate = nearest + bestDistance;
                    if (pitchClass (candidate) != pc)
                        candidate = nearest - bestDistance;
                    if (std::find (result.begin(), result.end(), candidate) == result.end())
                        result.push_back (candidate);
                }
                if (start == 1)
                    result.push_back (w[0]);
                sortNotes (result);
                w = result;
            }
            break;

        case 16:
            if (w.size() >= 2)
            {
                sortNotes (w);
                // Raises the bass by octaves while it lies more than an octave below the next
                // note.
                for (int guard = 0; w[0] < w[1] - 12 && guard < maxOctaveSteps; ++guard)
                    w[0] += 12;
            }
            break;

        case 17:
            if (w.size() >= 2)
            {
                sortNotes (w);
                const int b = w[0];
                // Lowers the top note by octaves while it lies more than an octave above the bass,
                // merging notes that meet.
                for (int guard = 0; top() - 12 > b && guard < maxOctaveSteps; ++guard)
                {
                    const int v = top() - 12;
                    removeAll (w, v);
                    top() = v;
                    sortNotes (w);
                }
            }
            break;

        case 18:
        {
            sortNotes (w);
            int v = in0;
            if (input.size() >= 3)
            {
                const auto r = closedRootPosition (toArray (input), 36, root + 36);
                if (! r.isEmpty())
                {
                    const auto targets = previousBassTargets (root, lastOutput);
                    // With a previous output and at least three notes, the third note of the
                    // closed root position is tried before its first.
                    const Notes candidates = (lastOutput.empty() || r.size() < 3) ? Notes{ r[0] } : Notes{ r[2], r[0] };
                    // When no candidate passes the filters, the root moved next to the tonic target.
                    if (! chooseCandidate (candidates, targets, v))
                        v = moveBassToTarget (r[0], root + 36);
                }
            }
            bassInsertion (w, v);
            break;
        }

        case 19:
        case 20:
        {
            // Inserts 8, a calculated bass, when the input has no separate bass, or 11, the
            // original bass, when it has one. Neither is inserted when the working chord already
            // has a separate bass. Then comes 13 for action 19 or 14 for action 20, so {60, 64,
            // 67} inserts 8 and 13.
            bool addCalculated = true, addOriginal = false;
            if (input.size() >= 2 && input[1] - input[0] > 5)
            {
                addOriginal = true;
                addCalculated = false;
            }
            auto sortedWork = w;
            sortNotes (sortedWork);
            if (sortedWork.size() >= 2 && sortedWork[1] - sortedWork[0] > 5)
                addOriginal = addCalculated = false;
            Notes inserted;
            if (addCalculated)
                inserted.push_back (8);
            if (addOriginal)
                inserted.push_back (11);
            inserted.push_back (action == 19 ? 13 : 14);
            actions.insert (actions.begin() + (std::ptrdiff_t)position + 1, inserted.begin(), inserted.end());
            break;
        }

        case 21:
            if (w.size() >= 2)
            {
                sortNotes (w);
                const int b = w[0];
                // Each upper note is moved into the bass's octave and raised 12 when it falls
                // below the bass: {40, 62, 67} becomes {40, 43, 50}.
                const int base = 12 * (b / 12);
                for (size_t i = 1; i < w.size(); ++i)
                {
                    int n = base + pitchClass (w[i]);
                    if (n < b)
                        n += 12;
                    w[i] = n;
                }
                sortNotes (w);
            }
            break;

        case 22:
            if (w.size() >= 2)
            {
                sortNotes (w);
                w = { w.front(), w.back() };
            }
            break;

        case 23:
            if (! w.empty())
            {
                sortNotes (w);
                // Doubles the bass an octave lower unless that would go below 0.
                const int d = w[0] - 12;
                if (d >= 0)
                {
                    w.push_back (d);
                    sortNotes (w);
                }
            }
            break;

        case 24:
            if (w.size() >= 2)
            {
                sortNotes (w);
                // The scale reaches this case only when not null, because 24 reads the scale. With
                // a bass of 50, root 2 and Major, this gives 50, 52, 54, 55, 57, 59, 61.
                const int offset = 12 * (w[0] / 12);
                Notes pitches;
                for (auto p : scale->getScalePitches())
                    pitches.push_back (p + offset);
                sortNotes (pitches);
                w = pitches;
            }
            break;

        case InputTransformer::nearestInversionAction:
            if (! lastOutput.empty() && ! w.empty())
            {
                sortNotes (w);
                const auto& first = firstOutput.empty() ? lastOutput : firstOutput;
                // The lowest note of the first output anchors the register, so a run of chords
                // stays near where it began.
                w = nearestInversion (w, lastOutput, first.front());
            }
            break;

        case 25:
            if (! w.empty())
            {
                sortNotes (w);
                const int low = InputTransformer::subRegisterLow;
                // A single octave shift that makes the bass subRegisterLow plus the pitch class of
                // its distance from it. Notes the shift would lift past 127 are dropped.
                const int shift = low + pitchClass (w[0] - low) - w[0];
                Notes moved;
                for (auto n : w)
                    if (n + shift <= 127)
                        moved.push_back (n + shift);
                w = moved;
            }
            break;

        default:
            break;
    }
}
