/*
 * Tests ChordProgressionModel as the plug-in uses it: normalising recorded MIDI onto a grid and
 * bar lines, metre checks, CPS text and XML state in both directions, hash updates, filling in
 * missing basses, scale fitting, and snapshots. The fixture builds a whole PluginModel whose load
 * and save use ScriptedDialogs, so warnings are recorded as text. Tests reach the model through
 * the generator model. sequenceOf and notesOf turn note lists into matched sequences and back into
 * "note@on-off" strings, so a whole sequence can be compared in one expectation.
 */
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordProgressionFileData.h"
#include "harmony/ChordVoicing.h"
#include "harmony/TimeSignature.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct Note
{
    int note, on, off;
};

juce::MidiMessageSequence sequenceOf (const std::vector<Note>& notes)
{
    juce::MidiMessageSequence sequence;
    for (const auto& n : notes)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8)90), n.on);
        sequence.addEvent (juce::MidiMessage::noteOff (1, n.note), n.off);
    }
    // Links each note-on to its note-off, which notesOf reads through noteOffObject.
    sequence.updateMatchedPairs();
    return sequence;
}

/** "note@on-off" for every note-on with its partner, in sequence order. */
juce::StringArray notesOf (const juce::MidiMessageSequence& sequence)
{
    juce::StringArray out;
    for (const auto* holder : sequence)
        if (holder->message.isNoteOn())
            out.add (juce::String (holder->message.getNoteNumber()) + "@" + juce::String (holder->message.getTimeStamp()) + "-"
                     + (holder->noteOffObject != nullptr ? juce::String (holder->noteOffObject->message.getTimeStamp()) : "?"));
    return out;
}

class ChordProgressionModelTest : public testing::Test
{
protected:
    // dialogs is declared before pluginModel, so it is destroyed after it and the pointer stays
    // valid for the model's whole life.
    ChordProgressionModelTest() { pluginModel.getLoadSave().setUserDialogs (&dialogs); }

    ScriptedDialogs dialogs;
    PluginModel pluginModel;
    // These references are bound after pluginModel is constructed, because they are declared after
    // it.
    GeneratorModel& generator = pluginModel.getGeneratorModel();
    ChordProgressionModel& progression = generator.getChordProgressionModel();
};
} // namespace

TEST_F (ChordProgressionModelTest, NormalisationSnapsMergesAndEndsOnABarLine)
{
    struct Case
    {
        const char* name;
        std::vector<Note> notes;
        juce::StringArray expected;
    };
    // Starts snap to a 48-tick grid. 24 rounds up to 48, while 23 rounds down to 0, which leaves
    // 60 with no length, so it is dropped. The last end is cut back to the bar line when it lies
    // up to 95 ticks past it, 1631 to 1536; from 96 past, 1632, it runs on to the next bar line,
    // 1920.
    const Case cases[] = {
        { "chord near the bar line, ending cut back", { { 60, 0, 390 }, { 64, 390, 770 } }, { "60@0-384", "64@384-768" } },
        { "tie goes to the later grid point", { { 60, 0, 24 }, { 64, 24, 400 } }, { "60@0-48", "64@48-384" } },
        { "below the middle snaps down, a release there leaves the chord", { { 60, 0, 23 }, { 64, 23, 400 } }, { "64@0-384" } },
        { "equal chords merge",
          { { 60, 0, 96 }, { 60, 96, 192 }, { 60, 192, 288 }, { 60, 288, 384 }, { 62, 384, 768 } },
          { "60@0-384", "62@384-768" } },
        { "late start moves by whole quarters", { { 60, 100, 400 }, { 64, 400, 800 } }, { "60@0-288", "64@288-672" } },
        { "held note joins the next chord",
          { { 48, 0, 768 }, { 60, 0, 384 }, { 62, 384, 768 } },
          { "48@0-384", "60@0-384", "48@384-768", "62@384-768" } },
        { "1535 ends at 1536", { { 60, 0, 1535 } }, { "60@0-1536" } },
        { "1631 ends at 1536", { { 60, 0, 1631 } }, { "60@0-1536" } },
        { "1632 ends at 1920", { { 60, 0, 1632 } }, { "60@0-1920" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (notesOf (progression.normaliseProgression (sequenceOf (c.notes), 0.5)), c.expected) << c.name;

    // Notes that never end still sound: to the bar line after their chord.
    juce::MidiMessageSequence endless;
    endless.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 400);
    endless.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)90), 850);
    EXPECT_EQ (notesOf (progression.normaliseProgression (endless, 0.5)),
               juce::StringArray ({ "60@0-480", "60@480-768", "64@480-768" }));

    juce::MidiMessageSequence noNotes;
    noNotes.addEvent (juce::MidiMessage::controllerEvent (1, 7, 1), 50);
    // A sequence without notes comes back with its single controller event.
    EXPECT_EQ (progression.normaliseProgression (noNotes, 0.5).getNumEvents(), 1);
}

TEST_F (ChordProgressionModelTest, UnusableMetreCountsAsFourFour)
{
    // Zero, negative and too-large values, a denominator of 0, 64 or 1 << 20, and a denominator
    // that is not a power of two all give bars of 1536 ticks, as in 4/4.
    for (const auto& [numerator, denominator] :
         { std::pair<int, int>{ 0, 4 }, { 4, 0 }, { 3, 1 << 20 }, { -3, 4 }, { 33, 4 }, { 3, 64 }, { 5, 3 } })
    {
        progression.setTimeSignature (numerator, denominator);
        EXPECT_EQ (notesOf (progression.normaliseProgression (sequenceOf ({ { 60, 0, 1535 } }), 0.5)),
                   juce::StringArray ({ "60@0-1536" }));
    }
    progression.setTimeSignature (3, 4);
    // In 3/4 a bar is 288 ticks, so an end at 1100 lies on the grid at 4 bars, 1152.
    EXPECT_EQ (notesOf (progression.normaliseProgression (sequenceOf ({ { 60, 0, 1100 } }), 0.5)),
               juce::StringArray ({ "60@0-1152" }));
}

TEST_F (ChordProgressionModelTest, ExampleProgressionIsCAmFGInCMajorUnvoiced)
{
    MessageRecorder recorder (progression);
    progression.setExampleProgression();

    const juce::String section = "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:0;data:"
                                 "N36,100:0|N48,100:0|N52,100:0|N55,100:0|n36:288|n48:288|n52:288|n55:288|"
                                 "N45,100:288|N57,100:288|N60,100:288|N64,100:288|n45:672|n57:672|n60:672|n64:672|"
                                 "N57,100:672|N60,100:672|N41,100:672|N53,100:672|n57:1056|n60:1056|n41:1056|n53:1056|"
                                 "N43,100:1056|N55,100:1056|N59,100:1056|N62,100:1056|n43:1440|n55:1440|n59:1440|n62:1440|;";
    // The example is unvoiced, so its original section equals its current one and the text repeats
    // it around ^.
    EXPECT_EQ (progression.toCpsText(), section + "^" + section);
    EXPECT_EQ (generator.getScaleModel().getDisplayName(), "C Major");
    EXPECT_EQ (generator.getPageIndex(), 0);
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "cpmChordProgressionUpdate", "cpmChordProgressionAvailable" }));
    // The page switch to 1 arrives later through the message loop, so the test pumps messages
    // until it happens.
    pumpMessagesUntil ([this] { return generator.getPageIndex() == 1; });
    EXPECT_EQ (generator.getPageIndex(), 1);

    const auto file = progression.getCurrentSequence();
    EXPECT_EQ (file.getNumTracks(), 1);
    EXPECT_EQ (file.getTimeFormat(), 96);
}

TEST_F (ChordProgressionModelTest, CpsTextRoundTripsAndBadTextsChangeNothing)
{
    progression.setExampleProgression();
    const auto text = progression.toCpsText();

    // Empty texts, a text without a separator, and texts with either section missing must all
    // leave the previous progression unchanged.
    for (const auto* bad : { "", "^", "no separator", "bpm:120;data:N60,100:0|;^", "^bpm:120;" })
    {
        progression.setFromCpsText (bad, false);
        EXPECT_EQ (progression.toCpsText(), text) << bad;
    }

    MessageRecorder recorder (progression);
    const juce::String other =
        "bpm:90;mt:4;mb:4;tpq:96;sRoot:9;sScale:1;data:N57,100:0|N60,100:0|N64,100:0|n57:384|n60:384|n64:384|;";
    const juce::String voiced =
        "bpm:90;mt:4;mb:4;tpq:96;sRoot:2;sScale:0;data:N45,100:0|N60,100:0|N64,100:0|n45:384|n60:384|n64:384|;";
    // Line breaks before the separator are accepted, and a third section after a second ^ is
    // ignored.
    progression.setFromCpsText (other + "\r\n^" + voiced + "\r\n^ignored", false);
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "cpmChordProgressionUpdate", "cpmChordProgressionAvailable" }));

    // The tempo is the generator's; the scale comes from the first section.
    const auto expected = other.replace ("bpm:90", "bpm:120") + "^"
                          + voiced.replace ("bpm:90", "bpm:120").replace ("sRoot:2;sScale:0", "sRoot:9;sScale:1");
    EXPECT_EQ (progression.toCpsText(), expected);
    progression.setFromCpsText (expected, false);
    EXPECT_EQ (progression.toCpsText(), expected);
    EXPECT_EQ (notesOf (progression.getCurrentNotes()), juce::StringArray ({ "45@0-384", "60@0-384", "64@0-384" }));
}

TEST_F (ChordProgressionModelTest, HashOnlyModeUpdatesHashOnceAndAnnouncesAcceptance)
{
    progression.setExampleProgression();
    MessageRecorder recorder (progression);
    MessageRecorder generatorRecorder (generator);

    // The true argument only updates the hash. The only model message is
    // cpmTransformedChordProgressionIsOK, and the generator reports one hash change.
    progression.setFromCpsText (progression.toCpsText(), true);
    // The hash must be positive, since zero and negative values fail these two checks.
    EXPECT_NE (generator.hashCodeForChordsAndScale, 0);
    EXPECT_GE (generator.hashCodeForChordsAndScale, 0);
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "cpmTransformedChordProgressionIsOK" }));
    EXPECT_EQ (generatorRecorder.count ("gmHashCodeForChordsAndScaleChange"), 1);

    progression.updateChordsAndScaleHash();
    // Updating again with nothing changed produces no further change message.
    EXPECT_EQ (generatorRecorder.count ("gmHashCodeForChordsAndScaleChange"), 0);

    generator.getScaleModel().setRootNote (5); // the scale alone changes the hash
    const int before = generator.hashCodeForChordsAndScale;
    progression.updateChordsAndScaleHash();
    EXPECT_NE (generator.hashCodeForChordsAndScale, before);
}

TEST_F (ChordProgressionModelTest, XmlRoundTripsBothSequencesWithoutMessagesWhileNotifyIsClear)
{
    progression.setFromCpsText ("data:N57,100:0|N60,100:0|N64,100:0|n57:384|n60:384|n64:384|;"
                                "^data:N45,100:0|N60,100:0|N64,100:0|n45:384|n60:384|n64:384|;",
                                false);
    const auto text = progression.toCpsText();
    ASSERT_NE (notesOf (progression.getCurrentNotes()), notesOf (progression.getOriginalNotes()));

    const auto state = generator.createStateXml();
    const auto* element = state->getChildByName ("chordProgression");
    ASSERT_NE (element, nullptr);
    // The stored current section starts with the default tempo, metre and ticks per quarter, then
    // the note data.
    EXPECT_TRUE (element->getStringAttribute ("midiFile").startsWith ("bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:N"));

    progression.clear();
    EXPECT_EQ (progression.getCurrentNotes().getNumEvents(), 0);

    MessageRecorder recorder (progression);
    generator.setStateFromXml (*state);
    EXPECT_EQ (progression.toCpsText(), text);
    // Restoring the generator state sends no model messages.
    EXPECT_EQ (recorder.take(), juce::StringArray());

    // A state without the original section: ORIGINAL empty, CURRENT filled.
    juce::XmlElement partial ("CHORDPROGRESSION");
    // The upper-case tag is still accepted, which shows the tag is compared without case.
    partial.setAttribute ("midiFile", element->getStringAttribute ("midiFile"));
    progression.setFromXml (partial);
    EXPECT_EQ (progression.getOriginalNotes().getNumEvents(), 0);
    EXPECT_GT (progression.getCurrentNotes().getNumEvents(), 0);
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "cpmSetModelFromXml" }));

    // Another tag changes nothing; hostile events are dropped.
    progression.setFromXml (juce::XmlElement ("somethingElse"));
    EXPECT_GT (progression.getCurrentNotes().getNumEvents(), 0);
    juce::XmlElement hostile ("chordProgression");
    // The note-on at -384 and the note-off at -1 are dropped, leaving 61 from 0 to the note-off at
    // 96.
    hostile.setAttribute ("midiFile", "data:N60,100:-384|N61,100:0|n61:-1|n61:96|;");
    progression.setFromXml (hostile);
    EXPECT_EQ (notesOf (progression.getCurrentNotes()), juce::StringArray ({ "61@0-96" }));
}

TEST_F (ChordProgressionModelTest, AStoredMetreIsAppliedWhenValidAndTextsWithoutOneAreFourFour)
{
    const juce::String data = "tpq:96;data:N57,100:0|N60,100:0|N64,100:0|n57:864|n60:864|n64:864|;";
    struct Case
    {
        const char* stored; // the metre fields of the voiced section
        int numerator, denominator;
    };
    // Numerators and denominators from 1 to 32 are kept when the denominator is a power of two,
    // and a missing mb means 4. Anything else, including text and values past the int range, gives
    // 4/4.
    const Case cases[] = {
        { "mt:3;mb:4;", 3, 4 },
        { "mt:6;mb:8;", 6, 8 },
        { "mt:5;mb:4;", 5, 4 },
        { "mt:32;mb:32;", 32, 32 },
        { "mt:1;mb:1;", 1, 1 },
        { "mt:7;mb:2;", 7, 2 },
        { "", 4, 4 },
        { "mt:3;", 3, 4 },
        { "mt:0;mb:4;", 4, 4 },
        { "mt:33;mb:4;", 4, 4 },
        { "mt:3;mb:64;", 4, 4 },
        { "mt:3;mb:3;", 4, 4 },
        { "mt:-3;mb:4;", 4, 4 },
        { "mt:x;mb:4;", 4, 4 },
        { "mt:3;mb:0;", 4, 4 },
        { "mt:99999999999;mb:4;", 4, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        const juce::String metre =
            juce::String ("mt:") + juce::String (c.numerator) + ";mb:" + juce::String (c.denominator) + ";";

        // A whole text: the metre of the voiced section.
        progression.setTimeSignature (2, 4);
        ASSERT_TRUE (progression.setFromCpsText ("data:N57,100:0|n57:864|;^" + juce::String (c.stored) + data, false));
        EXPECT_EQ (progression.getTimeSignatureNumerator(), c.numerator);
        EXPECT_EQ (progression.getTimeSignatureDenominator(), c.denominator);
        EXPECT_TRUE (progression.toCpsText().contains (metre));

        // The plug-in's state, as a host keeps it.
        juce::XmlElement element ("chordProgression");
        element.setAttribute ("midiFile", juce::String (c.stored) + data);
        // The original section says 2/4, so the test also shows the current section's metre wins.
        element.setAttribute ("originalMidiFile", "mt:2;mb:4;" + data);
        progression.setTimeSignature (2, 4);
        progression.setFromXml (element);
        EXPECT_EQ (progression.getTimeSignatureNumerator(), c.numerator);
        EXPECT_EQ (progression.getTimeSignatureDenominator(), c.denominator);
        EXPECT_TRUE (progression.createXml()->getStringAttribute ("midiFile").contains (metre));

        // What the host plays and the patches are made from says the metre when it is not 4/4.
        int numerator = 0, denominator = 0;
        getTimeSignature (progression.getCurrentSequence(), numerator, denominator);
        // Combining both parts into one number lets one expectation compare numerator and
        // denominator.
        EXPECT_EQ (numerator * 100 + denominator, c.numerator * 100 + c.denominator);
    }

    // A state holding only the original section takes its metre from there.
    juce::XmlElement original ("chordProgression");
    original.setAttribute ("originalMidiFile", "mt:7;mb:8;" + data);
    progression.setFromXml (original);
    // 7/8 at 96 ticks per quarter makes an eighth 48 ticks, and 7 * 48 = 336.
    EXPECT_EQ (progression.getTicksPerBar(), 336);
}

TEST_F (ChordProgressionModelTest, VoicingCompletesMissingBasses)
{
    const auto load = [this] (const std::vector<Note>& notes)
    {
        // Empty sections on both sides clear what the previous load left.
        progression.setFromCpsText ("data:;^data:;", false); // reset
        juce::String section = "bpm:120;data:";
        for (const auto& n : notes)
            section << "N" << n.note << ",100:" << n.on << "|n" << n.note << ":" << n.off << "|";
        progression.setFromCpsText (section + ";^" + section + ";", false);
        progression.applyNewProgression();
    };

    // Half the chords have a dedicated bass: the others get one.
    load (
        { { 36, 0, 384 }, { 60, 0, 384 }, { 64, 0, 384 }, { 67, 0, 384 }, { 57, 384, 768 }, { 60, 384, 768 }, { 64, 384, 768 } });
    // One chord has a separate bass and the other gets one added, so both chords count as having a
    // bass.
    EXPECT_EQ (progression.getInfoTexts(), juce::StringArray ({ "Added bass notes to some chords." }));
    int chords = 0, bassChords = 0, average = 0;
    analyseChordBass (progression.getCurrentNotes(), chords, bassChords, average);
    EXPECT_EQ (bassChords, 2);

    // Triads only: the built-in voicing patch renders them with a dedicated bass under each chord.
    load ({ { 60, 0, 384 }, { 64, 0, 384 }, { 67, 0, 384 }, { 57, 384, 768 }, { 60, 384, 768 }, { 64, 384, 768 } });
    EXPECT_EQ (progression.getInfoTexts(), juce::StringArray ({ "Added dedicated bass notes." }));
    for (const auto* holder : progression.getCurrentNotes())
        EXPECT_TRUE (holder->message.isNoteOnOrOff()) << "the render's end markers stay out of the progression";
    EXPECT_EQ (notesOf (progression.getCurrentNotes()),
               juce::StringArray (
                   { "48@0-384", "60@0-384", "64@0-384", "67@0-384", "45@384-768", "57@384-768", "60@384-768", "64@384-768" }));
}

TEST_F (ChordProgressionModelTest, FittingFailureWarnsAndKeepsTheScale)
{
    progression.setFromCpsText ("data:N60,100:0|N67,100:0|n60:384|n67:384|;^data:N60,100:0|n60:384|;", false);
    generator.getScaleModel().setFromDisplayName ("D Dorian");
    // No fitting scale is found for this progression, so the model warns through the scripted
    // dialogs and leaves D Dorian in place.
    progression.fitScaleToProgression();
    EXPECT_EQ (
        dialogs.messages,
        juce::StringArray ({ "Warning: It was not possible to calculate a fitting scale. Please choose a scale manually." }));
    EXPECT_EQ (generator.getScaleModel().getDisplayName(), "D Dorian");
}

TEST_F (ChordProgressionModelTest, SnapshotTellsWhetherTheProgressionChanged)
{
    progression.setExampleProgression();
    progression.storeSnapshot (false);
    EXPECT_FALSE (progression.isModified());
    // A scale change alone makes the progression count as modified.
    generator.getScaleModel().setRootNote (3);
    EXPECT_TRUE (progression.isModified());
    progression.storeSnapshot (true);
    // After storeSnapshot with true, the progression is still reported as modified.
    EXPECT_TRUE (progression.isModified());
}
