#pragma once

#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordProgressionModel.h"
#include "harmony/ProgressionChords.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

/** A chord of a test progression: its notes from start to end (ticks, 96 a quarter). */
struct TestChord
{
    std::vector<int> notes;
    int start;
    int end;
};

/** One section of a progression text holding the chords, events in time order (a note that ends
    where the next chord starts ends before it starts again). */
inline juce::String progressionSection (const std::vector<TestChord>& chords)
{
    std::vector<std::tuple<int, int, int>> events; // tick, 0 off / 1 on, note
    for (const auto& chord : chords)
        for (auto note : chord.notes)
        {
            events.emplace_back (chord.start, 1, note);
            events.emplace_back (chord.end, 0, note);
        }
    std::sort (events.begin(), events.end());
    juce::String text ("data:");
    for (const auto& [tick, on, note] : events)
        text << (on ? "N" : "n") << note << (on ? ",100:" : ":") << tick << "|";
    return text + ";";
}

/** A whole progression text whose original and voiced parts are both the chords. */
inline juce::String progressionText (const std::vector<TestChord>& chords)
{
    const auto section = progressionSection (chords);
    return section + "^" + section;
}

/** C major over C, then A minor over A, one bar each. */
inline std::vector<TestChord> twoBarProgression()
{
    return { { { 48, 60, 64, 67 }, 0, 384 }, { { 45, 57, 60, 64 }, 384, 768 } };
}

/** A plug-in model whose boxes, menus and choosers answer from a script; a scratch folder. */
class ChordPagesFixture : public ::testing::Test
{
protected:
    ChordPagesFixture()
    {
        model.getLoadSave().setUserDialogs (&dialogs);
        scratch.deleteRecursively();
        scratch.createDirectory();
        for (const auto& folder : { getLastChordProgressionsFolder(), getOwnChordProgressionsFolder() })
        {
            folder.deleteRecursively();
            folder.createDirectory();
        }
    }

    ~ChordPagesFixture() override
    {
        model.getLoadSave().setUserDialogs (nullptr);
        scratch.deleteRecursively();
    }

    /** Lets every message sent so far arrive (the models post them to the message thread). */
    void settle()
    {
        MessageRecorder generatorMessages (generator);
        MessageRecorder progressionMessages (progression);
        progressionMessages.take();
        generatorMessages.take();
    }

    void load (const std::vector<TestChord>& chords)
    {
        ASSERT_TRUE (progression.setFromCpsText (progressionText (chords), false));
        settle();
    }

    juce::File writeFile (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = scratch.getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    juce::File writeMidi (const juce::String& name, const juce::MidiFile& midi)
    {
        juce::MemoryOutputStream out;
        midi.writeTo (out, 1);
        return writeFile (name, out.getMemoryBlock());
    }

    /** What every failed way in must leave as it was. */
    juce::String state() { return progression.toCpsText() + "|" + generator.getScaleModel().getDisplayName(); }

    /** Every box shown so far, in one text. */
    juce::String shownBoxes()
    {
        return (dialogs.messages.joinIntoString ("\n") + "\n" + dialogs.warnings.joinIntoString ("\n")).trim();
    }

    static juce::String describe (const juce::Array<UserDialogs::MenuEntry>& entries)
    {
        juce::StringArray lines;
        ScriptedDialogs::describeMenu (entries.begin(), entries.end(), {}, lines);
        return lines.joinIntoString ("\n");
    }

    ScriptedDialogs dialogs;
    PluginModel model;
    GeneratorModel& generator = model.getGeneratorModel();
    ChordProgressionModel& progression = generator.getChordProgressionModel();
    juce::File scratch = TestHome::folder().getChildFile ("chord-pages");
};
