#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ProgressionChords.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/ChordMidiFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
/** Start and end of each span of a describeChords line ("0-384: 57 60 64"). */
std::pair<int, int> spanOf (const juce::String& line)
{
    return { line.upToFirstOccurrenceOf ("-", false, false).getIntValue(),
             line.fromFirstOccurrenceOf ("-", false, false).upToFirstOccurrenceOf (":", false, false).getIntValue() };
}

std::set<int> pitchClassesOf (const juce::String& line)
{
    std::set<int> result;
    for (const auto& token : juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (":", false, false), " ", ""))
        if (token.isNotEmpty())
            result.insert (token.getIntValue() % 12);
    return result;
}

class MidiChordImportTest : public testing::Test
{
protected:
    MidiChordImportTest()
    {
        pluginModel.getLoadSave().setUserDialogs (&dialogs);
        scratch.deleteRecursively();
        scratch.createDirectory();
    }

    ~MidiChordImportTest() override { scratch.deleteRecursively(); }

    void import (const juce::MemoryBlock& bytes)
    {
        const auto file = scratch.getChildFile ("import.mid");
        file.replaceWithData (bytes.getData(), bytes.getSize());
        progression.loadMidiFileAsProgression (file.getFullPathName());
    }

    ScriptedDialogs dialogs;
    PluginModel pluginModel;
    GeneratorModel& generator = pluginModel.getGeneratorModel();
    ChordProgressionModel& progression = generator.getChordProgressionModel();
    juce::File scratch = TestHome::folder().getChildFile ("midi-chord-import");
};
} // namespace

// Chord files as hosts export them: the original holds each chord's own notes (no drum note, no
// late release of the chord before, no stab lost), and the voiced progression keeps every chord
// with all its pitch classes, the bass in the bass register and the upper notes around the middle.
TEST_F (MidiChordImportTest, PlayedChordFilesImportTheirChordsAndVoiceThemInRange)
{
    for (const auto& fixture : ChordMidiFixtures::all())
    {
        SCOPED_TRACE (fixture.name);
        progression.clear();
        import (fixture.bytes);
        EXPECT_TRUE (dialogs.warnings.isEmpty()) << dialogs.warnings.joinIntoString (", ");
        dialogs.warnings.clear();

        const auto original = describeChords (progression.getOriginalNotes());
        EXPECT_EQ (original, fixture.original);
        EXPECT_EQ (progression.getInfoTexts().joinIntoString (" ").contains ("Left out the notes after bar 256"), fixture.cut);

        const auto& voiced = progression.getCurrentNotes();
        for (const auto& chord : original)
        {
            SCOPED_TRACE (chord);
            const auto [start, end] = spanOf (chord);
            const auto sounding = soundingAt (voiced, (start + end) / 2);
            ASSERT_GE (sounding.size(), 2u);

            std::set<int> voicedClasses;
            for (auto note : sounding)
                voicedClasses.insert (note % 12);
            for (auto pitchClass : pitchClassesOf (chord))
                EXPECT_EQ (voicedClasses.count (pitchClass), 1u) << "pitch class " << pitchClass << " lost";

            const int bass = *sounding.begin();
            EXPECT_GE (bass, 28);
            EXPECT_LE (bass, 55);
            for (auto note : sounding)
                if (note != bass)
                {
                    EXPECT_GE (note, 48);
                    EXPECT_LE (note, 84);
                }
        }

        // The fuzz target of the import starts from these files (regenerate the seeds with
        // CORVALIS_WRITE_MIDI_SEEDS=<folder>).
        if (const auto* folder = std::getenv ("CORVALIS_WRITE_MIDI_SEEDS"))
            juce::File (folder)
                .getChildFile (fixture.name + ".mid")
                .replaceWithData (fixture.bytes.getData(), fixture.bytes.getSize());
#ifdef CORVALIS_SOURCE_DIR
        const auto seed = juce::File (CORVALIS_SOURCE_DIR)
                              .getChildFile ("tests/fuzz/seeds/MidiImportFuzzer")
                              .getChildFile (fixture.name + ".mid");
        juce::MemoryBlock seedBytes;
        EXPECT_TRUE (seed.loadFileAsData (seedBytes) && seedBytes == fixture.bytes)
            << "seed out of date: " << seed.getFullPathName();
#endif
    }
}

// The file a fuzz run found slow: a note far away in a second track. The import leaves it out and
// says so; the progression it keeps is one bar long.
TEST_F (MidiChordImportTest, AFarAwayNoteIsLeftOutAndTheImportSaysSo)
{
    const auto bytes = ChordMidiFixtures::farAwayNote();
    EXPECT_LT (bytes.getSize(), 200u);
    import (bytes);
    EXPECT_TRUE (dialogs.warnings.isEmpty());
    EXPECT_EQ (progression.getOriginalNotes().getEndTime(), 384.0);
    EXPECT_EQ (progression.getCurrentNotes().getEndTime(), 384.0);
    EXPECT_EQ (progression.getInfoTexts()[0],
               "Left out the notes after bar 256: an imported progression lasts at most 256 bars.");

    // A new import that needs no cut says nothing of it.
    import (ChordMidiFixtures::fileOf (
        96, { ChordMidiFixtures::track (ChordMidiFixtures::fourBars ({ ChordMidiFixtures::am }), 96) }));
    EXPECT_FALSE (progression.getInfoTexts().joinIntoString (" ").contains ("Left out"));
}
