#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class PageHost;
class PatternModel;
class StepData;

/**
    The edit operations that patch scripts, sub-project engines and a few user commands apply to one
    pattern. Every change goes through the step and pattern setters, so the usual messages go out.

    Areas: (start, end) are fractions of the pattern; the area is the steps
    trunc((L - 1) × start) (+ areaOffset when that is not 0) … trunc((L - 1) × end), both included,
    limited to the pattern. "From f" is the steps trunc(L × f) … L - 1.

    Random numbers: every operation that draws starts a fresh juce::Random seeded with the seed (-1: a
    seed from the clock), so equal seeds give equal results. The order of draws is part of each result.

    Operations marked "active only" do nothing (and return false) when the pattern is inactive.

    Untrusted arguments (they come from scripts) never crash or hang: factors and lengths below 1,
    shares above 1, negative counts, texts without steps and non-finite fractions leave the pattern
    unchanged or are clamped. Note values that operations compute are kept within ±noteValueLimit,
    octaves added to within ±octaveLimit, strums within -10 … 10 and velocities within 0 … 1.

    For the script interpreter, the argument orders are exactly those declared below, in particular:
    - "fillAreaWithRandomPatternFrom: name, s, e [, n]" calls fillAreaWithRandomPatternFrom (pick, s, e, n, 0);
    - "changeNotesViaPitchStrings: s, e, source, …" calls changeNotesViaPitchStrings (s, e, texts, add, wrap,
      count, keepVelocity, keepOctave, keepStrum, keepExtradata, newStringEachLoop);
    - "dontUseSameTriggerTwice: s, e [, n]" passes n != 0 as allowDown;
    - "setMaximumNoteLength" / "setMinimumNoteLength" take no flag;
    - randomizeVelocities takes (amount, probabilityFull, amountFull, probabilityOther) and addRandomNotes
      takes the start fraction first;
    - "pitchCurve: a, b, n, m, points…" calls pitchCurve (n, m, a, b, points) and
      "velocityCurve: a, b, c, d, n, m, points…" calls velocityCurve (n, m, a, b, c != 0, d, points).
*/
class PatternActions
{
public:
    static constexpr int maxSteps = 512;
    static constexpr int noteValueLimit = 9999;
    static constexpr int octaveLimit = 99;

    /** pluginModel is kept for callers and not used by the operations. */
    PatternActions (PageHost* pluginModel, PatternModel* pattern, int seed);

    //==============================================================================
    void setRndSeed (int newSeed) { seed = newSeed; }
    /** Wraps around at the ends of int. */
    void addToRndSeed (int delta);
    int getRndSeed() const { return seed; }
    void noOperation() {}
    PatternModel* getPattern() const { return pattern; }
    PageHost* getPluginModel() const { return pluginModel; }
    void setAreaOffset (int offset) { areaOffset = offset; }

    /** A draw below n; for n ≤ 0 the generator still advances once and the result is 0. */
    static int drawBelow (juce::Random& random, int n);

    //==============================================================================
    // Length and layout (at most 512 steps)

    /** Active only; false above 512 or below 1. */
    bool setPatternLength (int n);
    /** Active only; the text repeated n times; false when L × n is above 512 or n is below 1. */
    bool multiplyLength (int n);
    /** Active only; repeats up to at least n (cut to 512) steps, then sets the length n; false below 1. */
    bool multiplyLengthUntilLength (int n);
    /** Active only; repeats up to at least n (cut to 512) steps; false below 1. */
    bool multiplyLengthUntilMinimumLength (int n);
    /** Active only; appends the steps of the text (header removed, not applied); false beyond 512 steps or
        for a text without steps. */
    bool appendPatternText (const juce::String& patternText);
    /** Each group of f steps becomes its first note, else its last stop, else its last step; nothing for
        f below 1 or above the length. */
    void shrinkPatternByFactor (int factor);
    /** f - 1 empty steps after every step; nothing for f ≤ 1 or beyond 512 steps. */
    void stretchPatternByFactor (int factor);
    /** New step j = old step (j - offset) modulo L. */
    void rotateSteps (int offset);
    /** Four straight steps become three triplet steps; then makeTripletLength. */
    void tripletize();
    /** 6 → 8, 12 → 16, 24 → 32, 48, 96, 192 and 384 → 64, other straight lengths → 16. */
    void makeTripletLength();
    /** Ticks per step × factor, truncated, within 2 … 384. */
    void multiplyNoteLength (double factor);
    void setOctave (int octave);
    /** Octave shift + delta within -4 … 4. */
    void shiftOctave (int delta);

    //==============================================================================
    // Pasting pattern texts

    /** Active only; repeatMode 1 repeats the tokens, 0 leaves the rest of the area, others empty it.
        The area starts at trunc(L × start), without the area offset. */
    void fillAreaWithRandomPatternFrom (const juce::String& patternText, double start, double end, int repeatMode,
                                        int noteOffset);
    /** Active only; the tokens from position on (before: ending just before position), within the length. */
    void pasteRandomPatternAtPosition (int position, const juce::String& patternText, bool before, bool stopAfter,
                                       int noteOffset);

    //==============================================================================
    // Stops and note lengths

    void removeRepeatedStops();
    void removeStops();
    void removeStopSymbols (double start, double end);
    /** A stop n steps after each note or stop without a later one; nothing for n below 1. */
    void limitNoteLength (int n);
    void setMinimumNoteLength (double start, double end, int n);
    void setMaximumNoteLength (double start, double end, int n);
    void randomizeNoteLength (double start, double end, int minSteps, int maxSteps);
    void randomizeNoteLengthInSteps (int minSteps, int maxSteps);
    /** Active only. */
    void stopFrom (double fraction);
    /** stopAtStart 1 makes the area's first step a stop. */
    void clearArea (double start, double end, int stopAtStart);
    void invertPattern (double start, double end);

    //==============================================================================
    // Removing notes and extradata

    /** Active only; also sets the pattern's on-chord-change action to 0. */
    void removeNotesFrom (double fraction);
    void reduceToMaximumAmountOfNotes (double start, double end, int maxNotes, bool asStop);
    /** Active only; notes off the 16-step grid (12 for triplet lengths). */
    void thinOutNotes (double fraction, double share, bool asStop);
    void clearAllExtradata();
    /** Active only. */
    void clearExtradataFrom (double fraction);

    //==============================================================================
    // Note values

    void pitchNotes (double start, double end, int delta);
    void resetNoteValues (double start, double end, bool octaveToo);
    void makeFirstNoteZero (double start, double end);
    void dontUseSameTriggerTwice (double start, double end, bool allowDown = false);
    /** walkType 0 UP_FROM_START, 1 UP_TO_END, 2 DOWN_FROM_START, 3 DOWN_TO_END, 4 UP_FROM_ZERO,
        5 DOWN_TO_ZERO, 6 INCREASING_ADD, 7 DECREASING_SUB, 8 NOTEWALK_NOTHING (others as 0). */
    void noteWalkAtEnd (double start, double end, int count, int walkType, const juce::String& afterText = {});
    /** curveType 1 eases between the points, others are linear; at least two points. A header
        that comes with the points (a collection entry's "[[…]]") applies its words to the pattern
        as a pattern text's header does, before the curve. */
    void pitchCurve (double start, double end, int amount, int curveType, const juce::Array<double>& points,
                     const juce::String& header = {});
    void changeSomeNotes (double start, double end, double share, int maxSteps, bool upOnly,
                          const juce::String& extradata = "none");
    /** Active only. */
    void changeSomeNotesRandomly (double fraction, double share, int maxSteps, bool upOnly,
                                  const juce::String& extradata = "none");
    /** Applies the text's header words to the pattern. */
    void changeSomeNotesViaNoteString (double start, double end, double share, const juce::String& patternText);
    void changeNotesViaPitchStrings (double start, double end, const juce::StringArray& pitchStrings, bool add, bool wrap,
                                     int stepsPerLoop, bool keepVelocity, bool keepOctave, bool keepStrum, bool keepExtradata,
                                     bool newStringEachLoop);
    /** Active only; mode 1 cycles through the tokens, others spread them over the pattern. */
    void pitchByUsingSlotData (const juce::String& patternText, int mode);
    /** Resolves "currentScale" in both names to the page's scale name and trims them; the pattern stays
        as it is. Returns the two resolved names. */
    juce::StringArray transformScaleTriggersFromScaleAtoB (const juce::String& scaleA, const juce::String& scaleB, int flag);
    /** Active only. */
    void addSomeNotes (double start, double end, int count, int minNote, int maxNote, bool evenOnly, double minVelocity = 1.0,
                       double maxVelocity = 1.0);
    /** Active only. */
    void addRandomNotes (double fraction, int count, int minNote, int maxNote, bool evenOnly, double minVelocity,
                         double maxVelocity);

    //==============================================================================
    // Velocities and strum

    void resetVelocities();
    void removeVelocityChanges (double start, double end);
    void multiplyVelocities (double factor);
    void multiplyVelocity (double start, double end, double factor);
    void normalizeVelocities();
    void cleanStopsAndNormalizeVelocity();
    void velocityRange (double start, double end, double minVelocity, double maxVelocity);
    /** As pitchCurve, for the velocities. */
    void velocityCurve (double start, double end, double low, double high, bool multiply, int curveType,
                        const juce::Array<double>& points, const juce::String& header = {});
    /** mode 0 lowers, 1 raises, others move both ways. */
    void randomizeVelocity (double start, double end, double amount, int mode);
    void randomizeVelocities (double amount, double probabilityFull, double amountFull, double probabilityOther);
    void randomizeStrum (double start, double end, int minStrum, int maxStrum, bool relative = false);

private:
    struct Range
    {
        int first = 0, last = -1;
        bool isEmpty() const { return last < first; }
    };

    Range area (double start, double end) const;
    Range from (double fraction) const;
    Range whole() const;
    bool isActive() const;
    juce::Random makeRandom() const;
    StepData* step (int index) const;
    juce::Array<int> notesIn (Range range) const;
    void changeNotes (juce::Array<int> candidates, double share, int maxSteps, bool upOnly, const juce::String& extradata,
                      bool alwaysDrawDelta);
    void addNotes (juce::Array<int> candidates, int count, int minNote, int maxNote, double minVelocity, double maxVelocity);
    void randomizeLengths (Range range, int minSteps, int maxSteps);
    void applyCurveHeader (const juce::String& header, const juce::Array<double>& points);
    void applyCurve (Range range, const juce::Array<double>& points, int curveType,
                     const std::function<void (StepData&, double)>& apply);
    juce::StringArray stepTokens (const juce::String& patternText, bool applyHeader);
    static void addToNoteValue (StepData& step, juce::int64 delta);
    /** Reads a step token, then brings its note value, octave and strum into their limits. */
    static void readToken (StepData& step, const juce::String& token);
    static void limitValues (StepData& step);

    PageHost* pluginModel = nullptr;
    PatternModel* pattern = nullptr;
    int seed = -1;
    int areaOffset = 1;
};
