#pragma once

#include "patterns/InputTransformer.h"
#include "patterns/StepData.h"

#include <juce_events/juce_events.h>

class PageHost;
class PageModel;

/**
    One step-sequencer pattern: 1 to 512 steps with the settings the note engine plays them with, and
    its own input transformer. Patterns are created and identified by the pattern pool; a page refers
    to 30 of them by id.

    Pattern text: optional header words ("MODE_FULL_CHORD", "MODE_INPUT", "SET_AS_CHILD",
    "LENGTH_THIRTYSECOND", a leading "[[ticksPerStep12]]"), then step tokens joined by "|", e.g.
    "0|-|1|-". No header is ever written. Texts with more than 512 tokens are cut at 512 steps.

    Messages: "weightChange", "activeChange", "startHereChange", "inputSourceChange", "repeatChange",
    "octShiftChange", "gateChange", "modeChange", "noteLengthChange", "lengthChange",
    "displayStepOffsetChange", and "setInputTransformerValues" re-sent from its transformer; none
    while its page is silent. Steps send their own messages.
*/
class PatternModel : public juce::ActionBroadcaster, private juce::ActionListener
{
public:
    static constexpr int maxSteps = 512;
    static constexpr const char* defaultText = "0|-|-|-";

    /** A pattern read from text; host may be null (a pattern of its own, without engine notices). */
    PatternModel (const juce::String& text, PageHost* host);
    ~PatternModel() override;

    //==============================================================================
    void setWeight (int weight);
    /** With markTouched a change also marks the pattern as touched (its settings are then stored). */
    void setActive (int active, bool markTouched);
    void setStartHere (int startHere);
    /** -1 makes a child of the parent before it on the page; 0 or more a parent. */
    void setInputSource (int inputSource);
    /** Sends "inputSourceChange" as well. */
    void setChannel (int channel);
    void setRepeat (int repeat);
    void setOctShift (int octShift);
    void setGate (double gate);
    /** 1 input notes, 2 the whole chord, 3 … 8 scale-based sources; not range-checked. */
    void setMode (int mode);
    /** Ticks per step at 96 a quarter note (24 a sixteenth, 12 a thirty-second). */
    void setNoteLength (int ticks);
    /** 0 gives 1, above 512 gives 512; shrinking empties the dropped steps, growing to a multiple of
        the old length repeats the old steps. */
    void setLength (int length);
    /** 512 and more give 496, negative values 0. */
    void setDisplayStepOffset (int offset);

    //==============================================================================
    /** Applies the header, sets the length to the number of tokens (1 … 512) and reads every step. */
    void setFromText (const juce::String& text);
    /** Writes the text's steps from position on, the length unchanged; the header is applied only
        when asked (and always removed). */
    void pasteTextAt (int position, const juce::String& text, bool applyHeader);
    /** The tokens of count steps from first (limited to the steps in use) joined by "|". */
    juce::String toText (int first, int count) const;
    juce::String toTextWhole() const;
    /** The text without its header words; with apply they are applied to the pattern. */
    juce::String parseHeader (const juce::String& text, bool apply);
    /** Empty steps and the text "0|-|-|-", display offset 0; unless stepsOnly also every setting
        (the channel only with resetChannel) and the transformer. */
    void reset (bool stepsOnly, bool resetChannel);
    /** Overwrites this pattern with a copy of other: settings, steps, channel and transformer. */
    void copyFrom (const PatternModel& other);

    //==============================================================================
    /** Appends step objects until there are count; never removes. */
    void ensureStepObjects (int count);
    /** The step at index modulo the length (null for length 0); with copyToEdit a note step is first
        copied into the edit step. */
    StepData* getStep (int index, bool copyToEdit = false);
    const StepData* getStep (int index) const;
    /** Every step object, also those beyond the length. */
    const juce::OwnedArray<StepData>& getSteps() const { return steps; }
    /** The scratch step the note engine plays on chord changes. */
    StepData& getEditStep() { return editStep; }

    /** The on-chord-change action that applies: the pattern's, else the page's, else the instance's. */
    int getChordChangeAction() const;
    /** Turns the edit step into what the chord-change action asks for and returns it. */
    StepData* applyChordChangeAction();
    /** Whether the note engine must pick notes for this pattern itself (scale-based). */
    bool needsOwnNoteHandling() const;
    /** Step length of 2, 4, 8, 16, 32 or 64 ticks. */
    bool isTripletLength() const;
    InputTransformer* getInputTransformer() { return &inputTransformer; }
    const InputTransformer* getInputTransformer() const { return &inputTransformer; }

    /** Sends unless the pattern's page is silent. */
    void sendGuarded (const juce::String& message);
    /** The same for a fixed text, which is made into a message only when it is sent. */
    void sendGuarded (const char* message);

    //==============================================================================
    /** Some step in use is a stop ("#"). */
    bool hasStopStep() const;
    /** Highest velocity of the note steps; 1.0 without notes. */
    double getMaxNoteVelocity() const;
    /** Lowest velocity of the note steps; 0.01 without notes. */
    double getMinNoteVelocity() const;
    int getMaxNoteValue() const;
    int getMinNoteValue() const;
    double getAverageNoteValue() const;
    /** Empty steps from step trunc(length × fraction) on; with evenOnly only even indices. */
    int countEmptyStepsFrom (double fraction, bool evenOnly) const;
    int countNotesFrom (double fraction) const;
    bool hasNoNotesOnOddSteps (double fraction) const;
    /** The longest run of a note: 1 + the empty steps after it up to the next note or stop; with wrap
        the last note's run continues through the empty steps at the start. */
    int getMaxNoteRunLength (bool wrap) const;

    //==============================================================================
    int getLength() const { return length; }
    int getNoteLength() const { return noteLength; }
    int getTicksPerStep() const { return noteLength; }
    int getId() const { return id; }
    void setId (int newId) { id = newId; }
    int getWeight() const { return weight; }
    int isActive() const { return active; }
    int getHasBeenTouched() const { return hasBeenTouched; }
    /** Stored as it is, without a message (the stored form keeps it). */
    void setHasBeenTouched (int touched) { hasBeenTouched = touched; }
    int getStartHere() const { return startHere; }
    int getInputSource() const { return inputSource; }
    int getChannel() const { return channel; }
    int getRepeat() const { return repeat; }
    int getOctShift() const { return octShift; }
    double getGate() const { return gate; }
    int getMode() const { return mode; }
    int getDisplayStepOffset() const { return displayStepOffset; }
    PageModel* getPage() const { return page; }
    void setPage (PageModel* newPage) { page = newPage; }
    PageHost* getHost() const { return host; }

private:
    void actionListenerCallback (const juce::String& message) override;
    bool isSuppressed() const;
    void engineNotice();
    int firstStepFrom (double fraction) const;

    int length = 1;
    int id = 0;
    juce::OwnedArray<StepData> steps;
    StepData editStep;
    int weight = 10;
    int active = 0;
    int startHere = 0;
    int inputSource = 0;
    int repeat = 0;
    int octShift = 0;
    double gate = 1.0;
    int mode = 1;
    int noteLength = 24;
    int channel = 1;
    int hasBeenTouched = 0;
    InputTransformer inputTransformer;
    int displayStepOffset = 0;
    PageHost* host = nullptr;
    PageModel* page = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PatternModel)
};
