// Chord progressions in and out at the user's request: ".cps" files through dialogs, the
// clipboard, the chords of MIDI files, the generator menu and the recent folder.
#include "harmony/ChordProgressionModel.h"

#include "base/ContainerText.h"
#include "base/RegularFile.h"
#include "base/TextUtilities.h"
#include "base/UserDialogs.h"
#include "base/UserFolders.h"
#include "harmony/ChordProgressionFileData.h"
#include "harmony/ChordProgressionGenerator.h"
#include "harmony/ChordProgressionHost.h"
#include "harmony/ChordVoicing.h"
#include "harmony/ScaleModel.h"
#include "harmony/TimeSignature.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const char* const progressionTag = "cps1";
const char* const progressionFilter = "*.cps";

const char* const unreadableMidiText = "Couldn't load MIDI file!";
const char* const smpteMidiText = "The MIDI file works with a time format that couldn't get recognized.";
const char* const noTracksMidiText = "The MIDI file doesn't contain any tracks.";
const char* const noNotesMidiText = "The MIDI file doesn't contain any notes.";

const char* const fileFailureIntro = "Couldn't load file. Reason:\n";
const char* const dataFailureIntro = "Couldn't load the data. Reason:\n";
const char* const incompatibleText = "File format not compatible.";
const char* const generatorFailureText = "The generator couldn't make a chord progression this time. Please try again.";

/** ".cps" files larger than this are not read: a progression text is a few kilobytes. */
constexpr juce::int64 maxProgressionFileBytes = 16 * 1024 * 1024;

/** Imported notes at or beyond this tick (96 a quarter) are dropped: the progression, ended on
    the next bar line of any metre, then still fits what a progression text holds. */
constexpr double maxImportTick = ChordProgressionFileData::maxTick - 64 * 4 * 96;

bool isScaleLocked (const ChordProgressionHost& host)
{
    return host.getStringVariable ("lockGeneratorScale", {}) == "1";
}

/** True when the voiced part of a whole progression text (after the "^") holds a chord. */
bool progressionTextHasChords (const juce::String& text)
{
    const auto parts = splitToStringArray (cleanChordProgressionText (text), "^", false);
    if (parts.size() < 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return false;
    ChordProgressionFileData voiced;
    readChordProgressionText (voiced, parts[1]);
    for (const auto* holder : voiced.sequence)
        if (holder->message.isNoteOn())
            return true;
    return false;
}

/** The text of a ".cps" file, or an empty text when it is missing, a folder or too large. */
juce::String readProgressionFile (const juce::File& file)
{
    return readTextFile (file, maxProgressionFileBytes);
}

void writeProgressionFile (const juce::File& chosen, const juce::String& text)
{
    auto path = chosen.getFullPathName();
    if (path.isEmpty())
        return;
    if (! path.toLowerCase().endsWith (".cps"))
        path += ".cps";
    path = juce::File::createLegalPathName (path);
    if (juce::File::isAbsolutePath (path))
        juce::File (path).replaceWithText (text, false, false, nullptr);
}

/** The first "cps1" block of a text, or an empty text. */
juce::String firstProgressionBlock (const juce::String& text)
{
    auto entries = filterContainerEntries (splitContainerText (text, getOwnChordProgressionsFolder()), { progressionTag });
    if (entries.isEmpty() || ! entries.getReference (0).isValid())
        return {};
    return entries.getReference (0).getBlock();
}

//==============================================================================
struct ImportedChords
{
    juce::String error;
    juce::MidiMessageSequence notes;
    int numerator = 4;
    int denominator = 4;
    bool tooFar = false;  // notes at or beyond maxImportTick were left out
    bool tooMany = false; // notes beyond maxEvents events were left out
};

/** MIDI channel 10 carries drums: its notes are no chord notes. */
constexpr int drumChannel = 10;

/** The note events of a track (sorted by time) at 96 ticks a quarter, computed in floating point
    and truncated; drum notes are left out. Each note-off is paired with its own note-on. A key
    struck again while it sounds ends the sounding note there; of the note-offs that follow before
    the key is struck once more, the first ones release the earlier strikes (as overlapping chords
    leave them) and the next one the new note, which so keeps its full length; where the file
    holds fewer of them (one release for two strikes), the last one there is ends the new note,
    so that no note-off is ever taken from a later strike of the key. A note without any note-off
    before the key's next strike ends there; a note-off that ends no note is dropped. At most
    maxEvents events before maxImportTick are taken; malformed note events are skipped. */
juce::MidiMessageSequence noteEventsOf (const juce::MidiMessageSequence& track, int ticksPerQuarter, bool& tooFar, bool& tooMany)
{
    struct NoteEvent
    {
        double tick;
        int channel, note, velocity;
        bool on;
    };

    // The note events in order, up to the bounds (an event in four of a full progression's is
    // enough to pair them).
    const double ticksScale = 96.0 / ticksPerQuarter;
    std::vector<NoteEvent> events;
    for (const auto* holder : track)
    {
        const auto& m = holder->message;
        if (! m.isNoteOnOrOff() || m.getChannel() == drumChannel)
            continue;
        // A damaged file can give a note or velocity byte above 127: such an event is no note.
        const auto* raw = m.getRawData();
        if (m.getRawDataSize() < 3 || raw[1] > 127 || raw[2] > 127)
            continue;

        const double tick = std::trunc (m.getTimeStamp() * ticksScale);
        if (! (tick < maxImportTick))
        {
            tooFar = true;
            break;
        }
        if ((int)events.size() >= 4 * ChordProgressionFileData::maxEvents)
        {
            tooMany = true;
            break;
        }
        events.push_back ({ tick, m.getChannel(), m.getNoteNumber(), m.getVelocity(), m.isNoteOn() });
    }

    // Per channel and key, the positions of its events.
    std::vector<std::vector<int>> byKey (16 * 128);
    for (int i = 0; i < (int)events.size(); ++i)
        byKey[(size_t)((events[(size_t)i].channel - 1) * 128 + events[(size_t)i].note)].push_back (i);

    // The end of each note-on: the tick of its own note-off, of the key's next strike, or none.
    constexpr double noEnd = -1.0;
    std::vector<double> endOf (events.size(), noEnd);
    for (const auto& positions : byKey)
    {
        int open = 0; // strikes before this one that no note-off has released yet
        for (size_t p = 0; p < positions.size(); ++p)
        {
            const auto& event = events[(size_t)positions[p]];
            if (! event.on)
                continue;
            std::vector<double> offs;
            size_t next = p + 1;
            for (; next < positions.size() && ! events[(size_t)positions[next]].on; ++next)
                offs.push_back (events[(size_t)positions[next]].tick);

            auto& end = endOf[(size_t)positions[p]];
            if (! offs.empty())
            {
                end = offs[(size_t)juce::jmin (open, (int)offs.size() - 1)];
                open = 0;
            }
            else if (next < positions.size())
            {
                end = events[(size_t)positions[next]].tick;
                open = juce::jmin (open + 1, 128);
            }
        }
    }

    juce::MidiMessageSequence notes;
    int count = 0;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& event = events[i];
        if (! event.on)
            continue;
        const bool ends = endOf[i] != noEnd;
        if (count + (ends ? 2 : 1) > ChordProgressionFileData::maxEvents)
        {
            tooMany = true;
            break;
        }
        notes.addEvent (juce::MidiMessage::noteOn (event.channel, event.note, (juce::uint8)event.velocity), event.tick);
        if (ends)
            notes.addEvent (juce::MidiMessage::noteOff (event.channel, event.note), endOf[i]);
        count += ends ? 2 : 1;
    }
    notes.updateMatchedPairs();
    return notes;
}

bool hasNoteOn (const juce::MidiMessageSequence& sequence)
{
    for (const auto* holder : sequence)
        if (holder->message.isNoteOn())
            return true;
    return false;
}

/** The notes that start before the tick, each ending there at the latest; cut tells whether any
    note started at or after it. */
juce::MidiMessageSequence notesBefore (const juce::MidiMessageSequence& notes, int tick, bool& cut)
{
    juce::MidiMessageSequence kept;
    for (const auto* holder : notes)
    {
        const auto& m = holder->message;
        if (! m.isNoteOn())
            continue;
        if (m.getTimeStamp() >= tick)
        {
            cut = true;
            continue;
        }
        kept.addEvent (m);
        if (const auto* off = holder->noteOffObject)
            kept.addEvent (off->message.withTimeStamp (juce::jmin ((double)tick, off->message.getTimeStamp())));
    }
    kept.updateMatchedPairs();
    return kept;
}

/** A file whose chunks do not fit its bytes, as a writer leaves it that never closed its last
    track, or a copy cut short, is read with the events it has: a chunk that runs past the end is
    cut to the bytes left, a track count beyond the chunks there are becomes their number, and
    what follows the last counted chunk is dropped. (The framework refuses such a file whole.) */
void fitChunksToFile (juce::MemoryBlock& bytes)
{
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();
    const auto read32 = [data] (size_t at)
    { return (size_t)data[at] << 24 | (size_t)data[at + 1] << 16 | (size_t)data[at + 2] << 8 | (size_t)data[at + 3]; };
    if (size < 14 || std::memcmp (data, "MThd", 4) != 0 || read32 (4) != 6)
        return;

    const int declared = data[10] << 8 | data[11];
    size_t at = 14;
    int chunks = 0;
    for (; chunks < declared && at + 8 <= size; ++chunks)
    {
        const auto left = size - at - 8;
        if (read32 (at + 4) > left)
            for (int i = 0; i < 4; ++i)
                data[at + 4 + (size_t)i] = (juce::uint8) (left >> (24 - 8 * i));
        at += 8 + read32 (at + 4);
    }
    if (chunks == 0)
        return;
    data[10] = (juce::uint8) (chunks >> 8);
    data[11] = (juce::uint8)chunks;
    bytes.setSize (at);
}

/** The notes of the first track with a note-on, or the reason why there is none. */
ImportedChords readMidiChords (const juce::File& file)
{
    // Read with a cap, and only from a regular file: a device or a huge file is never taken in
    // whole, and a FIFO is never waited on.
    auto read = readRegularFile (file, ChordProgressionModel::maxMidiFileBytes);
    if (! read)
        return { unreadableMidiText, {} };
    auto& bytes = *read;

    fitChunksToFile (bytes);

    // Note-offs are not matched while reading: that could cost quadratic time on hostile files.
    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile midi;
    if (! midi.readFrom (stream, false))
        return { unreadableMidiText, {} };
    const int ticksPerQuarter = midi.getTimeFormat();
    if (ticksPerQuarter <= 0)
        return { smpteMidiText, {} };
    if (midi.getNumTracks() == 0)
        return { noTracksMidiText, {} };

    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        bool tooFar = false, tooMany = false;
        auto notes = noteEventsOf (*midi.getTrack (t), ticksPerQuarter, tooFar, tooMany);
        if (hasNoteOn (notes))
        {
            ImportedChords imported{ {}, std::move (notes) };
            imported.tooFar = tooFar;
            imported.tooMany = tooMany;
            getTimeSignature (midi, imported.numerator, imported.denominator);
            return imported;
        }
    }
    return { noNotesMidiText, {} };
}
} // namespace

//==============================================================================
void ChordProgressionModel::chooseProgressionFile (const juce::String& startFolderPath)
{
    auto* dialogs = getDialogs();
    if (dialogs == nullptr)
        return;

    juce::File start;
    if (juce::File::isAbsolutePath (startFolderPath) && juce::File (startFolderPath).isDirectory())
        start = juce::File (startFolderPath);

    dialogs->chooseFileToOpenAsync ("Choose a chord progression...", start, progressionFilter,
                                    [model = juce::WeakReference<ChordProgressionModel> (this)] (const juce::File& file)
                                    {
                                        if (model == nullptr || file == juce::File() || file.isDirectory())
                                            return;
                                        model->loadProgressionFile (file);
                                    });
}

bool ChordProgressionModel::loadProgressionFile (const juce::File& file)
{
    if (! file.existsAsFile())
    {
        showAttention ("Attention", fileFailureIntro + ("File not available: " + file.getFullPathName()));
        return false;
    }
    return loadProgressionText (readProgressionFile (file), fileFailureIntro);
}

bool ChordProgressionModel::loadProgressionText (const juce::String& text, const juce::String& failureIntro)
{
    const auto trimmed = text.trim();
    if (! progressionTextHasChords (trimmed) || ! setFromCpsText (trimmed, false))
    {
        showAttention ("Attention", failureIntro + incompatibleText);
        return false;
    }
    generatorDefinitions.clearRememberedName();
    return true;
}

void ChordProgressionModel::saveWithChooser()
{
    const auto text = toCpsText();
    const auto folder = getOwnChordProgressionsFolder();
    if (! folder.isDirectory())
    {
        showError ("Chord progression directory not available!");
        return;
    }

    if (auto* dialogs = getDialogs())
        dialogs->chooseFileToSaveAsync ("Save chord progression...", folder.getChildFile ("preset.cps"), progressionFilter, false,
                                        [text] (const juce::File& chosen) { writeProgressionFile (chosen, text); });
}

void ChordProgressionModel::copyToClipboard()
{
    if (auto* dialogs = getDialogs())
        dialogs->copyToClipboard (encodeContainer (toCpsText(), progressionTag));
}

bool ChordProgressionModel::canPasteFromClipboard()
{
    auto* dialogs = getDialogs();
    return dialogs != nullptr && firstProgressionBlock (dialogs->getClipboardText()).isNotEmpty();
}

void ChordProgressionModel::pasteFromClipboard()
{
    auto* dialogs = getDialogs();
    if (dialogs == nullptr)
        return;

    const auto block = firstProgressionBlock (dialogs->getClipboardText());
    if (block.isEmpty())
    {
        showAttention ("No Data", "Sorry, no compatible data was found.");
        return;
    }
    loadProgressionText (decodeContainer (block), dataFailureIntro);
}

//==============================================================================
void ChordProgressionModel::loadMidiFileAsProgression (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return;
    const juce::File file (path);
    if (! file.existsAsFile())
        return;

    const auto imported = readMidiChords (file);
    if (imported.error.isNotEmpty())
    {
        showError (imported.error);
        return;
    }

    const auto numerator = timeSignatureNumerator, denominator = timeSignatureDenominator;
    setTimeSignature (imported.numerator, imported.denominator);
    // The bound in bars, within what a progression text holds in any metre.
    const int lastTick = juce::jmin (maxImportedBars * getTicksPerBar(), (int)maxImportTick);
    bool cut = imported.tooFar;
    const auto chords = normaliseProgression (notesBefore (imported.notes, lastTick, cut), 0.5);
    if (! hasNoteOn (chords))
    {
        setTimeSignature (numerator, denominator);
        showError (noNotesMidiText);
        return;
    }

    setOriginal (chords);
    importInfoTexts.clear();
    if (cut)
    {
        const juce::String bars (lastTick / getTicksPerBar());
        importInfoTexts.add ("Left out the notes after bar " + bars + ": an imported progression lasts at most " + bars
                             + " bars.");
    }
    if (imported.tooMany)
        importInfoTexts.add ("Left out the notes after the first " + juce::String (ChordProgressionFileData::maxEvents / 2)
                             + ".");
    generatorDefinitions.clearRememberedName();
    // A file's chords may lie anywhere: each one is placed in the registers.
    applyNewProgression (true);
    fitScaleToProgression();
    notifyAvailable();
}

//==============================================================================
void ChordProgressionModel::showGeneratorMenu (bool withGenerators, bool withOptions)
{
    auto* dialogs = getDialogs();
    if (dialogs == nullptr)
        return;

    using Entry = UserDialogs::MenuEntry;
    juce::Array<Entry> entries;
    const auto names = withGenerators ? generatorDefinitions.getNames() : juce::StringArray();
    int lastGeneratorId = 0;

    if (withGenerators && names.isEmpty() && ! withOptions)
        entries.add (Entry::item (1, "No options available.", false));

    if (! names.isEmpty())
    {
        if (withOptions)
        {
            entries.add (Entry::sectionHeader ("Generator settings:"));
            entries.add (Entry::item (lockScaleMenuId, "Lock scale", true, isScaleLocked (host)));
        }
        entries.add (Entry::sectionHeader ("Choose your generator algorithm:"));
        for (int i = 0; i < names.size(); ++i)
        {
            if (names[i].contains ("---"))
            {
                entries.add (Entry::separator());
                continue;
            }
            lastGeneratorId = i + 1;
            entries.add (Entry::item (lastGeneratorId, names[i], true,
                                      withOptions && names[i] == generatorDefinitions.getRememberedName()));
        }
        if (withOptions)
            entries.add (Entry::separator());
    }

    if (withOptions)
    {
        if (withGenerators)
            entries.add (Entry::sectionHeader ("Other options:"));
        entries.add (Entry::item (saveMenuId, "Save chord progression"));
        entries.add (Entry::item (copyMenuId, "Copy chord progression to clipboard"));
    }

    if (entries.isEmpty())
        return;

    dialogs->showMenu (entries,
                       [model = juce::WeakReference<ChordProgressionModel> (this), names, lastGeneratorId] (int result)
                       {
                           if (model == nullptr || result == 0)
                               return;
                           if (result == lockScaleMenuId)
                           {
                               auto& host = model->host;
                               host.setStringVariable ("lockGeneratorScale", isScaleLocked (host) ? "0" : "1");
                               host.writeSettings();
                           }
                           else if (result == saveMenuId)
                               model->saveWithChooser();
                           else if (result == copyMenuId)
                               model->copyToClipboard();
                           else if (result >= 1 && result <= lastGeneratorId && ! names[result - 1].contains ("---"))
                               model->generateProgression (names[result - 1]);
                       });
}

bool ChordProgressionModel::generateProgression (const juce::String& generatorName)
{
    const bool locked = isScaleLocked (host) && currentSequence.getNumEvents() > 0;

    // The run works on a copy of the scale, so a run that makes nothing changes nothing; the
    // generator itself leaves file and sequence alone then.
    ScaleModel scale;
    {
        const auto& current = host.getScaleModel();
        scale.setRootNote (current.getRootNote());
        scale.setScaleNumber (current.getScaleNumber());
        scale.setNoteJumps (current.getNoteJumps());
    }

    if (! generateChordProgression (generatorDefinitions, generatorName, originalMidiFile, originalSequence, scale, locked))
    {
        showError (generatorFailureText);
        return false;
    }

    {
        auto& target = host.getScaleModel();
        target.setRootNote (scale.getRootNote());
        target.setScaleNumber (scale.getScaleNumber());
        target.setNoteJumps (scale.getNoteJumps());
    }

    int numerator = 4, denominator = 4;
    getTimeSignature (originalMidiFile, numerator, denominator);
    setTimeSignature (numerator, denominator);
    setOriginal (normaliseProgression (originalSequence, 0.5));
    applyNewProgression();
    notifyAvailable();
    return true;
}

//==============================================================================
juce::String ChordProgressionModel::recentFileName (juce::Time time) const
{
    int chords = 0, bassChords = 0, averageBass = 0;
    analyseChordBass (currentSequence, chords, bassChords, averageBass);
    const auto scaleName = host.getScaleModel().getDisplayName();
    return time.formatted ("%Y-%m-%d %H##%M") + " " + scaleName
           + (chords == 1 ? juce::String (" (1 chord)") : " (" + juce::String (chords) + " chords)") + ".cps";
}

void ChordProgressionModel::saveToRecentFolder (juce::Time now)
{
    const auto folder = getLastChordProgressionsFolder();
    if (! folder.isDirectory())
        return;

    const auto text = toCpsText();
    const auto names = listRecentProgressionTexts();
    if (! names.isEmpty() && readProgressionFile (folder.getChildFile (names[names.size() - 1])).trim() == text)
        return;

    folder.getChildFile (recentFileName (now)).replaceWithText (text, false, false, nullptr);
    listRecentProgressionTexts(); // keeps the folder at its limit right away
}

juce::StringArray ChordProgressionModel::listRecentProgressionTexts()
{
    juce::StringArray names;
    const auto folder = getLastChordProgressionsFolder();
    if (! folder.isDirectory())
        return names;

    // Only the folder's own files: names are the framework's file names, never cut from paths,
    // so pruning can reach nothing but these files.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, progressionFilter))
        names.add (file.getFileName());
    names.sort (false);

    const int surplus = names.size() - maxRecentFiles;
    if (surplus > 0)
    {
        for (int i = 0; i < surplus; ++i)
            folder.getChildFile (names[i]).deleteFile();
        names.removeRange (0, surplus);
    }
    return names;
}
