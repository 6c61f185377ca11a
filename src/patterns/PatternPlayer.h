#pragma once

#include "patterns/ScaleNoteTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>
#include <limits>
#include <map>
#include <vector>

class PageModel;
class PatternModel;
class PatternPlayer;
class PatternPlayerHost;
class StepData;

/** One note message of a player: the timestamp of the message holds "ticks ago" (0 = at the tick
    being processed, -1 = one tick after it). */
struct PlayerOutput
{
    PatternPlayer* player = nullptr;
    int patternId = 0;
    juce::MidiMessage message;
};

/**
    The note engine: plays the patterns of one page against the chord notes it holds, tick by tick
    (96 ticks a quarter note), and appends note messages to the caller's list.

    Mode 0 plays single notes (one player per input note), mode 1 the notes held together (a new
    player per chord), mode 2 a sequence that lives across chords. The player chooses a main pattern
    by weight, plays it with its child patterns on the page's swing grid and chooses again when the
    main pattern's repeats are done.

    A note step with the extra-data key "g" (a slide) leaves its notes sounding when the pattern's
    next note step starts: they end slideOverlapTicks after it, an overlap that a monophonic synth
    plays as a glide. A next note of the same pitch ends the old note first, at its own tick, so a
    note-on never meets a sounding note of its pitch.

    A pattern whose on-chord-change action is InputTransformer::dropClashingChordChangeAction (a
    drone) gives way to the chord: a note of it (not a chord step) clashes with the chord held when it
    is none of its tones and lies a semitone from the chord's bass (a minor second, major seventh or
    minor ninth from it), or a semitone from any of its tones under a chord with a tone outside the
    page's scale or under an inversion (its bass another tone than its root, bassLineRootPitchClass);
    over a chord of the key in root position it may rub against the upper tones. A clashing note
    sounds instead on a tone that the chord and the scale share. The notes of one pattern on one
    pitch class make a line, which remembers the pitch its last note sounded on, after that note has
    ended too. A line on its own pitch takes the shared tone a semitone or a whole tone above the
    note, else the nearest one (the one above of two as near); the nearest chord tone when they share
    none. A line that has moved goes on from the pitch it sounds on: it stays there when that is a
    shared tone, else takes the shared tone a semitone or a whole tone above it, else the one a
    semitone or a whole tone below it (a pitch a semitone above the bass thus goes up before it
    steps onto the bass's tone); only with no shared tone within a whole tone of it does it move
    from its own pitch as above. So a line steps under clashing chords in a row instead of leaping
    between the places its own pitch gives under each (in C minor, C to A-flat under D-flat/F and on
    to G under G/B, not to D). Two lines on one channel never meet on one pitch: a line takes no
    pitch that another yielding note sounds, in its pattern or another one, so the second to give way
    takes the next shared tone (in G major under A-flat major, G2 to C3 and then D3 to C4), and a line
    whose pitch another one sounds already rests. A note sounding when a chord comes that it clashes
    with moves at the change, and under the next chord that lets it, the line goes back to its own
    pitch; either way a note sounds until its pattern would have stopped it, and one that its pattern
    stops on the very tick of the change ends there, where it sounded, and moves nowhere.

    A player lives on the thread of the page engine and takes no lock. Its random draws come from a
    generator seeded with the seed it is created with.
*/
class PatternPlayer
{
public:
    PatternPlayer (PatternPlayerHost* host, PageModel* page, int mode, juce::int64 startTick, int velocityScale,
                   juce::int64 seed);
    ~PatternPlayer();

    void tick (juce::int64 currentTick, std::vector<PlayerOutput>& out)
    {
        // Most ticks fall between steps: such a tick changes nothing, and is handled here without
        // a call.
        if (firstBusyTickFrom (currentTick) > currentTick)
            return;
        tickBusy (currentTick, out);
    }

    void addInputNote (int note, int velocity);
    void removeInputNote (int note);
    bool isInputNoteHeld (int note) const { return inputNotes.contains (note); }
    bool hasNoInputNotes() const { return inputNotes.isEmpty(); }
    const juce::Array<int>& getInputNotes() const { return inputNotes; }
    int getMode() const { return mode; }
    void markFinished()
    {
        if (mode == 2)
            finished = true;
    }
    bool isFinished() const { return mode == 2 && finished; }
    bool isReselectPending() const { return reselectPending; }
    bool isStartPending() const { return startPending; }
    void setStartPosition (juce::int64 newStartTick)
    {
        startTick = newStartTick;
        startPending = false;
        idleUntil = -1;
    }

    /** Note-offs for every sounding note (and the pending strum notes are dropped). */
    void flushNotes (double ticksAgo, std::vector<PlayerOutput>& out);
    void stopPatternNotes (int patternId, std::vector<PlayerOutput>& out, bool onlyNonChordNotes, double ticksAgo);

    /** The first tick from nextTick on whose tick may do more than nothing: ticks before it
        change nothing as long as nothing else is done to the player (int64 max: none known). A
        chord change still to be ended makes the next tick busy. */
    juce::int64 firstBusyTickFrom (juce::int64 nextTick) const noexcept
    {
        if (startPending || reselectPending || flushPending || lateCounter > 0 || firstTick || chordChangeState == 2)
            return nextTick;
        if (playingPatterns.isEmpty())
            return std::numeric_limits<juce::int64>::max();
        if (chordCollectCountdown != -1)
        {
            const auto collected = startTick + chordCollectCountdown;
            return collected >= nextTick ? collected : std::numeric_limits<juce::int64>::max();
        }
        if (! pendingNoteOns.empty() || ! pendingNoteOffs.empty())
            return nextTick;
        return juce::jmax (nextTick, idleUntil);
    }

    const juce::Array<int>& getPlayingPatterns() const { return playingPatterns; }
    int getMainPatternId() const { return mainPatternId; }
    int getStepCounter (int patternId) const;

    /** The chord raised (k > 0) or lowered (k < 0) by k inversions, limited to 0 … 127, sorted, unique. */
    static juce::Array<int> invertChord (const juce::Array<int>& notes, int steps);
    static int circularDistance (int a, int b, int n);

    /** Ticks a sliding note sounds on after the next note has started. */
    static constexpr int slideOverlapTicks = 2;

    static constexpr int dropSalt = 424242;
    static constexpr int stopSalt = 171717;

private:
    void tickBusy (juce::int64 currentTick, std::vector<PlayerOutput>& out);
    void processTicks (juce::int64 relativeTick, std::vector<PlayerOutput>& out);
    void processOneTick (juce::int64 t, double ticksAgo, std::vector<PlayerOutput>& out);
    void advanceSwingGrid (juce::int64 absoluteTick);
    /** 1: step due, 2: look-ahead (one tick before), 0: nothing. */
    int stepTiming (const PatternModel& pattern, juce::int64 t, juce::int64 absoluteTick, int stepIndex, double swing) const;
    /** The first tick after absoluteTick at which stepTiming can give the pattern other than 0, while the grid
        stays as it is (int64 max: none). */
    juce::int64 nextTimingTick (const PatternModel& pattern, juce::int64 t, juce::int64 absoluteTick, int stepIndex,
                                double swing) const;
    /** The first tick after absoluteTick at which a playing pattern has a step due or ahead, or the grid moves. */
    juce::int64 nextBusyTick (juce::int64 t, juce::int64 absoluteTick, double swing) const;
    void lookAhead (PatternModel& pattern, int id, int k, double ticksAgo, std::vector<PlayerOutput>& out, bool& repeatCheck,
                    juce::Array<int>& lookedAhead);
    void playDueStep (PatternModel& pattern, int id, int k, double ticksAgo, std::vector<PlayerOutput>& out);
    void checkRepeatEnd (const juce::Array<int>& lookedAhead);
    void selectPatterns();
    int choosePatternByWeight (const juce::Array<int>& candidates);
    void clearActivePatterns();
    void lightStep (PatternModel& pattern, StepData* step);
    void clearAllActivity();
    void setStepCounter (int patternId, int step) { stepCounters[patternId] = step; }
    void playLateNotes (std::vector<PlayerOutput>& out);
    int randomByteFor (int stepIndex, int salt);
    bool dropKeyFires (const StepData& step, const char* key, int stepIndex, int salt);

    juce::Array<int> transformedInput (const PatternModel& pattern);
    void playStep (PatternModel& pattern, int id, StepData& step, std::vector<PlayerOutput>& out, bool lateWindow,
                   double ticksAgo);
    void buildNoteTable (const PatternModel& pattern);
    int applyMoveRule (int code, int note, const juce::Array<int>& chord);
    void noteOn (int patternId, int note, int velocity, std::vector<PlayerOutput>& out, double ticksAgo);
    /** The pitch classes of the chord held now and of the page's scale, and the chord's bass. */
    struct HeldHarmony
    {
        bool inChord[12] = {}, inScale[12] = {};
        int bass = -1;           ///< the pitch class of the lowest input note; -1 without input
        bool outsideKey = false; ///< a tone of the chord lies outside the scale
        bool inverted = false;   ///< the chord's bass is another tone than its root (bassLineRootPitchClass)
    };
    HeldHarmony heldHarmony() const;
    /** Where a note that gives way to the chord sounds under the chord held (see the class comment):
        the note itself unless it clashes with the chord, else a shared tone that is not taken; from
        is the pitch its line sounds on now (the note itself while the line is on its own pitch). */
    static int pitchGivingWay (int note, const HeldHarmony& harmony, int from, const std::bitset<128>& taken);
    /** How far the pattern's line of the note's pitch class sounds from its own pitch: 0 unless it
        has moved. */
    int lineOffset (int patternId, int note) const;
    void setLineOffset (int patternId, int note, int offset);
    bool isHeld (int patternId, int note) const;
    struct YieldingNote;
    /** The pitches that the yielding notes sound on the pattern's channel, in any pattern, but except. */
    std::bitset<128> pitchesOfYieldingLines (int patternId, const YieldingNote* except) const;
    /** Forgets the pattern's yielding notes that rest or no longer sound. */
    void forgetYieldingNotes (int patternId);
    /** At a chord change: moves each sounding yielding note to where it gives way to the chord now
        held, or back to its own pitch where that chord lets it. Runs before the steps due at the
        change's tick. */
    void updateYieldingNotes (double ticksAgo, std::vector<PlayerOutput>& out);
    /** A note that the chord change of this tick moved (updateYieldingNotes) and that its pattern
        stops in the same tick, on the tick its step ends it, ends where it sounded before the change:
        its note-on leaves the tick's output, and it needs no note-off. True when the note was such a
        note. */
    bool takeBackMovedNote (int patternId, int note, std::vector<PlayerOutput>& out);
    void processPendingNoteOns (double ticksAgo, std::vector<PlayerOutput>& out);
    bool slideFires (const StepData& step);
    bool isSliding (int patternId) const;
    void stopSliding (int patternId);
    /** The pattern's sounding notes end slideOverlapTicks from now (or at a note-on of their pitch). */
    void handOverSlide (int patternId);
    int channelOf (int patternId) const;
    PatternModel* patternById (int id) const;
    double pageSwing() const;
    double pageSpeed() const;
    int nextInt (int maxExclusive) { return random.nextInt (juce::jmax (1, maxExclusive)); }

    struct PendingNoteOn
    {
        int patternId, ticksLeft, note, velocity;
    };

    std::map<juce::uint32, int> randomBytes;
    PatternPlayerHost* host;
    PageModel* page;
    int mode;
    juce::Array<int> inputNotes;
    int chordChangeState = 0;
    std::map<int, juce::Array<int>> heldNotes;
    std::vector<PendingNoteOn> pendingNoteOns;

    struct PendingNoteOff
    {
        int patternId, ticksLeft, note;
    };
    std::vector<PendingNoteOff> pendingNoteOffs; // notes of a slide that sound on under the next note
    std::vector<int> slidingPatterns;            // patterns whose sounding notes slide into their next note
    std::map<int, StepData*> activity;           // pattern id → the step whose light it has lit

    /** A note of a pattern that gives way to the chord: the pitch its step asked for, the pitch
        sounding (-1 while it rests: the pitch it would sound on sounds already, in its pattern or in
        another line), its velocity, and whether the chord change of the tick being played struck it
        where it sounds. */
    struct YieldingNote
    {
        int patternId, asked, sounding, velocity;
        bool movedNow = false;
    };
    std::vector<YieldingNote> yieldingNotes;
    /** A line of a pattern that gives way to the chord (its notes of one pitch class) that has
        moved, and how far from its own pitch it sounds; a free entry has the offset 0. A fixed table,
        so that remembering a line allocates nothing; with every entry taken, a new line takes the
        place of one in turn. */
    struct YieldingLine
    {
        int patternId = 0, askedClass = -1, offset = 0;
    };
    static constexpr int maxYieldingLines = 16;
    std::array<YieldingLine, maxYieldingLines> yieldingLines;
    int nextYieldingLine = 0;
    ScaleNoteTable noteTable;
    /** What noteTable was last looked up for. */
    struct NoteTableInputs
    {
        bool valid = false;
        int patternMode = 0, arpType = 0;
        juce::Array<int> notes;
        juce::String scaleText;
        /** The chord's bass note and the root the table counts from (the bass-and-scale modes). */
        int bass = 0, root = 0;
    } lastNoteTable;
    int velocityScale;
    juce::Random random;
    juce::Array<int> playingPatterns;
    juce::Array<int> playingThisTick; // reused by every tick
    std::map<int, int> stepCounters;
    bool firstTick = true;
    juce::Array<int> lateNotes;
    int lateCounter = 0, latePatternId = 0, lateVelocity = 0, lateOctaveOffset = 0;
    juce::int64 chordCollectCountdown = -1;
    int mainPatternId = -42;
    bool flushPending = false, reselectPending = true, startPending = true;
    juce::int64 startTick;
    bool finished = false;
    int swingUnit;
    juce::int64 gridBase = 0, gridLast = 0, gridNext = 0;
    int gridIndex = -1;
    /** Ticks before this one (absolute) change nothing but pending notes; -1 while not known. */
    juce::int64 idleUntil = -1;
    juce::uint32 playerSeed;

    JUCE_DECLARE_NON_COPYABLE (PatternPlayer)
};
