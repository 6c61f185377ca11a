#pragma once

#include <juce_events/juce_events.h>

#include <vector>

/** One entry of the scale table: its name and its steps (semitones, the first from the root). */
struct ScaleDefinition
{
    juce::String name;
    juce::Array<int> steps;
};

/** A named chord type: intervals in semitones from the chord's reference note. */
struct ChordType
{
    juce::String name;
    juce::Array<int> intervals;
};

/** "C", "C#" … "B" for n modulo 12 (sharps only); the empty text for a negative remainder. */
juce::String noteNameOfPitchClass (int n);

/** The twelve note names, "C" to "B", sharps only. */
const juce::StringArray& noteNames();

/** True for the pitches of the black keys (C#, D#, F#, G#, A#); false for a negative pitch. */
bool isBlackKey (int pitch);

/**
    The current scale of something that plays over chords: a root note (0 = C … 11 = B), a scale
    number into the table of eighteen scales and the step array of that scale. Also answers the
    harmony questions built on the scale and the chord-type vocabulary.

    Messages: "rootNoteChange", "scaleNumberChange", "scaleNoteJumpArrayChange" (a change of the
    scale number that changes the steps sends "scaleNoteJumpArrayChange" first).

    The tables are immutable and shared by every instance. The settable state is guarded by a
    lock of its own, so a render may read the model while the message thread changes it; it is
    never used on the audio thread.
*/
class ScaleModel : public juce::ActionBroadcaster
{
public:
    static constexpr int numScales = 18;
    static constexpr int chromaticScale = 2;
    static constexpr int userDefinedScale = 3;

    ScaleModel();
    ~ScaleModel() override;

    //==============================================================================
    /** Stores any integer (no range check); sends "rootNoteChange" when it differs. */
    void setRootNote (int root);
    /** Index 0 … 17: loads the table's steps, sends "scaleNumberChange"; other values do nothing. */
    void setScaleNumber (int index);
    /** Stores the steps unless equal to the current ones or empty; "scaleNoteJumpArrayChange". */
    void setNoteJumps (const juce::Array<int>& steps);
    /** One step per character (a non-digit reads as 0); an empty text changes nothing. */
    void setNoteJumpsFromText (const juce::String& text);
    /** Every step in decimal, without separators. */
    juce::String getNoteJumpsText() const;
    juce::Array<int> getNoteJumps() const;

    /** Rebuilds the compact text: decimal root followed by getNoteJumpsText(). */
    void updateText();
    /** The compact identity of the scale (root 0 with Major gives "00221222"). */
    juce::String getText() const;

    int getRootNote() const;
    int getScaleNumber() const;

    /** The scale names in table order. */
    static juce::StringArray getScaleNames();
    /** The name of the current scale; empty when the scale number lies outside the table. */
    juce::String getScaleName() const;
    /** Note name, one blank, scale name ("F# Harmonic Minor"). */
    juce::String getDisplayName() const;
    /** Reads a text of the getDisplayName() form; changes nothing unless root and scale are found. */
    void setFromDisplayName (const juce::String& text);
    /** Case-sensitive scale name. */
    void setScaleByName (const juce::String& name);
    /** Note name compared without regard to case. */
    void setRootNoteByName (const juce::String& name);

    /** Root 0, scale 2 ("Chromatic"). */
    void reset();
    /** Root and scale number of the other model; the steps only as far as the scale number loads them. */
    void copyFrom (const ScaleModel& other);

    //==============================================================================
    /** Absolute pitches from the root by the running sum of the steps (not reduced modulo 12). */
    juce::Array<int> getScalePitches() const;
    /** Scale degree to pitch; degree n of an n-note scale is the root an octave up. */
    int degreeToPitch (int degree) const;
    /** The first scale degree with the pitch class of pitch; -1 when none. */
    int pitchToDegree (int pitch) const;
    /** The interval arrays of every chord type (from typeNames, optionally with their inversions)
        whose notes lie in the scale when built on the given degree, in the chord-type map's order. */
    juce::Array<juce::Array<int>> chordTypesFittingDegree (int degree, const juce::StringArray& typeNames,
                                                           bool withInversions) const;
    /** "C major", "A m7" … for every base chord type and root whose chord lies wholly in the scale. */
    juce::StringArray getNoteNamesText() const;

    /** Keys ("C Major", "A Minor", "E Harmonic Minor") whose notes hold the chords' pitch classes,
        those whose tonic chord opens or closes the progression first, then "------------" and the
        fitting modes. Reads only the tables; chordStartTicks gives the number of chords examined
        (a chord beyond the chords array counts as empty). */
    juce::StringArray findFittingScales (const juce::Array<int>& chordStartTicks,
                                         const juce::Array<juce::Array<int>>& chords) const;

    //==============================================================================
    /** The scale table in index order. */
    static const std::vector<ScaleDefinition>& getScales();
    /** The forty base chord types, in the iteration order of their map. */
    static const std::vector<ChordType>& getBaseChordTypes();
    /** Every base type with its inversions and "_noBass" variants (136), in map iteration order. */
    static const std::vector<ChordType>& getChordTypes();
    /** The intervals of a chord type or derived variant by name; null when unknown. */
    static const juce::Array<int>* findChordType (const juce::String& name);

private:
    struct State
    {
        int rootNote = 0;
        int scaleNumber = chromaticScale;
        juce::Array<int> steps;
    };

    State snapshot() const;
    static juce::String jumpsText (const juce::Array<int>& steps);
    static juce::Array<int> pitchClassesOf (const State& state);

    mutable juce::CriticalSection lock;
    State state;
    juce::String scaleText;

    JUCE_DECLARE_NON_COPYABLE (ScaleModel)
};
