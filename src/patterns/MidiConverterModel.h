#pragma once

#include "patterns/MidiConverterCcAndPitchModel.h"
#include "patterns/MidiConverterGroupModel.h"
#include "patterns/MidiConverterNoteModel.h"

#include <juce_events/juce_events.h>

#include <functional>

class PatternModel;
class UserDialogs;
struct MidiConverterFileData;

/**
    Turns the notes of a MIDI file into the step text of one pattern. The notes of the loaded file
    are put into groups (0 … 5) and given step settings; the pattern text of the current group over
    the chosen range goes into the target pattern, whose text from before can be put back.

    A conversion is open while there is a target: the screen that opens the converter sets it, and
    clears it when the user imports or cancels, so that nothing rewrites the pattern afterwards.

    Positions are ticks at 96 a quarter note; a step is ticksPerStep ticks (24, a sixteenth, unless
    the target pattern says otherwise).

    Messages, sent only while notifyListeners is set: "mcmLoadMidiFile", "mcmSetStartPositionInTicks",
    "mcmSetEndPositionInTicks", "mcgmSetTicksPerStep", "mcmSetCurrentGroupId",
    "mcmSetCurrentlySelectedNote", "mcmSelectAllNotes", "mcmMoveSustainCCsToTheLeft",
    "mcmSustainHandlingChanged". Every message of a note, group or controller event is passed on
    unchanged, whatever the flag. Message thread only.
*/
class MidiConverterModel : public juce::ActionBroadcaster, private juce::ActionListener
{
public:
    static constexpr int numGroups = 6;
    static constexpr int defaultMaxSteps = 512;

    /** dialogs gives the message boxes and the clipboard of the moment (null: none). */
    explicit MidiConverterModel (std::function<UserDialogs*()> dialogs = {});
    ~MidiConverterModel() override;

    //==============================================================================
    /** Reads a MIDI file and takes its notes; on failure shows the reason in an "Error" box,
        keeps everything as it was and returns false. */
    bool loadMidiFile (const juce::String& fullPath);
    /** The same for the bytes of a file named fileName. */
    bool loadMidiData (const juce::MemoryBlock& bytes, const juce::String& fileName);

    //==============================================================================
    /** The pattern text of the group over the range; empty when the range holds no step. */
    juce::String buildPatternText (int groupId) const;
    /** Writes the current group's text into the target (when there is one and the text is not
        empty); with copyToClipboard the text also goes to the clipboard. */
    void applyToTargetPattern (bool copyToClipboard);
    void writeToTargetPattern() { applyToTargetPattern (false); }
    /** Opens a conversion for the pattern and remembers its text. */
    void setTargetPattern (PatternModel* pattern);
    /** Ends the conversion: no target, no remembered text. */
    void clearTargetPattern();
    /** Puts the remembered text back into the target (when both are there). */
    void restoreTargetPattern();
    /** The target while the conversion is open and the pattern still exists, else null. */
    PatternModel* getTargetPattern() const;
    bool hasTargetPattern() const { return getTargetPattern() != nullptr; }
    const juce::String& getTargetPatternSavedText() const noexcept { return targetPatternSavedText; }

    //==============================================================================
    /** Step length in ticks; values below 1 are refused. */
    void setTicksPerStep (int ticks);
    void setStartPositionInTicks (int tick);
    void setEndPositionInTicks (int tick);
    /** The nearest step of a tick, half-way going to the earlier step. */
    int tickToStep (int tick) const;

    void setCurrentGroupId (int id);
    void setCurrentlySelectedNote (MidiConverterNoteModel* note);
    /** The first drawn note whose rectangle holds the point, or null. */
    MidiConverterNoteModel* findNoteAt (int x, int y) const;
    /** Puts every note into the current group; one "mcmSelectAllNotes" for the lot. */
    void selectAllNotes();
    /** Takes every note out of its group and clears its settings. */
    void resetNotes();
    void copySelectedNoteSettings (const MidiConverterNoteModel& note);
    void pasteNoteSettings (MidiConverterNoteModel& note);
    /** Moves every sustain pedal event 12 ticks earlier, not below 0. */
    void moveSustainCCsToTheLeft();
    void toggleSustainHandling();

    /** ARGB colour of a group (ten colours; grey for any other index). */
    static juce::uint32 groupColour (int groupIndex);

    //==============================================================================
    const juce::OwnedArray<MidiConverterNoteModel>& getNotes() const noexcept { return notes; }
    MidiConverterNoteModel* getSelectedNote() const noexcept { return selectedNote; }
    MidiConverterNoteModel& getEditNote() noexcept { return editNote; }
    const juce::Array<int>& getUsedControllers() const noexcept { return usedControllers; }
    const juce::OwnedArray<MidiConverterCcAndPitchModel>& getCcEvents() const noexcept { return ccEvents; }
    const juce::String& getFileName() const noexcept { return fileName; }
    MidiConverterGroupModel* getGroup (int index) const { return groups[index]; }
    MidiConverterGroupModel* getCurrentGroup() const { return groups[currentGroupId]; }
    int getCurrentGroupId() const noexcept { return currentGroupId; }
    bool getSustainHandling() const noexcept { return sustainHandling; }
    int getTimeSigNumerator() const noexcept { return timeSigNumerator; }
    int getTimeSigDenominator() const noexcept { return timeSigDenominator; }
    int getLowestNote() const noexcept { return lowestNote; }
    int getHighestNote() const noexcept { return highestNote; }
    int getMaxVelocity() const noexcept { return maxVelocity; }
    int getNumberOfBars() const noexcept { return numberOfBars; }
    int getLengthInTicks() const noexcept { return lengthInTicks; }
    int getStartPositionInTicks() const noexcept { return startPositionInTicks; }
    int getEndPositionInTicks() const noexcept { return endPositionInTicks; }
    int getTicksPerStep() const noexcept { return ticksPerStep; }
    int getMaxSteps() const noexcept { return maxSteps; }

    /** The model's own messages go out only while this is set. */
    bool notifyListeners = true;

private:
    void actionListenerCallback (const juce::String& message) override;
    void notify (const char* message);
    void showError (const juce::String& text) const;
    void take (const MidiConverterFileData& data, const juce::String& name);
    void clearLoadedData();

    std::function<UserDialogs*()> dialogsOfTheMoment;

    juce::OwnedArray<MidiConverterNoteModel> notes;
    MidiConverterNoteModel* selectedNote = nullptr;
    MidiConverterNoteModel editNote;
    juce::Array<int> usedControllers;
    juce::OwnedArray<MidiConverterCcAndPitchModel> ccEvents;
    /** The pattern is a broadcaster: the reference goes null when the pattern is deleted. */
    juce::WeakReference<juce::ActionBroadcaster> targetPattern;
    juce::String targetPatternSavedText;
    juce::String fileName;
    juce::OwnedArray<MidiConverterGroupModel> groups;
    int currentGroupId = 0;
    bool sustainHandling = false;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    int lowestNote = 36;
    int highestNote = 60;
    int maxVelocity = 0;
    int numberOfBars = 0;
    int lengthInTicks = 0;
    int startPositionInTicks = 0;
    int endPositionInTicks = 0;
    int ticksPerStep = 24;
    int maxSteps = defaultMaxSteps;

    JUCE_DECLARE_NON_COPYABLE (MidiConverterModel)
};
