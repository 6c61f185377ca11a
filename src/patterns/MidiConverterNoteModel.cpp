/*
 * Holds one converted note's data and step settings, tells listeners when a setting changes, and
 * builds the step token from the settings. Each setter goes through setAndSend, so setting an
 * unchanged value sends nothing, while reset and copySettingsFrom always send their message.
 */
#include "patterns/MidiConverterNoteModel.h"

MidiConverterNoteModel::MidiConverterNoteModel (int note, int noteVelocity, int start, int end)
    : noteNumber (note),
      velocity (noteVelocity),
      startTick (start),
      endTick (end),
      lengthTicks (end - start)
{
}

namespace
{
// Shared by every setter: it compares first, so setting the same value twice sends one message at
// most, and the message goes out only after the field holds the new value, so listeners read the
// new value.
template <typename Value> void setAndSend (MidiConverterNoteModel& note, Value& field, Value value, const char* message)
{
    if (field == value)
        return;
    field = value;
    note.sendActionMessage (message);
}
} // namespace

void MidiConverterNoteModel::setTriggerValue (int value)
{
    setAndSend (*this, settings.triggerValue, value, "mcnmSetTriggerValue");
}

void MidiConverterNoteModel::setStrum (int value)
{
    setAndSend (*this, settings.strum, value, "mcnmSetStrum");
}

void MidiConverterNoteModel::setOctave (int value)
{
    setAndSend (*this, settings.octave, value, "mcnmSetOctave");
}

void MidiConverterNoteModel::setResumePlayingNotes (bool value)
{
    setAndSend (*this, settings.resumePlayingNotes, value, "mcnmSetResumePlayingNotes");
}

void MidiConverterNoteModel::setAddExtraNotes (int code)
{
    setAndSend (*this, settings.addExtraNotes, code, "mcnmSetAddExtraNotes");
}

void MidiConverterNoteModel::setGroupId (int id)
{
    setAndSend (*this, groupId, id, "mcnmSetGroupId");
}

void MidiConverterNoteModel::reset()
{
    // Only the Settings struct goes back to its member defaults; groupId is not touched.
    settings = {};
    sendActionMessage ("mcnmReset");
}

void MidiConverterNoteModel::copySettingsFrom (const MidiConverterNoteModel& other, bool all)
{
    // Fields are assigned directly rather than through the setters, so exactly one message is
    // sent, even when nothing changed.
    groupId = other.groupId;
    settings = other.settings;
    if (all)
    {
        noteNumber = other.noteNumber;
        velocity = other.velocity;
        startTick = other.startTick;
        endTick = other.endTick;
        lengthTicks = other.lengthTicks;
        shownOnScreen = other.shownOnScreen;
        screenLeft = other.screenLeft;
        screenTop = other.screenTop;
        screenRight = other.screenRight;
        screenBottom = other.screenBottom;
    }
    sendActionMessage ("mcnmCopySettingsFromOtherNote");
}

bool MidiConverterNoteModel::containsPoint (int x, int y) const
{
    // A note that was never drawn, or whose rectangle was cleared, matches no point, whatever
    // corners it still stores.
    return shownOnScreen && screenLeft <= x && x <= screenRight && screenTop <= y && y <= screenBottom;
}

void MidiConverterNoteModel::setScreenRectangle (int left, int top, int right, int bottom)
{
    shownOnScreen = true;
    screenLeft = left;
    screenTop = top;
    screenRight = right;
    screenBottom = bottom;
}

void MidiConverterNoteModel::clearScreenRectangle()
{
    shownOnScreen = false;
    // Corners become -1 here, though they start at 0; only shownOnScreen decides hits.
    screenLeft = screenTop = screenRight = screenBottom = -1;
}

juce::String MidiConverterNoteModel::toStepText (bool withVelocity, int referenceVelocity) const
{
    return stepText (settings, velocity, withVelocity, referenceVelocity);
}

juce::String MidiConverterNoteModel::stepText (const Settings& settings, int velocity, bool withVelocity, int referenceVelocity)
{
    // The token starts with the trigger value. Octave 1 adds a bare "B", and any other nonzero
    // octave is written with its number, so octave -1 gives "B(-1)".
    juce::String token (settings.triggerValue);
    if (settings.octave == 1)
        token << "B";
    else if (settings.octave != 0)
        token << "B(" << settings.octave << ")";
    if (settings.strum != 0)
        token << "S(" << settings.strum << ")";
    if (withVelocity && referenceVelocity > 0)
    {
        // Example: velocity 64 against reference 128 gives 50, so "V(50)". Velocity 100 against
        // 127 gives 78.74, which the cast truncates to 78. Equal velocities give 100, and then no
        // mark is added.
        const auto percent = (int)(velocity * (100.0 / referenceVelocity));
        if (percent != 100)
            token << "V(" << percent << ")";
    }

    juce::String extraData;
    if (settings.resumePlayingNotes)
        extraData << "r(100)";
    if (settings.addExtraNotes != 0)
        extraData << "a(100," << settings.addExtraNotes << ")";
    // Braces are added only when at least one part exists; resume comes first, then the extra
    // notes.
    if (extraData.isNotEmpty())
        token << "{" << extraData << "}";
    return token;
}
