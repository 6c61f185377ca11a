/*
 * Plays a page's patterns tick by tick against the held input notes and appends note events to the
 * caller's output vector. Each busy tick, tickBusy first settles any pending start, pattern
 * reselection and note flush, then processOneTick moves a swing grid and, for each playing
 * pattern, uses stepTiming to see whether its next step is due now (bit 1) or on the next tick
 * (bit 2). The look-ahead ends the pattern's old notes and the due step plays the new ones.
 * stepCounters, playingPatterns, chordChangeState and idleUntil carry this state between ticks.
 * selectPatterns chooses a main pattern by weight plus the child patterns after it, and
 * checkRepeatEnd asks for a new choice once the main pattern's repeats are done.
 */
#include "patterns/PatternPlayer.h"

#include "harmony/ScaleModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/PatternPlayerHost.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Ranges the page's swing and speed controls offer; values outside them (0, 1.0 or more, a speed
// of 0 or a negative one) would stall the swing grid or divide by zero.
constexpr double minSwing = 0.1, maxSwing = 0.9;
constexpr double minSpeed = 0.125, maxSpeed = 8.0;

// Keeps the result in 0 … divisor-1 even for a negative value, e.g. -5 with 48 gives 43 where %
// alone gives -5.
juce::int64 positiveTickModulo (juce::int64 value, juce::int64 divisor)
{
    return ((value % divisor) + divisor) % divisor;
}
} // namespace

// A page whose swing type is 8 swings in 48-tick units, any other page in 24-tick units;
// advanceSwingGrid re-reads this on every grid tick.
PatternPlayer::PatternPlayer (PatternPlayerHost* playerHost, PageModel* playedPage, int playerMode, juce::int64 firstTick,
                              int scale, juce::int64 seed)
    : host (playerHost),
      page (playedPage),
      mode (playerMode),
      velocityScale (juce::jlimit (0, 255, scale)),
      random (seed),
      startTick (firstTick),
      swingUnit (playedPage != nullptr && playedPage->getSwingType() == 8 ? 48 : 24)
{
    // playerSeed is the first draw from the seeded generator, so the same seed gives the same keys
    // in randomByteFor.
    playerSeed = (juce::uint32)random.nextInt (9999999);
}

PatternPlayer::~PatternPlayer()
{
    // Lights are switched off only while the host is not being destroyed, since the steps they
    // point to belong to the host's patterns.
    if (host == nullptr || ! host->isDestroying())
        clearAllActivity();
}

PatternModel* PatternPlayer::patternById (int id) const
{
    return host != nullptr ? host->getPatternById (id) : nullptr;
}

int PatternPlayer::channelOf (int patternId) const
{
    // A channel out of range is clamped to 1 … 16; a pattern id that is not found gives channel 1.
    if (auto* pattern = patternById (patternId))
        return juce::jlimit (1, 16, pattern->getChannel());
    return 1;
}

double PatternPlayer::pageSwing() const
{
    const double swing = page != nullptr ? page->getSwing() : 0.5;
    // Any NaN or infinity falls back to the even split of 0.5.
    return std::isfinite (swing) ? juce::jlimit (minSwing, maxSwing, swing) : 0.5;
}

double PatternPlayer::pageSpeed() const
{
    const double speed = page != nullptr ? page->getSpeedModificator() : 1.0;
    return std::isfinite (speed) ? juce::jlimit (minSpeed, maxSpeed, speed) : 1.0;
}

//==============================================================================
void PatternPlayer::addInputNote (int note, int velocity)
{
    // Any change to the held notes clears idleUntil, so the next tick is processed in full and is
    // not skipped as idle.
    idleUntil = -1;
    inputNotes.addUsingDefaultSort (note);
    // Flags a chord change; playDueStep turns 1 into 2 when a step consumes it, and 2 is cleared
    // at the end of that tick.
    chordChangeState = 1;
    // While a late window is open after a whole-chord pattern started, notes that arrive are also
    // queued for playLateNotes, shifted by lateOctaveOffset.
    if (lateCounter > 0)
        lateNotes.add (note + lateOctaveOffset);
    if (mode == 2)
        velocityScale = juce::jlimit (0, 255, velocity);
}

void PatternPlayer::removeInputNote (int note)
{
    idleUntil = -1;
    inputNotes.removeAllInstancesOf (note);
}

int PatternPlayer::getStepCounter (int patternId) const
{
    const auto it = stepCounters.find (patternId);
    return it == stepCounters.end() ? -1 : it->second;
}

//==============================================================================
void PatternPlayer::tickBusy (juce::int64 currentTick, std::vector<PlayerOutput>& out)
{
    // The start position is checked both before and after reselection, because selectPatterns sets
    // startPending again when it picks a different main pattern; the flush in between ends the old
    // pattern's notes first.
    if (startPending)
        setStartPosition (currentTick);
    if (reselectPending)
        selectPatterns();
    if (flushPending)
    {
        flushNotes (0.0, out);
        flushPending = false;
    }
    if (startPending)
        setStartPosition (currentTick);
    if (lateCounter > 0)
        playLateNotes (out);
    processTicks (currentTick - startTick, out);
    firstTick = false;
    if (chordChangeState == 2)
        chordChangeState = 0;
}

// Plays the notes queued by addInputNote on the late pattern and counts the window down;
// playDueStep opens it with 12, so it stays open for 12 busy ticks.
void PatternPlayer::playLateNotes (std::vector<PlayerOutput>& out)
{
    for (auto note : lateNotes)
        noteOn (latePatternId, note, lateVelocity, out, 0.0);
    lateNotes.clearQuick();
    --lateCounter;
}

void PatternPlayer::processTicks (juce::int64 relativeTick, std::vector<PlayerOutput>& out)
{
    if (playingPatterns.isEmpty())
        return;

    // On the first tick, when rendering offline or with the transport stopped and fewer than two
    // notes are held, playback waits 12 ticks (tempo above 80) or 8 ticks so the rest of a chord
    // can arrive.
    if (firstTick && (host->isOfflineRender() || ! host->isTransportPlaying()) && (mode == 1 || mode == 2)
        && inputNotes.size() < 2)
        chordCollectCountdown = host->getTempo() > 80.0 ? 12 : 8;

    if (chordCollectCountdown == -1)
    {
        processOneTick (relativeTick, 0.0, out);
    }
    else if (chordCollectCountdown == relativeTick)
    {
        chordCollectCountdown = -1;
        // When the wait ends, every skipped tick is replayed at once: with a countdown of 8, ticks
        // 0 … 8 are processed with ticksAgo 8 … 0, so their events are placed that far back.
        for (juce::int64 t = 0; t <= relativeTick; ++t)
            processOneTick (t, (double)(relativeTick - t), out);
    }
}

void PatternPlayer::processOneTick (juce::int64 t, double ticksAgo, std::vector<PlayerOutput>& out)
{
    const juce::int64 absoluteTick = startTick + t;
    // Before idleUntil no step is due or looked ahead to and the swing grid stays: with no
    // pending note either, the tick changes nothing.
    if (absoluteTick < idleUntil && pendingNoteOns.empty() && pendingNoteOffs.empty())
    {
        if (chordChangeState == 2)
            chordChangeState = 0;
        return;
    }
    processPendingNoteOns (ticksAgo, out);
    // Notes that give way to chords from outside the key end or sound again as soon as the chord
    // has changed, whether or not a step of their pattern is due.
    const bool movesYieldingNotes = chordChangeState == 1 && ! yieldingNotes.empty();
    if (movesYieldingNotes)
        updateYieldingNotes (ticksAgo, out);
    advanceSwingGrid (absoluteTick);

    const double swing = pageSwing();
    bool repeatCheck = false;
    juce::Array<int> lookedAhead;
    // A due step may choose other patterns: the tick plays those it started with.
    playingThisTick.clearQuick();
    playingThisTick.addArray (playingPatterns);
    for (auto id : playingThisTick)
    {
        auto* pattern = patternById (id);
        if (pattern == nullptr || pattern->getLength() <= 0)
            continue;
        const int counter = getStepCounter (id);
        // A pattern with no counter yet starts with step 0; otherwise the step after the last one
        // played is next.
        int k = counter < 0 ? 0 : counter + 1;
        auto timing = stepTiming (*pattern, t, absoluteTick, k, swing);
        if (timing & 1)
        {
            playDueStep (*pattern, id, k, ticksAgo, out);
            ++k;
            // After playing a due step, the timing is computed again for the following step, so
            // its look-ahead can fire on this same tick.
            timing = stepTiming (*pattern, t, absoluteTick, k, swing);
        }
        if (timing & 2)
            lookAhead (*pattern, id, k, ticksAgo, out, repeatCheck, lookedAhead);
    }
    if (chordChangeState == 2)
        chordChangeState = 0;
    if (movesYieldingNotes)
        for (auto& note : yieldingNotes)
            note.movedNow = false;
    if (repeatCheck)
        checkRepeatEnd (lookedAhead);
    // A pending reselection changes the patterns, so no tick can be skipped until selectPatterns
    // has run.
    idleUntil = reselectPending ? -1 : nextBusyTick (t, absoluteTick, swing);
}

juce::int64 PatternPlayer::nextBusyTick (juce::int64 t, juce::int64 absoluteTick, double swing) const
{
    // The grid's next tick moves it on; until then its positions stand.
    juce::int64 next = gridIndex >= 0 && gridNext > absoluteTick ? gridNext : absoluteTick + 1;
    for (auto id : playingPatterns)
    {
        if (next <= absoluteTick + 1)
            break;
        const auto* pattern = patternById (id);
        if (pattern == nullptr || pattern->getLength() <= 0)
            continue;
        const int counter = getStepCounter (id);
        next = juce::jmin (next, nextTimingTick (*pattern, t, absoluteTick, counter < 0 ? 0 : counter + 1, swing));
    }
    return next;
}

juce::int64 PatternPlayer::nextTimingTick (const PatternModel& pattern, juce::int64 t, juce::int64 absoluteTick, int k,
                                           double swing) const
{
    // The first tick after this one at which stepTiming can be other than 0, with the grid as it is.
    const int u = swingUnit;
    const int stepLength = juce::jmax (1, (int)(pattern.getNoteLength() / pageSpeed()));
    // Steps as long as the swing unit or longer, or triplet lengths, are timed in pairs of steps:
    // the even step starts at r 0 and the odd one at oddStart, which is swung only when the step
    // is exactly one unit long.
    if (pattern.isTripletLength() || stepLength >= u)
    {
        const juce::int64 pair = 2 * (juce::int64)stepLength;
        const juce::int64 r = positiveTickModulo (t + 1, pair);
        const double share = stepLength == u ? swing : 0.5;
        // With a 24-tick step and swing 0.6, pair is 48 and oddStart is 28, so the odd step is due
        // at r 28 and looked ahead to at r 27.
        const juce::int64 oddStart = juce::jlimit ((juce::int64)1, pair - 1, (juce::int64) (pair * share));
        juce::int64 wait = 0;
        if ((k & 1) == 0)
            wait = r == 0 || r == pair - 1 ? 0 : pair - 1 - r;
        else
            wait = r >= oddStart - 1 ? 0 : oddStart - 1 - r;
        return absoluteTick + 1 + wait;
    }

    // Shorter steps divide the current grid span evenly: with 12-tick steps on a 24-tick unit and
    // swing 0.6, the span 0 … 28 gives steps at 0 and 14, and the span 28 … 48 gives steps at 28
    // and 38.
    const double parts = (double)u / stepLength;
    const double partLength = (double)(gridNext - gridLast) / parts;
    if (! (partLength > 0.0))
        return std::numeric_limits<juce::int64>::max();
    const juce::int64 limit = gridNext + 1 + (juce::int64)partLength;
    juce::int64 next = std::numeric_limits<juce::int64>::max();
    for (int i = 0; i < 4096; ++i)
    {
        const juce::int64 position = gridLast + (juce::int64) (i * partLength);
        if (position >= limit)
            break;
        if (position - 1 > absoluteTick)
            next = juce::jmin (next, position - 1);
        else if (position > absoluteTick)
            next = juce::jmin (next, position);
    }
    return next;
}

void PatternPlayer::advanceSwingGrid (juce::int64 absoluteTick)
{
    // The grid is started on the first call and again when the tick falls back to 0 after running,
    // as on a restart.
    if (gridIndex < 0 || (absoluteTick == 0 && gridLast != 0))
    {
        gridIndex = 0;
        gridBase = gridLast = gridNext = absoluteTick;
    }
    // The grid moves only on its own next tick; all other ticks keep its last and next positions.
    if (absoluteTick != gridNext)
        return;
    const int unit = page != nullptr && page->getSwingType() == 8 ? 48 : 24;
    if (unit != swingUnit)
    {
        swingUnit = unit;
        // A change of swing unit anchors a new grid base at this tick.
        gridBase = absoluteTick;
    }
    gridLast = absoluteTick;
    const int n = ++gridIndex;
    // Even indices lie on unswung pair boundaries, base + 2·unit·(n/2); odd ones add the swung
    // share, e.g. base 0, unit 24, swing 0.6 gives 0, 28, 48, 76, 96.
    gridNext = gridBase + 2 * (juce::int64)swingUnit * (n / 2);
    if ((n & 1) != 0)
        gridNext += (juce::int64) (2.0 * swingUnit * pageSwing());
}

int PatternPlayer::stepTiming (const PatternModel& pattern, juce::int64 t, juce::int64 absoluteTick, int k, double swing) const
{
    const int u = swingUnit;
    const int stepLength = juce::jmax (1, (int)(pattern.getNoteLength() / pageSpeed()));
    // The result holds bit 1 when step k is due on this tick and bit 2 when it is due on the next
    // one; an odd step stays due from oddStart on until it has been played.
    int result = 0;
    if (pattern.isTripletLength() || stepLength >= u)
    {
        const juce::int64 pair = 2 * (juce::int64)stepLength;
        const juce::int64 r = positiveTickModulo (t, pair);
        const double share = stepLength == u ? swing : 0.5;
        const juce::int64 oddStart = juce::jlimit ((juce::int64)1, pair - 1, (juce::int64) (pair * share));
        if ((k & 1) == 0)
            result = (r == 0 ? 1 : 0) | (r == pair - 1 ? 2 : 0);
        else
            result = (r >= oddStart ? 1 : 0) | (r == oddStart - 1 ? 2 : 0);
        return result;
    }

    const double parts = (double)u / stepLength;
    const double partLength = (double)(gridNext - gridLast) / parts;
    if (! (partLength > 0.0))
        return 0;
    // Positions are scanned a little past gridNext, so a step at or just after the grid's next
    // tick is still looked ahead to from the current span; at most 4096 positions are tried.
    const juce::int64 limit = gridNext + 1 + (juce::int64)partLength;
    for (int i = 0; i < 4096; ++i)
    {
        const juce::int64 position = gridLast + (juce::int64) (i * partLength);
        if (position >= limit)
            break;
        if (absoluteTick == position)
            result |= 1;
        if (absoluteTick == position - 1)
            result |= 2;
    }
    return result;
}

//==============================================================================
int PatternPlayer::randomByteFor (int stepIndex, int salt)
{
    // The first request for a key draws a byte and stores it; the next request for the same key
    // takes it and removes it, so the look-ahead and the due play of one step decide the same way.
    const juce::uint32 key = (juce::uint32)stepIndex + playerSeed + (juce::uint32)salt;
    if (const auto it = randomBytes.find (key); it != randomBytes.end())
    {
        const int value = it->second;
        randomBytes.erase (it);
        return value;
    }
    const int value = random.nextInt (256);
    randomBytes[key] = value;
    return value;
}

bool PatternPlayer::dropKeyFires (const StepData& step, const char* key, int stepIndex, int salt)
{
    if (! step.hasExtradataKey (key))
        return false;
    // The first value is the chance in percent; with no values the chance is 0 and the key never
    // fires.
    const auto values = step.getExtradataValues (key);
    const int probability = values.isEmpty() ? 0 : values[0];
    return randomByteFor (stepIndex, salt) % 100 < probability;
}

void PatternPlayer::lookAhead (PatternModel& pattern, int id, int k, double ticksAgo, std::vector<PlayerOutput>& out,
                               bool& repeatCheck, juce::Array<int>& lookedAhead)
{
    const int length = pattern.getLength();
    // With repeat -1 a pattern plays its steps once; past its length it does nothing more.
    if (k >= length && pattern.getRepeat() == -1)
        return;
    StepData* step = pattern.getStep (k % length);
    if (step == nullptr)
        return;

    // Only pages with trigger type 2 react to a chord change here.
    if (chordChangeState != 0 && page->getPatternTriggerType() == 2)
    {
        const int action = pattern.getChordChangeAction();
        // Notes that give way to the chord have their own handling; nothing is replaced or stopped.
        if (action != InputTransformer::dropClashingChordChangeAction)
        {
            // An empty step is swapped for the edit step that the chord-change action prepares;
            // any action other than 0 and 1002 also ends the pattern's notes now.
            if (step->isEmpty() && action != 0)
                step = pattern.applyChordChangeAction();
            if (action != 0 && action != 1002)
                stopPatternNotes (id, out, false, ticksAgo);
        }
    }

    if (step->isNote())
    {
        // A step that will be dropped or turned into a stop leaves the sounding notes as they are;
        // the due step then handles them.
        const bool dropped = dropKeyFires (*step, "-", k, dropSalt) || dropKeyFires (*step, "#", k, stopSalt);
        if (! dropped)
        {
            bool resume = false;
            if (step->hasExtradataKey ("r"))
                resume = random.nextInt (100) < step->getExtradataValues ("r")[0];
            // A slide keeps the notes for the due step to hand over; a resume lets them sound on.
            if (resume)
                stopSliding (id);
            else if (! isSliding (id))
                stopPatternNotes (id, out, false, ticksAgo);
        }
    }

    // Reaching the first step again marks the end of a pass, which checkRepeatEnd evaluates after
    // all patterns have run.
    if (k % length == 0)
    {
        lookedAhead.addIfNotAlreadyThere (id);
        repeatCheck = true;
    }
}

void PatternPlayer::playDueStep (PatternModel& pattern, int id, int k, double ticksAgo, std::vector<PlayerOutput>& out)
{
    const int length = pattern.getLength();
    if (k >= length && pattern.getRepeat() == -1)
        return;
    // The step is fetched with copyToEdit, so a note step is also copied into the edit step that a
    // later chord-change action starts from.
    StepData* step = pattern.getStep (k % length, true);
    if (step == nullptr)
        return;
    lightStep (pattern, step);
    setStepCounter (id, k);

    bool replaced = false;
    if (chordChangeState != 0 && page->getPatternTriggerType() == 2)
    {
        const int action = pattern.getChordChangeAction();
        // Notes that give way to the chord have their own handling (processOneTick); nothing is replaced
        // or stopped.
        if (action != InputTransformer::dropClashingChordChangeAction)
        {
            if (step->isEmpty() && action != 0)
            {
                step = pattern.applyChordChangeAction();
                replaced = true;
            }
            // Notes kept for a slide were not stopped a tick ahead: they end now, before the new notes.
            if (action != 0 && action != 1002)
                stopPatternNotes (id, out, false, isSliding (id) ? ticksAgo + 1.0 : ticksAgo);
        }
    }
    // The chord change counts as used by a due step; processOneTick and tickBusy clear the 2 once
    // the tick is over, so every pattern in this tick still sees it.
    if (chordChangeState == 1)
        chordChangeState = 2;

    bool isNote = step->isNote(), isStop = step->isStop(), isStopNonChord = step->isStopNonChordNotes();
    if (step->hasExtradata())
    {
        // "-" drops the step completely, "#" turns it into a stop; the byte was already drawn in
        // lookAhead for the same step and salt.
        if (dropKeyFires (*step, "-", k, dropSalt))
            isNote = isStop = isStopNonChord = false;
        else if (dropKeyFires (*step, "#", k, stopSalt))
        {
            isNote = false;
            isStop = true;
        }
    }

    if (isNote)
    {
        bool lateWindow = false;
        // Opens a late window of 12 ticks when a whole-chord pattern (pattern mode 2) plays its
        // first step on the player's first tick, so chord notes that arrive a little late still
        // join it.
        if (lateCounter <= 0 && k == 0 && (mode == 1 || mode == 2) && firstTick && pattern.getMode() == 2)
        {
            lateCounter = 12;
            latePatternId = id;
            lateWindow = true;
        }
        if (replaced)
        {
            bool resume = false;
            if (step->hasExtradataKey ("r"))
                resume = 1 + random.nextInt (100) <= step->getExtradataValues ("r")[0];
            if (! resume)
                stopPatternNotes (id, out, false, isSliding (id) ? ticksAgo + 1.0 : ticksAgo);
            else
                stopSliding (id);
        }
        // A slide in progress hands its notes over to the new step instead of letting them end.
        if (isSliding (id))
            handOverSlide (id);
        playStep (pattern, id, *step, out, lateWindow, ticksAgo);
        if (slideFires (*step))
            slidingPatterns.push_back (id);
    }
    else if (isStop)
    {
        stopPatternNotes (id, out, false, ticksAgo);
    }
    else if (isStopNonChord)
    {
        stopPatternNotes (id, out, true, ticksAgo);
    }
}

void PatternPlayer::checkRepeatEnd (const juce::Array<int>& lookedAhead)
{
    if (reselectPending)
        return;
    // Among the parent patterns with counters (input source 0), the last one met becomes the
    // candidate; any parent with repeat -2 stops reselection altogether.
    int candidate = -1, next = 0;
    PatternModel* candidatePattern = nullptr;
    for (const auto& [id, counter] : stepCounters)
    {
        auto* pattern = patternById (id);
        if (pattern == nullptr || pattern->getInputSource() != 0)
            continue;
        if (pattern->getRepeat() == -2)
            return;
        candidate = id;
        candidatePattern = pattern;
        next = counter + 1;
    }
    if (candidatePattern == nullptr || ! lookedAhead.contains (candidate))
        return;
    const int length = candidatePattern->getLength();
    const int repeat = candidatePattern->getRepeat();
    // next counts the steps played; with length 4 and repeat 1, counter 7 gives next 8, 8/4 = 2 >
    // 1 and 8 % 4 == 0, so a new pattern is chosen after two passes.
    if (length > 0 && repeat >= 0 && next / length > repeat && next % length == 0)
        reselectPending = true;
}

//==============================================================================
void PatternPlayer::selectPatterns()
{
    idleUntil = -1;
    clearActivePatterns();
    if (page == nullptr)
        return;
    auto candidates = page->getActivePatterns (false);
    // On the first tick a choice among several patterns is limited to those marked start-here, if
    // any are.
    if (firstTick && candidates.size() > 1)
        if (const auto startHere = page->getActivePatterns (true); ! startHere.isEmpty())
            candidates = startHere;
    if (candidates.isEmpty())
        return;

    int index = candidates.size() >= 2 ? choosePatternByWeight (candidates) : 0;
    if (index < 0 || index >= candidates.size())
        index = 0;
    const int main = candidates[index];

    playingPatterns.add (main);
    bool metMain = false;
    // The children are the patterns right after the main one on the page with input source -1; the
    // first pattern that is not a child ends them, and inactive children are skipped.
    for (auto id : page->getPatternIds())
    {
        if (! metMain)
        {
            metMain = id == main;
            continue;
        }
        auto* pattern = patternById (id);
        if (pattern == nullptr)
            continue;
        if (pattern->getInputSource() != -1)
            break;
        if (pattern->isActive() == 1)
            playingPatterns.add (id);
    }

    // Only a different main pattern restarts the step counters and flushes notes; choosing the
    // same one again lets it play on.
    if (main != mainPatternId)
    {
        stepCounters.clear();
        startPending = true;
        flushPending = true;
    }
    reselectPending = false;
    mainPatternId = main;
}

int PatternPlayer::choosePatternByWeight (const juce::Array<int>& candidates)
{
    const int count = candidates.size();
    juce::int64 total = 0;
    for (auto id : candidates)
        if (auto* pattern = patternById (id))
            total += juce::jmax (0, pattern->getWeight());
    const int factor = page->getDeterministicFactor();
    // With a factor set and notes held, the choice depends on the factor and the lowest held note
    // instead of on the random generator.
    const bool deterministic = factor != -1 && ! inputNotes.isEmpty();
    // 32-bit signed product with wrap-around, as the stored pages expect.
    const auto product = (juce::int32) ((juce::uint32)factor * (juce::uint32)inputNotes.getFirst() * 9337u);

    if (total == 0)
    {
        // A remainder below zero becomes index 0.
        const int result = deterministic ? product % count : random.nextInt (count);
        return result < 0 ? 0 : result;
    }
    const int weightSum = (int)juce::jmin<juce::int64> (total, std::numeric_limits<int>::max());
    // The index is the first whose running weight exceeds x: weights 10 and 30 with x 25 give 10
    // and then 40, so index 1; factor 3 and note 60 give 1680660 % 40 = 20, also index 1.
    const int x = deterministic ? product % weightSum : random.nextInt (weightSum);
    juce::int64 running = 0;
    for (int i = 0; i < count; ++i)
    {
        if (auto* pattern = patternById (candidates[i]))
            running += juce::jmax (0, pattern->getWeight());
        if (running > x)
            return i;
    }
    return 0;
}

void PatternPlayer::clearActivePatterns()
{
    for (auto id : playingPatterns)
    {
        // A lit step is switched off only while its pattern is still found by id, since the step
        // belongs to that pattern.
        if (const auto it = activity.find (id); it != activity.end())
        {
            if (patternById (id) != nullptr && it->second != nullptr)
                it->second->updateActivityLight (false);
            activity.erase (it);
        }
    }
    playingPatterns.clearQuick();
}

void PatternPlayer::lightStep (PatternModel& pattern, StepData* step)
{
    // Each pattern id keeps at most one lit step: the one lit before is switched off first.
    auto& lit = activity[pattern.getId()];
    if (lit != nullptr)
        lit->updateActivityLight (false);
    step->updateActivityLight (true);
    lit = step;
}

void PatternPlayer::clearAllActivity()
{
    for (const auto& [id, step] : activity)
        if (step != nullptr && patternById (id) != nullptr)
            step->updateActivityLight (false);
    activity.clear();
}
