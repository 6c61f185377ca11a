#pragma once

#include <juce_events/juce_events.h>

#include <vector>

class PatternModel;

/**
    One step of a pattern: empty ("-"), a stop ("#"), a stop of the notes that are not in the current
    chord, or a note with a note value (a trigger number the note engine turns into a pitch), an octave
    shift, a velocity (1.0 = 100 %) and a strum amount, plus "extradata": one-letter keys with integer
    lists, the first value of each a probability in percent.

    Step token (one step of the pattern text): "-", "#", or note value, octave mark ("B" for 1,
    "B(n)" otherwise), velocity mark ("V(n)", n = percent, absent for 100), strum mark ("S(n)"), then
    the extradata text ("{a(100,4)}"). Reading never fails: unknown text reads as a note 0.

    Messages: "setNoteChange", "setStopChange", "setEmptyChange", "setStopNonChordNotesChange",
    "noteValueChange", "octaveShiftChange", "velocityChange", "strumChange", "extradataChange",
    "completeChange", "activityLight". None is sent while the step is silent or its page is silent.
*/
class StepData : public juce::ActionBroadcaster
{
public:
    /** token "-" leaves the defaults; any other token is read with setFromText (100 %). */
    StepData (const juce::String& token, int index, PatternModel* pattern, bool silent);
    ~StepData() override;

    //==============================================================================
    /** Note with value 0, octave 0, strum 0, velocity 1.0; always sends "setNoteChange". */
    void setNote();
    /** Always sends "setStopChange"; note fields are kept. */
    void setStop();
    /** Always sends "setEmptyChange"; note fields are kept. */
    void setEmpty();
    /** Always sends "setStopNonChordNotesChange". */
    void setStopNonChordNotes();
    /** 0 empty, 1 stop, 2 note; other values do nothing. */
    void setStepType (int type);
    void setNoteValue (int value);
    void setOctaveShift (int octaves);
    void setVelocity (double velocity);
    void setVelocityPercent (int percent);
    void setStrum (int strum);
    void setPattern (PatternModel* owner) { pattern = owner; }
    void setIndex (int newIndex) { index = newIndex; }
    /** Counts play activity up or down (never below 0); always sends "activityLight". */
    void updateActivityLight (bool up);

    //==============================================================================
    /** Stores the list under key; a list whose first value is 0 removes the key. Sends
        "extradataChange" unless the key already holds an equal list. */
    void setExtradataKey (const juce::String& key, const juce::Array<int>& values);
    /** Values separated by ","; a piece that is no integer reads as 0. */
    void setExtradataKeyFromText (const juce::String& key, const juce::String& valuesText);
    /** Replaces all extradata from its text form ("{a(100,4)s(50)}"); "" clears it. */
    void setExtradataFromText (const juce::String& text);
    void clearExtradata();
    /** What setExtradataFromText (other.extradataToText()) does, without the text. */
    void copyExtradataFrom (const StepData& other);
    juce::Array<int> getExtradataValues (juce::StringRef key) const;
    bool hasExtradataKey (juce::StringRef key) const;
    bool hasExtradata() const { return ! extradata.empty(); }
    int getExtradataCount() const { return (int)extradata.size(); }
    /** The extradata text of the allowed keys with a list whose first value is not 0, in the fixed
        order "-", "v", "m", "n", "o", "g", "r", "s", "a", "#" (readers accept any order). */
    juce::String extradataToText() const;
    /** The first "{…}" group of a token, or "". */
    static juce::String extractExtradataGroup (const juce::String& token);
    /** Key "m" holds a special code (31-35, 61-63, 65-86) as its second value. */
    bool hasSpecialMCode() const;

    //==============================================================================
    /** The step token. */
    juce::String toText() const;
    /** Reads a step token; malformed marks are read leniently, "B(n)" accepts any integer n. */
    void setFromText (const juce::String& token, int defaultVelocityPercent = 100);
    /** Type, note fields (without messages) and extradata (through its text, with messages). */
    void copyFrom (const StepData& other);
    /** Sends unless the step or its page is silent. */
    void sendGuarded (const juce::String& message);
    /** The same for a fixed text, which is made into a message only when it is sent. */
    void sendGuarded (const char* message);

    //==============================================================================
    bool isEmpty() const { return empty; }
    bool isStop() const { return stop; }
    bool isNote() const { return note; }
    bool isStopNonChordNotes() const { return stopNonChordNotes; }
    int getStepType() const { return stepType; }
    int getNoteValue() const { return noteValue; }
    int getOctaveShift() const { return octaveShift; }
    double getVelocity() const { return velocity; }
    /** velocity × 100, truncated. */
    int getVelocityPercent() const;
    int getStrum() const { return strum; }
    int getIndex() const { return index; }
    int getActivityLight() const { return activityLight; }
    PatternModel* getPattern() const { return pattern; }

    /** The MIDI velocity of the step for a velocity scale (the MIDI velocity of 100 %): truncated,
        limited to 1 … 127, so that a velocity above 100 % plays loudest and never wraps. */
    int getMidiVelocity (int velocityScale) const;

    /** "g" (glide) is a slide: the step's notes sound on until just after the next note of the
        pattern has started, "g(p)" with p the probability in percent (see PatternPlayer). */
    static constexpr const char* allowedKeys = "-#rnvosmag";

private:
    struct Entry
    {
        juce::String key;
        juce::Array<int> values;
    };
    Entry* findEntry (juce::StringRef key);
    const Entry* findEntry (juce::StringRef key) const;
    bool isQuiet() const;
    void setFlags (bool isEmptyStep, bool isStopStep, bool isNoteStep, bool isStopNonChord, int type);

    bool empty = true, stop = false, note = false, stopNonChordNotes = false;
    int stepType = 0;
    PatternModel* pattern = nullptr;
    int noteValue = 0, octaveShift = 0;
    double velocity = 1.0;
    int strum = 0;
    std::vector<Entry> extradata; // in the order the keys were first stored
    int index = 0;
    int activityLight = 0;
    bool silent = false;

    JUCE_DECLARE_NON_COPYABLE (StepData)
};
