/*
 * Keeps one loaded MIDI file as listenable note and controller models, plus the converter's
 * groups, a step size and a start and end range, and turns the notes of one group into pattern
 * text. Loading goes through MidiConverterFileData; only a read without error reaches take, which
 * replaces everything and resets the groups. Every message from a group, note, controller event or
 * editNote is passed straight on to the model's listeners, while the model's own messages go
 * through notify, which notifyListeners can silence. The target pattern's text is saved when it is
 * set, so restoreTargetPattern can put it back after applyToTargetPattern has overwritten it.
 */
#include "patterns/MidiConverterModel.h"

#include "base/UserDialogs.h"
#include "patterns/MidiConverterFileData.h"
#include "patterns/PatternModel.h"

#include <algorithm>
#include <vector>

namespace
{
/** The longest step the converter takes: keeps every position sum well inside an int. */
constexpr int maxTicksPerStep = 1 << 16;
} // namespace

// dialogs is called each time a message is shown, so the dialogs in use at that moment are taken;
// it may be empty or return null, and then nothing is shown.
MidiConverterModel::MidiConverterModel (std::function<UserDialogs*()> dialogs)
    : dialogsOfTheMoment (std::move (dialogs))
{
    for (int i = 0; i < numGroups; ++i)
    {
        auto* group = groups.add (new MidiConverterGroupModel (i));
        group->addActionListener (this);
        group->reset();
    }
    editNote.addActionListener (this);
}

MidiConverterModel::~MidiConverterModel()
{
    // Each broadcaster loses this listener before the arrays holding it are cleared.
    editNote.removeActionListener (this);
    clearLoadedData();
    for (auto* group : groups)
        group->removeActionListener (this);
    groups.clear();
}

void MidiConverterModel::actionListenerCallback (const juce::String& message)
{
    // Forwarded at once, whatever notifyListeners says; only notify checks that flag.
    sendActionMessage (message);
}

void MidiConverterModel::notify (const char* message)
{
    if (notifyListeners)
        sendActionMessage (message);
}

void MidiConverterModel::showError (const juce::String& text) const
{
    if (auto* dialogs = dialogsOfTheMoment ? dialogsOfTheMoment() : nullptr)
        dialogs->showWarning ("Error", text);
}

//==============================================================================
bool MidiConverterModel::loadMidiFile (const juce::String& fullPath)
{
    // juce::File expects an absolute path, so a relative one is refused with the same text
    // readFile gives for a missing file.
    if (! juce::File::isAbsolutePath (fullPath))
    {
        showError ("File not available: " + fullPath);
        return false;
    }
    const auto data = MidiConverterFileData::readFile (juce::File (fullPath));
    if (data.error.isNotEmpty())
    {
        showError (data.error);
        return false;
    }
    // Only a read without error replaces the loaded data; on error the model keeps what it had.
    take (data, juce::File (fullPath).getFileName());
    return true;
}

bool MidiConverterModel::loadMidiData (const juce::MemoryBlock& bytes, const juce::String& name)
{
    const auto data = MidiConverterFileData::read (bytes);
    if (data.error.isNotEmpty())
    {
        showError (data.error);
        return false;
    }
    take (data, name);
    return true;
}

void MidiConverterModel::clearLoadedData()
{
    for (auto* note : notes)
        note->removeActionListener (this);
    for (auto* event : ccEvents)
        event->removeActionListener (this);
    notes.clear();
    ccEvents.clear();
    usedControllers.clear();
    // selectedNote pointed into notes, so it must go with them.
    selectedNote = nullptr;
    maxVelocity = 0;
}

void MidiConverterModel::take (const MidiConverterFileData& data, const juce::String& name)
{
    clearLoadedData();
    // Each reset sends "mcgmReset", which is forwarded to the model's listeners.
    for (auto* group : groups)
        group->reset();

    notes.ensureStorageAllocated ((int)data.notes.size());
    for (const auto& note : data.notes)
        notes.add (new MidiConverterNoteModel (note.noteNumber, note.velocity, note.startTick, note.endTick))
            ->addActionListener (this);
    ccEvents.ensureStorageAllocated ((int)data.controllerEvents.size());
    for (const auto& event : data.controllerEvents)
        ccEvents.add (new MidiConverterCcAndPitchModel (event.controller, event.value, event.tick))->addActionListener (this);
    usedControllers = data.usedControllers;
    maxVelocity = data.maxVelocity;

    timeSigNumerator = data.timeSigNumerator;
    timeSigDenominator = data.timeSigDenominator;
    numberOfBars = data.numberOfBars;
    // endPositionInTicks is set first, so setEndPositionInTicks only notifies when snapping moves
    // it: at 24 ticks a step and 384 ticks of file, (395 / 24 + 2) * 24 = 432 is clamped back to
    // 384, and no message is sent.
    lengthInTicks = endPositionInTicks = data.lengthInTicks;
    startPositionInTicks = 0;
    setEndPositionInTicks (lengthInTicks);
    lowestNote = data.lowestNote;
    highestNote = data.highestNote;
    fileName = name;
    notify ("mcmLoadMidiFile");
}

//==============================================================================
juce::String MidiConverterModel::buildPatternText (int groupId) const
{
    const int s = ticksPerStep;
    const int half = (s - 2) / 2;
    // Rounds to the nearest step, an exact half going down: at 24 ticks a step half is 11, so tick
    // 12 is step 0 and tick 13 step 1.
    const auto stepOf = [s, half] (int tick) { return (int)(((juce::int64)tick + half) / s); };

    // The text is the window [first, first + count) of a list that starts as one "-" per step of
    // the file and to which an entry written at or past its end is appended instead. Only the
    // window is kept; size follows the whole list.
    const int first = stepOf (startPositionInTicks);
    const int count = juce::jlimit (0, defaultMaxSteps, juce::jmin (maxSteps, (endPositionInTicks - startPositionInTicks) / s));
    const int windowEnd = first + count;
    // Whole steps only; a partial last step is dropped.
    int size = lengthInTicks / s;
    std::vector<juce::String> window ((size_t)count, juce::String ("-"));

    const auto put = [&] (int index, const juce::String& entry)
    {
        // An index at or past the end lands at the current end, not at the index: with size 16,
        // put (20, …) writes entry 16 and size becomes 17.
        const int at = index < size ? index : size++;
        if (at >= first && at < windowEnd)
            window[(size_t)(at - first)] = entry;
    };
    const auto fill = [&] (int from, int to) // entries from … to - 1 become "-", one after another
    {
        const int inList = juce::jmin (to, size);
        for (int i = juce::jmax (from, first); i < juce::jmin (inList, windowEnd); ++i)
            window[(size_t)(i - first)] = "-";
        // Only the part past size is appended: with size 10, fill (8, 13) sets 8 and 9, then
        // appends 10, 11 and 12.
        const int appended = to - juce::jmax (from, size);
        if (appended <= 0)
            return;
        for (int i = juce::jmax (size, first); i < juce::jmin (size + appended, windowEnd); ++i)
            window[(size_t)(i - first)] = "-";
        size += appended;
    };

    // Sustain: each press and the release after it, in file order (and so in time order).
    struct Hold
    {
        int press;
        int release;
    };
    std::vector<Hold> holds;
    if (sustainHandling)
    {
        bool down = false;
        int press = 0;
        for (const auto* event : ccEvents)
        {
            // Only changes of pedal state count, so a repeated press or release is skipped; a
            // press never released makes no hold.
            if (event->getController() != MidiConverterCcAndPitchModel::sustainPedal || event->isPedalDown() == down)
                continue;
            down = event->isPedalDown();
            if (down)
                press = event->getPositionTicks();
            else
                holds.push_back ({ press, event->getPositionTicks() });
        }
    }

    for (const auto* note : notes)
    {
        // Notes after the window are still processed, since they can grow size through put and
        // fill.
        if (note->getGroupId() != groupId || note->getStartTick() < startPositionInTicks)
            continue;

        auto settings = note->getSettings();
        const int start = note->getStartTick();
        int end = note->getEndTick();
        if (! holds.empty())
        {
            // A note struck while the pedal is held resumes the notes that sound; a note let go
            // while it is held sounds until the release. Holds follow each other, so at most one
            // hold holds either end.
            const auto byRelease = [] (const Hold& hold, int tick) { return hold.release < tick; };
            // The first hold not released before the start; the start lies in it only when the
            // press came strictly earlier.
            const auto startHold = std::lower_bound (holds.begin(), holds.end(), start, byRelease);
            if (startHold != holds.end() && startHold->press < start)
                settings.resumePlayingNotes = true;
            // The first hold released after the end; a press at or before the end moves the end to
            // that release.
            const auto endHold = std::upper_bound (holds.begin(), holds.end(), end,
                                                   [] (int tick, const Hold& hold) { return tick < hold.release; });
            if (endHold != holds.end() && endHold->press <= end)
                end = juce::jmax (end, endHold->release);
        }

        const int a = stepOf (start);
        int b = stepOf (end);
        // Every note takes at least one step: at 24 a step, start 48 and end 100 give a = 2, b =
        // 4, so 2 is the note, 3 is "-" and 4 is "#"; end 50 gives b = 3.
        if (b == a)
            b = a + 1;
        // Notes are in note-on order, so a later note overwrites earlier entries on the same
        // steps.
        put (a, MidiConverterNoteModel::stepText (settings, note->getVelocity(), true, maxVelocity));
        put (b, "#");
        fill (a + 1, b);
    }

    if (first == 0 && size > 0 && count > 0 && window[0] == "-")
        window[0] = "#";

    juce::StringArray entries;
    // The list can end before windowEnd, since the four-step minimum can carry the end past
    // lengthInTicks.
    for (int i = first; i < juce::jmin (windowEnd, size); ++i)
        entries.add (window[(size_t)(i - first)]);
    return entries.joinIntoString ("|");
}

void MidiConverterModel::applyToTargetPattern (bool copyToClipboard)
{
    // The clipboard gets the text even when it is empty; the pattern is only changed when it is
    // not.
    const auto text = buildPatternText (currentGroupId);
    if (copyToClipboard)
        if (auto* dialogs = dialogsOfTheMoment ? dialogsOfTheMoment() : nullptr)
            dialogs->copyToClipboard (text);
    if (auto* target = getTargetPattern(); target != nullptr && text.isNotEmpty())
        target->setFromText (text);
}

void MidiConverterModel::setTargetPattern (PatternModel* pattern)
{
    targetPattern = pattern;
    // The whole pattern, 0 to its length, is kept for restoreTargetPattern.
    targetPatternSavedText = pattern != nullptr ? pattern->toText (0, pattern->getLength()) : juce::String();
}

void MidiConverterModel::clearTargetPattern()
{
    targetPattern = nullptr;
    targetPatternSavedText.clear();
}

void MidiConverterModel::restoreTargetPattern()
{
    if (auto* target = getTargetPattern(); target != nullptr && targetPatternSavedText.isNotEmpty())
        target->setFromText (targetPatternSavedText);
}

PatternModel* MidiConverterModel::getTargetPattern() const
{
    return static_cast<PatternModel*> (targetPattern.get());
}

//==============================================================================
void MidiConverterModel::setTicksPerStep (int ticks)
{
    // Values below 1 are ignored; the cap keeps position arithmetic inside an int.
    ticks = juce::jmin (ticks, maxTicksPerStep);
    if (ticks < 1 || ticks == ticksPerStep)
        return;
    ticksPerStep = ticks;
    // The start comes first because setEndPositionInTicks clamps against it.
    setStartPositionInTicks (startPositionInTicks);
    setEndPositionInTicks (endPositionInTicks);
    notify ("mcgmSetTicksPerStep");
}

void MidiConverterModel::setStartPositionInTicks (int tick)
{
    const juce::int64 s = ticksPerStep;
    juce::int64 c = (juce::int64)tick + (s - 2) / 2;
    // Snaps as stepOf does: at 24 a step, tick 100 gives c = 111, minus 111 % 24 = 15, so 96.
    c -= c % s;
    c = juce::jmax (c, (juce::int64)0);
    // Leaves at least four steps before the end.
    c = juce::jmin (c, (juce::int64)endPositionInTicks - 4 * s);
    // Never before the file's start, also while the range is shorter than four steps.
    const auto start = (int)juce::jmax (c, (juce::int64)0);
    if (start == startPositionInTicks)
        return;
    startPositionInTicks = start;
    notify ("mcmSetStartPositionInTicks");
}

void MidiConverterModel::setEndPositionInTicks (int tick)
{
    const juce::int64 s = ticksPerStep;
    // Rounds to a step and adds two: tick 300 at 24 a step gives (311 / 24 + 2) * 24 = 336. The
    // clamps run in order and the later win, so the four-step minimum after the start outranks
    // lengthInTicks.
    juce::int64 e = (((juce::int64)tick + (s - 2) / 2) / s + 2) * s;
    e = juce::jmax (e, (juce::int64)0);
    e = juce::jmin (e, (juce::int64)lengthInTicks);
    e = juce::jmax (e, (juce::int64)startPositionInTicks + 4 * s);
    e = juce::jmin (e, (juce::int64)startPositionInTicks + (juce::int64)maxSteps * s);
    const auto end = (int)e;
    if (end == endPositionInTicks)
        return;
    endPositionInTicks = end;
    notify ("mcmSetEndPositionInTicks");
}

int MidiConverterModel::tickToStep (int tick) const
{
    // The same rounding as stepOf; the 64-bit sum cannot overflow.
    return (int)(((juce::int64)tick + (ticksPerStep - 2) / 2) / ticksPerStep);
}

void MidiConverterModel::setCurrentGroupId (int id)
{
    // Ids outside 0 … numGroups - 1 are ignored.
    if (id == currentGroupId || ! juce::isPositiveAndBelow (id, numGroups))
        return;
    currentGroupId = id;
    notify ("mcmSetCurrentGroupId");
}

void MidiConverterModel::setCurrentlySelectedNote (MidiConverterNoteModel* note)
{
    // Null clears the selection; a note not among the loaded ones is ignored.
    if (note == selectedNote || (note != nullptr && ! notes.contains (note)))
        return;
    selectedNote = note;
    notify ("mcmSetCurrentlySelectedNote");
}

MidiConverterNoteModel* MidiConverterModel::findNoteAt (int x, int y) const
{
    // On overlap the earliest note in the list wins.
    for (auto* note : notes)
        if (note->containsPoint (x, y))
            return note;
    return nullptr;
}

void MidiConverterModel::selectAllNotes()
{
    // The earlier value is put back rather than true, so a caller that had silenced notify stays
    // silenced.
    const auto notifying = notifyListeners;
    notifyListeners = false;
    for (auto* note : notes)
        if (note->getGroupId() != currentGroupId)
            note->setGroupId (currentGroupId);
    notifyListeners = notifying;
    notify ("mcmSelectAllNotes");
}

void MidiConverterModel::resetNotes()
{
    for (auto* note : notes)
    {
        // -1 matches none of the ids setCurrentGroupId accepts.
        note->setGroupId (-1);
        note->reset();
    }
}

void MidiConverterModel::copySelectedNoteSettings (const MidiConverterNoteModel& note)
{
    // editNote holds the copied settings until pasteNoteSettings.
    editNote.copySettingsFrom (note, false);
}

void MidiConverterModel::pasteNoteSettings (MidiConverterNoteModel& note)
{
    note.copySettingsFrom (editNote, false);
}

void MidiConverterModel::moveSustainCCsToTheLeft()
{
    for (auto* event : ccEvents)
        if (event->getController() == MidiConverterCcAndPitchModel::sustainPedal)
            event->setPositionTicks (juce::jmax (event->getPositionTicks() - 12, 0));
    notify ("mcmMoveSustainCCsToTheLeft");
}

void MidiConverterModel::toggleSustainHandling()
{
    // Off leaves buildPatternText without holds, so pedal events change nothing.
    sustainHandling = ! sustainHandling;
    notify ("mcmSustainHandlingChanged");
}

juce::uint32 MidiConverterModel::groupColour (int groupIndex)
{
    static constexpr juce::uint32 colours[] = { 0xffe9325f, 0xfff58231, 0xffffe119, 0xffbfef45, 0xff3cb44b,
                                                0xff42d4f4, 0xff4363d8, 0xff911eb4, 0xfff032e6, 0xffa9a9a9 };
    // Ten colours for group indices 0 … 9; any other index gets the fallback.
    return juce::isPositiveAndBelow (groupIndex, juce::numElementsInArray (colours)) ? colours[groupIndex] : 0xff505050u;
}
