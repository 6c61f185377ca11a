#pragma once

#include <atomic>
#include <functional>

#include <juce_events/juce_events.h>

#include <vector>

class PageHost;
class ScaleModel;
namespace juce
{
class Component;
}

/**
    Turns the chord notes that reach the note engine into the notes the patterns play: a chain of
    seven action slots applied in slot order, plus the "on chord change" action (0 or 1000 … 1005)
    that tells the note engine what a sequence pattern does when the chord changes.

    Action 25 ("Move bass into sub register (E1 to D#2)") moves the chord by whole
    octaves so that its lowest note lies in the sub register E1 … D#2 (MIDI 28 … 39); the other notes
    move with it, and a note the move would take above 127 is dropped. After "Keep only bass" (3) it
    places the bass alone there. It reads neither the scale nor the memory.

    Action 26 ("Set notes to the nearest inversion of the previous chord") voices a closed chord
    in the inversion whose notes, index by index as an arpeggio reads them (past the top, the chord
    again an octave up), move least from the previous chord's; its lowest note stays within half an
    octave of the first chord's lowest note, so a long progression does not drift away. The first
    chord after clearCaches stays as it is. It reads the memory.

    Text form: the seven action ids joined by ",", then "_", then the on-chord-change action, for
    example "6,0,0,0,0,0,0_"; the empty text is the neutral transformer. Every change sends
    "setInputTransformerValues".

    An instance guards its own state with a lock, so a render may transform notes while the message
    thread changes the chain. The chord-shape table is built once and immutable; the result cache is
    shared by every instance in the process, locked and bounded.
*/
class InputTransformer : public juce::ActionBroadcaster
{
public:
    static constexpr int numSlots = 7;
    static constexpr int maxCachedResults = 16384;
    /** The action that moves the bass into the sub register, and that register (E1 … D#2). */
    static constexpr int bassIntoSubAction = 25;
    static constexpr int subRegisterLow = 28, subRegisterHigh = 39;
    /** The action that voices each chord in the inversion nearest to the previous one. */
    static constexpr int nearestInversionAction = 26;
    /** The on-chord-change action under which a pattern's notes give way to the chord (PatternPlayer):
        a note that rubs against a chord with a tone outside the scale or an inverted chord, or lies a
        semitone from the chord's bass, sounds on a tone that the chord and the scale share while the
        chord lasts. */
    static constexpr int dropClashingChordChangeAction = 1005;

    InputTransformer();
    ~InputTransformer() override;

    /** While the predicate holds, changes are not announced: the owner of a silent page or
        pattern would drop the message anyway, and nothing piles up on the message thread while a
        generation edits scratch pages. */
    void setQuietWhen (std::function<bool()> predicate) { quietWhen = std::move (predicate); }

    /** Slots and action 0, texts empty; sends the message. The memory stays. */
    void reset();
    /** Reads the text form (blanks removed); a text without "_" leaves the neutral transformer. */
    void setFromText (const juce::String& text);
    /** The whole text: slot text + "_" + action text, or empty. */
    juce::String getText() const;
    /** The seven slot values joined by ",", or empty when their sum is not above 0. */
    juce::String getSlotText() const;
    /** The on-chord-change action in decimal, or empty when it is 0. */
    juce::String getActionText() const;

    /** Ignored unless 0 <= slot < 7; sends the message when the value changes. */
    void setSlotValue (int slot, int actionId);
    /** 0 for a slot that does not exist. */
    int getSlotValue (int slot) const;
    void setChordChangeAction (int actionId);
    int getChordChangeAction() const;

    /** Some slot holds an action that reads the scale (4, 5, 6, 8, 9, 13, 14, 18, 19, 20, 24). */
    bool usesScale() const;
    /** No slot holds an action that reads the memory (14, 15, 18, 20). */
    bool isCacheable() const;

    /** Forgets the first and last transformations (called at the end of every render). */
    void clearCaches();

    /** The notes after the chain. scale may be null: the actions that read it then do nothing, except
        action 6, which then places the closed root position as for root C. */
    juce::Array<int> transformNotes (const juce::Array<int>& notes, const ScaleModel* scale);

    /** The chord's closed root position (its shape from the chord-shape table) with its lowest note
        at pitch class + baseNote, an octave higher when that is below target; empty when the chord has
        fewer than 3 notes or an unknown shape. */
    static juce::Array<int> closedRootPosition (const juce::Array<int>& notes, int baseNote, int target);
    /** Every value in decimal followed by ",": {0, 4, 7} gives "0,4,7,". */
    static juce::String chordShapeKey (const juce::Array<int>& pitchClasses);

    /** The editor window of a transformer text (InputTransformerMenu::show): asynchronous; onResult
        gets "cancel" or the new text on the message thread. */
    static void showMenu (const juce::String& text, juce::Component* relativeTo, PageHost* host, bool withChordChangeAction,
                          std::function<void (const juce::String&)> onResult);

    /** Number of results in the process-wide cache. */
    static int countCachedResults();

private:
    void announce();
    std::function<bool()> quietWhen;
    void resetState();
    void toTextLocked();
    void rebuildLookups();
    void apply (int action, std::vector<int>& work, const std::vector<int>& input, const ScaleModel* scale,
                std::vector<int>& actions, size_t position) const;

    mutable juce::CriticalSection lock;
    int slots[numSlots] = {};
    int chordChangeAction = 0;
    juce::String text, slotText, actionText;
    bool usesScaleFlag = false;
    bool cacheable = true;
    std::vector<int> lastInput, lastOutput, firstInput, firstOutput;
    /** Set (under the lock) whenever the vectors above are filled; lets clearCaches skip the lock. */
    std::atomic<bool> cachesHeld{ false };

    JUCE_DECLARE_NON_COPYABLE (InputTransformer)
};
