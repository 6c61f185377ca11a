/*
 * Tests ScaleModel as a standalone object. That covers its starting scale, its chord type tables,
 * the messages sent when the scale changes, user-entered steps, degree and pitch conversion,
 * display names, fitting chord types, and copy and reset. MessageRecorder collects the messages
 * the model sends so each test can check which changes were announced.
 */
#include "harmony/ScaleModel.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST (ScaleModel, NewModelIsCChromatic)
{
    ScaleModel scale;
    EXPECT_EQ (scale.getRootNote(), 0);
    EXPECT_EQ (scale.getScaleNumber(), 2);
    EXPECT_EQ (scale.getDisplayName(), "C Chromatic");
    // The text reads as root 0 followed by the step digits: a 0 and eleven 1s, the twelve
    // chromatic notes.
    EXPECT_EQ (scale.getText(), "0011111111111");
    EXPECT_EQ (ScaleModel::getScaleNames().size(), 18);
    EXPECT_EQ (ScaleModel::getScaleNames()[17], "Mixolydian Pentatonic");
}

TEST (ScaleModel, ChordTypeVocabulary)
{
    // There are 40 base chord types, and 136 types once the derived names such as "_inv1" and
    // "_noBass" are counted.
    EXPECT_EQ (ScaleModel::getBaseChordTypes().size(), 40u);
    EXPECT_EQ (ScaleModel::getChordTypes().size(), 136u);

    struct Case
    {
        const char* name;
        juce::Array<int> intervals;
    };
    const Case cases[] = {
        { "major_inv1", ints ({ -4, 0, 3 }) }, { "major_inv2", ints ({ 5, -3, 0 }) },     { "m7_inv3", ints ({ 2, 5, -3, 0 }) },
        { "5_noBass", ints ({ 7, 12 }) },      { "hvn_noBass", ints ({ -4, -2, 3, 7 }) }, { "m9+5", ints ({ 0, 10, 14 }) },
    };
    for (const auto& c : cases)
    {
        const auto* found = ScaleModel::findChordType (c.name);
        ASSERT_NE (found, nullptr) << c.name;
        EXPECT_EQ (*found, c.intervals) << c.name;
    }
    // Five or more intervals have no inversions.
    EXPECT_EQ (ScaleModel::findChordType ("m7-9_inv1"), nullptr);
    EXPECT_NE (ScaleModel::findChordType ("m7-9_noBass"), nullptr);
}

TEST (ScaleModel, ChordTypeOrderIsThatOfTheHashMap)
{
    // The iteration order decides the seeded picks of the progression generator: it must be that of
    // a 101-slot framework hash map filled in table order.
    const char* tableOrder[] = { "m7+5-9", "7+5-9", "m9+5", "m7+5", "9+5",   "7+5",   "7-10", "m7-5", "sus4",  "m7-9",
                                 "7-5",    "sus2",  "m13",  "7-9",  "7sus4", "m+5",   "13",   "m6*9", "7sus2", "+5",
                                 "m11+",   "6*9",   "m6",   "dim",  "11+",   "9sus4", "6",    "m",    "maj11", "maj9",
                                 "maj7",   "major", "m11",  "m9",   "m7",    "hvn",   "5",    "11",   "9",     "7" };
    // A 101-slot HashMap filled in table order gives the order the base chord types must come in.
    juce::HashMap<juce::String, int> reference (101);
    for (const auto* name : tableOrder)
        reference.set (name, 0);
    juce::StringArray expected;
    for (juce::HashMap<juce::String, int>::Iterator it (reference); it.next();)
        expected.add (it.getKey());
    juce::StringArray actual;
    for (const auto& type : ScaleModel::getBaseChordTypes())
        actual.add (type.name);
    EXPECT_EQ (actual.joinIntoString (" "), expected.joinIntoString (" "));
    EXPECT_NE (actual[0], "m7+5-9"); // hashing reorders the table
}

TEST (ScaleModel, MessagesOfScaleNumberChanges)
{
    ScaleModel scale;
    MessageRecorder recorder (scale);
    // Leaving chromatic for scale 0 changes the steps, so a step message comes before the number
    // message.
    scale.setScaleNumber (0);
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "scaleNoteJumpArrayChange", "scaleNumberChange" }));
    scale.setScaleNumber (9); // Ionian: the same steps as Major
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "scaleNumberChange" }));
    EXPECT_EQ (scale.getText(), "00221222");

    // 18 is past the last of the 18 scales (0 to 17) and -1 is negative. Neither changes anything,
    // and setting root 0 again sends nothing. The number stays 9.
    scale.setScaleNumber (18);
    scale.setScaleNumber (-1);
    scale.setRootNote (0);
    EXPECT_TRUE (recorder.take().isEmpty());
    EXPECT_EQ (scale.getScaleNumber(), 9);
}

TEST (ScaleModel, UserDefinedStepsAndNoteJumpTexts)
{
    ScaleModel scale;
    // Typed steps replace those of scale 3. Setting the same number again keeps them, but going to
    // scale 0 and back loads scale 3's own steps, { 0 }.
    scale.setScaleNumber (3);
    scale.setNoteJumpsFromText ("02212221");
    EXPECT_EQ (scale.getNoteJumps(), ints ({ 0, 2, 2, 1, 2, 2, 2, 1 }));
    scale.setScaleNumber (3);
    EXPECT_EQ (scale.getNoteJumpsText(), "02212221");
    scale.setScaleNumber (0);
    scale.setScaleNumber (3);
    EXPECT_EQ (scale.getNoteJumps(), ints ({ 0 }));

    struct Case
    {
        const char* text;
        juce::Array<int> steps;
    };
    // A non-digit such as 'a' or '-' reads as a step of 0. A lone "9" is one step.
    const Case cases[] = { { "0a3", ints ({ 0, 0, 3 }) }, { "0-2", ints ({ 0, 0, 2 }) }, { "9", ints ({ 9 }) } };
    for (const auto& c : cases)
    {
        scale.setNoteJumpsFromText (c.text);
        EXPECT_EQ (scale.getNoteJumps(), c.steps) << c.text;
    }

    // A step of 10 is written with two digits and reads back as two steps.
    scale.setNoteJumps (ints ({ 0, 10 }));
    EXPECT_EQ (scale.getNoteJumpsText(), "010");
    scale.setNoteJumpsFromText (scale.getNoteJumpsText());
    EXPECT_EQ (scale.getNoteJumps(), ints ({ 0, 1, 0 }));
}

TEST (ScaleModel, EmptyStepsNeverReplaceTheScale)
{
    ScaleModel scale;
    scale.setScaleNumber (0);
    MessageRecorder recorder (scale);
    // An empty text and an empty list are both ignored, so no message is sent and the major scale
    // keeps its 7 steps.
    scale.setNoteJumpsFromText ("");
    scale.setNoteJumps ({});
    EXPECT_TRUE (recorder.take().isEmpty());
    EXPECT_EQ (scale.getNoteJumps().size(), 7);
    // Degree 7 of a 7-note scale wraps to the root an octave up: 0 + 12.
    EXPECT_EQ (scale.degreeToPitch (7), 12);
    EXPECT_EQ (scale.chordTypesFittingDegree (0, { "major" }, false).size(), 1);
}

TEST (ScaleModel, PitchesAndDegrees)
{
    ScaleModel scale;
    scale.setRootNote (11);
    scale.setScaleNumber (0);
    // B major is listed upward from 11 without wrapping to 0–11, so A# is 22.
    EXPECT_EQ (scale.getScalePitches(), ints ({ 11, 13, 15, 16, 18, 20, 22 }));

    struct Case
    {
        int degree;
        int pitch;
    };
    // Degree 7 is 11 + 12 = 23 and degree 8 is C# an octave up, 13 + 12 = 25.
    const Case degrees[] = { { 0, 11 }, { 7, 23 }, { 8, 25 }, { -1, 0 }, { -8, -12 } };
    for (const auto& c : degrees)
        EXPECT_EQ (scale.degreeToPitch (c.degree), c.pitch) << c.degree;

    // 23 is pitch class 11, the root, so its degree is 0. Pitch class 0, C, is not in B major and
    // gives -1, as does the pitch -1.
    EXPECT_EQ (scale.pitchToDegree (23), 0);
    EXPECT_EQ (scale.pitchToDegree (12), -1);
    EXPECT_EQ (scale.pitchToDegree (-1), -1);
}

TEST (ScaleModel, DisplayNames)
{
    ScaleModel scale;
    // The root name is read in any case and shown in capitals. "Harmonic Minor" is scale 4.
    scale.setFromDisplayName ("f# Harmonic Minor");
    EXPECT_EQ (scale.getRootNote(), 6);
    EXPECT_EQ (scale.getScaleNumber(), 4);
    EXPECT_EQ (scale.getDisplayName(), "F# Harmonic Minor");

    // Each of these names lacks a valid root, a known scale name or the separating space, so the
    // earlier scale stays.
    for (const auto* ignored : { "C major", "------------", "Dorian", "", " Major", "H Major" })
    {
        scale.setFromDisplayName (ignored);
        EXPECT_EQ (scale.getDisplayName(), "F# Harmonic Minor") << ignored;
    }

    scale.setRootNoteByName ("a#");
    scale.setScaleByName ("Blues");
    EXPECT_EQ (scale.getDisplayName(), "A# Blues");
    // Root 14 has no note name, so the name begins with an empty root before the space.
    scale.setRootNote (14);
    EXPECT_EQ (scale.getDisplayName(), " Blues");

    scale.setFromDisplayName (juce::String::fromUTF8 ("C Major\xff\xff", 9));
    EXPECT_EQ (scale.getDisplayName(), " Blues");
    // The unreadable byte in the step text becomes a step of 0, the same as other non-digits.
    scale.setNoteJumpsFromText (juce::String::fromUTF8 ("02\xff", 3));
    EXPECT_EQ (scale.getNoteJumpsText(), "020");

    // Pitch classes wrap modulo 12, so 13 gives C#. A negative value gives an empty name.
    EXPECT_EQ (noteNameOfPitchClass (13), "C#");
    EXPECT_EQ (noteNameOfPitchClass (-1), "");
}

TEST (ScaleModel, ChordsThatFitTheScale)
{
    ScaleModel scale;
    scale.setScaleNumber (0);
    // From C, -4 and 3 are G# and D#, which are outside C major, so the first inversion fails. 5,
    // -3 and 0 are F, A and C, which all fit.
    const auto fitting = scale.chordTypesFittingDegree (0, { "major" }, true);
    EXPECT_TRUE (fitting.contains (ints ({ 0, 4, 7 })));
    EXPECT_TRUE (fitting.contains (ints ({ 5, -3, 0 })));
    EXPECT_FALSE (fitting.contains (ints ({ -4, 0, 3 })));
    EXPECT_EQ (fitting.size(), 2);

    // The note names text names each fitting chord by its root, such as "A m7". C# is not a root
    // in C major.
    const auto names = scale.getNoteNamesText();
    for (const auto* present : { "C major", "F major", "G major", "E hvn", "A m7" })
        EXPECT_TRUE (names.contains (present)) << present;
    EXPECT_FALSE (names.contains ("C# major"));

    scale.setScaleNumber (1);
    EXPECT_TRUE (scale.getNoteNamesText().contains ("C hvn"));
}

TEST (ScaleModel, CopyAndReset)
{
    ScaleModel a, b;
    a.setRootNote (5);
    a.setScaleNumber (3);
    a.setNoteJumpsFromText ("0345");
    // copyFrom takes the root and the scale number. The steps come from scale 3's table, not from
    // a's typed "0345".
    b.copyFrom (a);
    EXPECT_EQ (b.getRootNote(), 5);
    EXPECT_EQ (b.getScaleNumber(), 3);
    EXPECT_EQ (b.getNoteJumps(), ints ({ 0 })); // steps only as the scale number loads them

    // reset returns to the chromatic C scale of a new model.
    b.reset();
    EXPECT_EQ (b.getText(), "0011111111111");
}
