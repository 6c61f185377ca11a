#pragma once

#include <juce_events/juce_events.h>

/**
    One note of a MIDI file loaded into the converter, with the settings that turn it into a step:
    its group (0 … 5, -1 in none), the step's note value, octave mark, strum, the "resume playing
    notes" extra data and the code of the extra notes. The converter screen also remembers here the
    rectangle it last drew the note in, for hit tests.

    Messages (only when a value changes): "mcnmSetTriggerValue", "mcnmSetStrum", "mcnmSetOctave",
    "mcnmSetResumePlayingNotes", "mcnmSetAddExtraNotes", "mcnmSetGroupId"; always: "mcnmReset",
    "mcnmCopySettingsFromOtherNote".
*/
class MidiConverterNoteModel : public juce::ActionBroadcaster
{
public:
    /** The conversion settings of a note. */
    struct Settings
    {
        int triggerValue = 0;
        int strum = 0;
        int octave = 0;
        bool resumePlayingNotes = false;
        int addExtraNotes = 0;
    };

    MidiConverterNoteModel() = default;
    MidiConverterNoteModel (int noteNumber, int velocity, int startTick, int endTick);

    void setTriggerValue (int value);
    void setStrum (int value);
    void setOctave (int value);
    void setResumePlayingNotes (bool value);
    void setAddExtraNotes (int code);
    void setGroupId (int id);

    /** Clears the conversion settings (the group stays); always sends "mcnmReset". */
    void reset();
    /** Takes the group and settings of other; with all also its note data and drawn rectangle. */
    void copySettingsFrom (const MidiConverterNoteModel& other, bool all);

    /** Inside the rectangle the note was last drawn in, edges included; never when not drawn. */
    bool containsPoint (int x, int y) const;
    void setScreenRectangle (int left, int top, int right, int bottom);
    void clearScreenRectangle();

    /** The step token, e.g. "2BS(-3)V(50){r(100)a(100,3)}"; the velocity mark is relative to
        referenceVelocity (the loudest note of the file) and left out when that is not positive. */
    juce::String toStepText (bool withVelocity, int referenceVelocity) const;
    /** The token of these settings for a note of the velocity. */
    static juce::String stepText (const Settings& settings, int velocity, bool withVelocity, int referenceVelocity);

    int getNoteNumber() const noexcept { return noteNumber; }
    int getVelocity() const noexcept { return velocity; }
    int getStartTick() const noexcept { return startTick; }
    int getEndTick() const noexcept { return endTick; }
    int getLengthTicks() const noexcept { return lengthTicks; }
    int getGroupId() const noexcept { return groupId; }
    const Settings& getSettings() const noexcept { return settings; }
    int getTriggerValue() const noexcept { return settings.triggerValue; }
    int getStrum() const noexcept { return settings.strum; }
    int getOctave() const noexcept { return settings.octave; }
    bool getResumePlayingNotes() const noexcept { return settings.resumePlayingNotes; }
    int getAddExtraNotes() const noexcept { return settings.addExtraNotes; }
    bool isShownOnScreen() const noexcept { return shownOnScreen; }
    int getScreenLeft() const noexcept { return screenLeft; }
    int getScreenTop() const noexcept { return screenTop; }
    int getScreenRight() const noexcept { return screenRight; }
    int getScreenBottom() const noexcept { return screenBottom; }

private:
    int noteNumber = -1;
    int velocity = 0;
    int startTick = 0;
    int endTick = 0;
    int lengthTicks = 0;
    int groupId = -1;
    Settings settings;
    bool shownOnScreen = false;
    int screenLeft = 0, screenTop = 0, screenRight = 0, screenBottom = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiConverterNoteModel)
};
