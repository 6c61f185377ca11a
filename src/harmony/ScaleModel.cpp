/*
 * Builds the scale and chord-type tables once per process and shares them read-only among all
 * models. It also keeps each model's root, scale number and steps behind a lock. Setters change
 * that state and rebuild the compact text while holding the lock, then send their action message
 * after releasing it. Getters and the harmony queries work on a snapshot copy of the state. The
 * order of the chord-type vectors comes from iterating 101-slot hash maps. The derived map adds a
 * "_noBass" variant for every base type and inversions for types of two to four notes.
 */
#include "harmony/ScaleModel.h"

#include "harmony/ChordVoicing.h"

#include <cstring>
#include <limits>
#include <map>

namespace
{
// The shared tables. scales and scaleNames are filled side by side, so index i of both names the
// same scale.
struct Tables
{
    std::vector<ScaleDefinition> scales;
    juce::StringArray scaleNames;
    std::vector<ChordType> baseChordTypes;
    std::vector<ChordType> chordTypes;
    // Maps each name in chordTypes to its position there. It is filled only after chordTypes is
    // final, so the stored positions stay valid.
    std::map<juce::String, int> chordTypeIndex;
};

juce::Array<int> steps (std::initializer_list<int> values)
{
    return juce::Array<int> (values);
}

// Pushing to both containers in one call keeps scales and scaleNames parallel, which getScaleName,
// getDisplayName and setScaleByName rely on.
void addScale (Tables& t, const char* name, juce::Array<int> scaleSteps)
{
    t.scales.push_back ({ name, std::move (scaleSteps) });
    t.scaleNames.add (name);
}

/** Copies the entries of a hash map in its iteration order (slot by slot, newest first in a slot). */
std::vector<ChordType> inIterationOrder (const juce::HashMap<juce::String, juce::Array<int>>& map)
{
    std::vector<ChordType> result;
    for (juce::HashMap<juce::String, juce::Array<int>>::Iterator it (map); it.next();)
        result.push_back ({ it.getKey(), it.getValue() });
    return result;
}

// Runs once, from tables(). It adds the eighteen scales in index order, so Chromatic lands at 2
// and User defined at 3, matching chromaticScale and userDefinedScale. It then builds the base
// chord map and, from that, the map of all derived names.
Tables buildTables()
{
    Tables t;
    // The first step is the root's own offset 0, and each later step is the gap to the next note.
    // Major's running sums are therefore 0, 2, 4, 5, 7, 9, 11.
    addScale (t, "Major", steps ({ 0, 2, 2, 1, 2, 2, 2 }));
    addScale (t, "Minor", steps ({ 0, 2, 1, 2, 2, 1, 2 }));
    addScale (t, "Chromatic", steps ({ 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }));
    // A one-step scale holds only the root, so degreeToPitch gives root + 12 × degree for any
    // degree of zero or more.
    addScale (t, "User defined", steps ({ 0 }));
    addScale (t, "Harmonic Minor", steps ({ 0, 2, 1, 2, 2, 1, 3 }));
    addScale (t, "Melodic Minor", steps ({ 0, 2, 1, 2, 2, 2, 2 }));
    addScale (t, "Major Pentatonic", steps ({ 0, 2, 2, 3, 2 }));
    addScale (t, "Minor Pentatonic", steps ({ 0, 3, 2, 2, 3 }));
    addScale (t, "Blues", steps ({ 0, 3, 2, 1, 1, 3 }));
    addScale (t, "Ionian", steps ({ 0, 2, 2, 1, 2, 2, 2 }));
    addScale (t, "Dorian", steps ({ 0, 2, 1, 2, 2, 2, 1 }));
    addScale (t, "Phrygian", steps ({ 0, 1, 2, 2, 2, 1, 2 }));
    addScale (t, "Lydian", steps ({ 0, 2, 2, 2, 1, 2, 2 }));
    addScale (t, "Mixolydian", steps ({ 0, 2, 2, 1, 2, 2, 1 }));
    addScale (t, "Aeolian", steps ({ 0, 2, 1, 2, 2, 1, 2 }));
    addScale (t, "Locrian", steps ({ 0, 1, 2, 2, 1, 2, 2 }));
    addScale (t, "Dorian Pentatonic", steps ({ 0, 2, 1, 4, 2 }));
    addScale (t, "Mixolydian Pentatonic", steps ({ 0, 4, 1, 2, 3 }));

    // The order of insertion and the slot count decide the iteration order, which callers rely on.
    juce::HashMap<juce::String, juce::Array<int>> base (101);
    // Forty entries, all with distinct names. "hvn" holds negative intervals, so some of its notes
    // lie below the reference note.
    const std::pair<const char*, juce::Array<int>> baseTypes[] = {
        { "m7+5-9", steps ({ 0, 3, 8, 10, 13 }) },
        { "7+5-9", steps ({ 0, 4, 8, 10, 13 }) },
        { "m9+5", steps ({ 0, 10, 14 }) },
        { "m7+5", steps ({ 0, 3, 8, 10 }) },
        { "9+5", steps ({ 0, 10, 13 }) },
        { "7+5", steps ({ 0, 4, 8, 10 }) },
        { "7-10", steps ({ 0, 4, 7, 10, 15 }) },
        { "m7-5", steps ({ 0, 3, 6, 10 }) },
        { "sus4", steps ({ 0, 5, 7 }) },
        { "m7-9", steps ({ 0, 3, 7, 10, 13 }) },
        { "7-5", steps ({ 0, 4, 6, 10 }) },
        { "sus2", steps ({ 0, 2, 7 }) },
        { "m13", steps ({ 0, 3, 7, 10, 14, 17, 21 }) },
        { "7-9", steps ({ 0, 4, 7, 10, 13 }) },
        { "7sus4", steps ({ 0, 5, 7, 10 }) },
        { "m+5", steps ({ 0, 3, 8 }) },
        { "13", steps ({ 0, 4, 7, 10, 14, 17, 21 }) },
        { "m6*9", steps ({ 0, 3, 7, 9, 14 }) },
        { "7sus2", steps ({ 0, 2, 7, 10 }) },
        { "+5", steps ({ 0, 4, 8 }) },
        { "m11+", steps ({ 0, 3, 7, 10, 14, 18 }) },
        { "6*9", steps ({ 0, 4, 7, 9, 14 }) },
        { "m6", steps ({ 0, 3, 7, 9 }) },
        { "dim", steps ({ 0, 3, 6 }) },
        { "11+", steps ({ 0, 4, 7, 10, 14, 18 }) },
        { "9sus4", steps ({ 0, 5, 7, 10, 14 }) },
        { "6", steps ({ 0, 4, 7, 9 }) },
        { "m", steps ({ 0, 3, 7 }) },
        { "maj11", steps ({ 0, 4, 7, 11, 14, 17 }) },
        { "maj9", steps ({ 0, 4, 7, 11, 14 }) },
        { "maj7", steps ({ 0, 4, 7, 11 }) },
        { "major", steps ({ 0, 4, 7 }) },
        { "m11", steps ({ 0, 3, 7, 10, 14, 17 }) },
        { "m9", steps ({ 0, 3, 7, 10, 14 }) },
        { "m7", steps ({ 0, 3, 7, 10 }) },
        { "hvn", steps ({ -4, -2, 3, 7 }) },
        { "5", steps ({ 0, 7, 12 }) },
        { "11", steps ({ 0, 4, 7, 10, 14, 17 }) },
        { "9", steps ({ 0, 4, 7, 10, 14 }) },
        { "7", steps ({ 0, 4, 7, 10 }) },
    };
    // Each name is new, so every set adds a key rather than replacing one.
    for (const auto& [name, intervals] : baseTypes)
        base.set (name, intervals);
    // The derived map below is filled in this iteration order, not in the order of the list above.
    t.baseChordTypes = inIterationOrder (base);

    juce::HashMap<juce::String, juce::Array<int>> all (101);
    for (const auto& type : t.baseChordTypes)
    {
        const auto& l = type.intervals;
        const int n = l.size();
        all.set (type.name, l);
        // Only chords of two to four notes get inversions; larger ones get just the "_noBass"
        // variant.
        if (n >= 2 && n <= 4)
        {
            for (int k = 1; k < n; ++k)
            {
                juce::Array<int> inversion;
                for (int j = 0; j < n; ++j)
                    inversion.add (l[j] - l[k] + (j < k - 1 ? 12 : 0));
                // Names run "_inv1" up to "_inv(n-1)". chordTypesFittingDegree cuts a name at
                // "_inv" to find its base type.
                all.set (type.name + "_inv" + juce::String (k), inversion);
            }
        }
        auto noBass = l;
        // Only the first 0 is dropped. For "hvn" {-4, -2, 3, 7}, which has no 0, the "_noBass"
        // variant equals the base intervals.
        noBass.removeFirstMatchingValue (0);
        all.set (type.name + "_noBass", noBass);
    }
    // 40 base names, 40 "_noBass" names, 10 three-note types × 2 inversions and 12 four-note types
    // × 3 give 136 entries.
    t.chordTypes = inIterationOrder (all);
    for (size_t i = 0; i < t.chordTypes.size(); ++i)
        t.chordTypeIndex[t.chordTypes[i].name] = (int)i;
    return t;
}

const Tables& tables()
{
    // A function-local static: C++ builds it on the first call and makes concurrent first calls
    // wait for that one construction.
    static const Tables instance = buildTables();
    return instance;
}

int positivePitchModulo (int value, int divisor)
{
    // C++ % keeps the dividend's sign, so -1 % 12 is -1, which is lifted to 11 here; this expects
    // a positive divisor.
    const int r = value % divisor;
    return r < 0 ? r + divisor : r;
}

/** Whether a text holds well-formed UTF-8 (texts from files may not; the framework's text functions
    would read past broken byte sequences). */
bool isWellFormed (const juce::String& text)
{
    const char* raw = text.toRawUTF8();
    const auto numBytes = std::strlen (raw);
    // strlen stops at the first zero byte, so only the bytes before it are checked.
    return numBytes < (size_t)std::numeric_limits<int>::max() && juce::CharPointer_UTF8::isValidString (raw, (int)numBytes);
}

// True when every interval, shifted by root and reduced to 0 … 11, is one of the classes; an empty
// interval list gives true. For "hvn" on root 0, -4 wraps to 8.
bool allInScale (const juce::Array<int>& intervals, int root, const juce::Array<int>& pitchClasses)
{
    for (auto x : intervals)
        if (! pitchClasses.contains (positivePitchModulo (x + root, 12)))
            return false;
    return true;
}
} // namespace

const juce::StringArray& noteNames()
{
    static const juce::StringArray names{ "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names;
}

juce::String noteNameOfPitchClass (int n)
{
    // 13 gives "C#"; -1 leaves a remainder of -1 and gives the empty text.
    const int r = n % 12;
    return r < 0 ? juce::String() : noteNames()[r];
}

bool isBlackKey (int pitch)
{
    // A negative pitch leaves a negative remainder, which matches no case.
    switch (pitch % 12)
    {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            return true;
        default:
            return false;
    }
}

//==============================================================================
ScaleModel::ScaleModel()
{
    // Chromatic's steps are 0 followed by eleven 1s, so the compact text becomes "0" followed by
    // "011111111111".
    state.rootNote = 0;
    state.scaleNumber = chromaticScale;
    state.steps = getScales()[(size_t)chromaticScale].steps;
    scaleText = "0" + jumpsText (state.steps);
}

ScaleModel::~ScaleModel() = default;

ScaleModel::State ScaleModel::snapshot() const
{
    // Returns a copy, so callers compute without holding the lock.
    const juce::ScopedLock sl (lock);
    return state;
}

juce::String ScaleModel::jumpsText (const juce::Array<int>& jumps)
{
    juce::String text;
    // Steps are printed without separators. A step of 10 or more, or a negative step, takes more
    // than one character, while setNoteJumpsFromText reads one step per character.
    for (auto s : jumps)
        text << s;
    return text;
}

void ScaleModel::setRootNote (int root)
{
    {
        const juce::ScopedLock sl (lock);
        if (state.rootNote == root)
            return;
        // No range check: any integer is stored, and the steps stay as they are.
        state.rootNote = root;
        scaleText = juce::String (state.rootNote) + jumpsText (state.steps);
    }
    // Sent after the lock is released, so listeners run without it.
    sendActionMessage ("rootNoteChange");
}

void ScaleModel::setScaleNumber (int index)
{
    if (! juce::isPositiveAndBelow (index, numScales))
        return;
    {
        const juce::ScopedLock sl (lock);
        if (state.scaleNumber == index)
            return;
        state.scaleNumber = index;
    }
    // setNoteJumps takes the lock itself. When the table's steps equal the current ones, only
    // "scaleNumberChange" is sent.
    setNoteJumps (getScales()[(size_t)index].steps);
    sendActionMessage ("scaleNumberChange");
}

void ScaleModel::setNoteJumps (const juce::Array<int>& jumps)
{
    // An empty step array would leave the degree arithmetic without a scale: keep the old one.
    if (jumps.isEmpty())
        return;
    {
        const juce::ScopedLock sl (lock);
        // Identical steps leave the text untouched and send no message.
        if (state.steps == jumps)
            return;
        state.steps = jumps;
        scaleText = juce::String (state.rootNote) + jumpsText (state.steps);
    }
    sendActionMessage ("scaleNoteJumpArrayChange");
}

void ScaleModel::setNoteJumpsFromText (const juce::String& text)
{
    juce::Array<int> jumps;
    // Well-formed text is read per character, and text that is not is read byte by byte. "a2b"
    // gives steps 0, 2, 0, and an empty text gives no steps, which setNoteJumps ignores.
    if (isWellFormed (text))
    {
        for (auto c : text)
            jumps.add (juce::CharacterFunctions::isDigit (c) ? (int)(c - '0') : 0);
    }
    else
    {
        // Here every byte of a multi-byte sequence becomes its own 0 step.
        for (auto p = text.toRawUTF8(); *p != 0; ++p)
            jumps.add (*p >= '0' && *p <= '9' ? *p - '0' : 0);
    }
    setNoteJumps (jumps);
}

juce::String ScaleModel::getNoteJumpsText() const
{
    return jumpsText (snapshot().steps);
}

juce::Array<int> ScaleModel::getNoteJumps() const
{
    return snapshot().steps;
}

void ScaleModel::updateText()
{
    const juce::ScopedLock sl (lock);
    // Builds the same text the setters build. reset calls it so the text is rebuilt even when
    // neither setter changed anything.
    scaleText = juce::String (state.rootNote) + jumpsText (state.steps);
}

juce::String ScaleModel::getText() const
{
    const juce::ScopedLock sl (lock);
    return scaleText;
}

int ScaleModel::getRootNote() const
{
    const juce::ScopedLock sl (lock);
    return state.rootNote;
}

int ScaleModel::getScaleNumber() const
{
    const juce::ScopedLock sl (lock);
    return state.scaleNumber;
}

juce::StringArray ScaleModel::getScaleNames()
{
    return tables().scaleNames;
}

juce::String ScaleModel::getScaleName() const
{
    // StringArray's operator[] gives the empty text for an index outside the array.
    return tables().scaleNames[getScaleNumber()];
}

juce::String ScaleModel::getDisplayName() const
{
    const auto s = snapshot();
    // A root outside 0 … 11 gives an empty note name, so the result then starts with the blank.
    const auto root = juce::isPositiveAndBelow (s.rootNote, 12) ? noteNames()[s.rootNote] : juce::String();
    return root + " " + tables().scaleNames[s.scaleNumber];
}

void ScaleModel::setFromDisplayName (const juce::String& text)
{
    if (! isWellFormed (text))
        return;
    const auto rootName = textBeforeFirstBlank (text);
    if (rootName.isEmpty())
        return;
    // The note name is matched ignoring case, so "f#" finds "F#". The scale name is matched with
    // case. Both are found before anything is set, so a text that fails leaves the model
    // unchanged.
    const int root = noteNames().indexOf (rootName, true);
    if (root < 0)
        return;
    const int scale = tables().scaleNames.indexOf (textAfterFirstBlank (text).trim(), false);
    if (scale < 0)
        return;
    // Root first, then scale, each sending its own messages.
    setRootNote (root);
    setScaleNumber (scale);
}

void ScaleModel::setScaleByName (const juce::String& name)
{
    const int index = tables().scaleNames.indexOf (name, false);
    if (index >= 0)
        setScaleNumber (index);
}

void ScaleModel::setRootNoteByName (const juce::String& name)
{
    const int index = noteNames().indexOf (name, true);
    if (index >= 0)
        setRootNote (index);
}

void ScaleModel::reset()
{
    setRootNote (0);
    setScaleNumber (chromaticScale);
    // updateText runs even when both setters returned early.
    updateText();
}

void ScaleModel::copyFrom (const ScaleModel& other)
{
    // The other model's snapshot is taken under its own lock, which is released before this
    // model's setters take theirs.
    if (&other == this)
        return;
    const auto s = other.snapshot();
    setRootNote (s.rootNote);
    setScaleNumber (s.scaleNumber);
}

//==============================================================================
juce::Array<int> ScaleModel::getScalePitches() const
{
    // A running sum: root 2 with Major gives 2, 4, 6, 7, 9, 11, 13.
    const auto s = snapshot();
    juce::Array<int> pitches;
    int p = s.rootNote;
    for (auto step : s.steps)
    {
        p += step;
        pitches.add (p);
    }
    return pitches;
}

int ScaleModel::degreeToPitch (int degree) const
{
    const auto pitches = getScalePitches();
    const int n = pitches.size();
    if (n == 0)
        return 0;
    // Integer division truncates toward zero. In a 7-note scale, degree 9 gives octave 1 and index
    // 2, and degree -1 gives octave 0 and index -1, which takes the root.
    const int octave = degree / n;
    const int index = degree % n;
    return (index < 0 ? 0 : pitches[index]) + 12 * octave;
}

int ScaleModel::pitchToDegree (int pitch) const
{
    const auto pitches = getScalePitches();
    // The first matching degree wins. A pitch with a negative remainder matches no class of a
    // non-negative pitch.
    for (int i = 0; i < pitches.size(); ++i)
        if (pitch % 12 == pitches[i] % 12)
            return i;
    return -1;
}

// Same running sum as getScalePitches, each value reduced by % 12. Root 9 with Minor gives 9, 11,
// 0, 2, 4, 5, 7.
juce::Array<int> ScaleModel::pitchClassesOf (const State& s)
{
    juce::Array<int> classes;
    int p = s.rootNote;
    for (auto step : s.steps)
    {
        p += step;
        classes.add (p % 12);
    }
    return classes;
}

juce::Array<juce::Array<int>> ScaleModel::chordTypesFittingDegree (int degree, const juce::StringArray& typeNames,
                                                                   bool withInversions) const
{
    const auto classes = pitchClassesOf (snapshot());
    juce::Array<juce::Array<int>> result;
    if (classes.isEmpty())
        return result;
    const int remainder = degree % classes.size();
    // The chord's root is the degree's pitch class; degree 8 in a 7-note scale takes class index
    // 1. A negative remainder falls back to the first class.
    const int root = remainder < 0 ? 0 : classes[remainder];

    for (const auto& type : getChordTypes())
    {
        // A listed name qualifies exactly. With inversions, "m7_inv2" also qualifies when "m7" is
        // listed. "_noBass" names qualify only when listed themselves.
        bool qualifies = typeNames.contains (type.name);
        if (! qualifies && withInversions && type.name.contains ("_inv"))
            qualifies = typeNames.contains (type.name.upToFirstOccurrenceOf ("_inv", false, false));
        if (qualifies && allInScale (type.intervals, root, classes))
            result.add (type.intervals);
    }
    return result;
}

juce::StringArray ScaleModel::getNoteNamesText() const
{
    const auto classes = pitchClassesOf (snapshot());
    juce::StringArray result;
    // Results are grouped by base type in base order, with roots 0 … 11 inside each group. With
    // Chromatic every chord fits, giving 40 × 12 = 480 entries.
    for (const auto& type : getBaseChordTypes())
        for (int root = 0; root < 12; ++root)
            if (allInScale (type.intervals, root, classes))
                result.add (noteNames()[root] + " " + type.name);
    return result;
}

const std::vector<ScaleDefinition>& ScaleModel::getScales()
{
    return tables().scales;
}

const std::vector<ChordType>& ScaleModel::getBaseChordTypes()
{
    return tables().baseChordTypes;
}

const std::vector<ChordType>& ScaleModel::getChordTypes()
{
    return tables().chordTypes;
}

const juce::Array<int>* ScaleModel::findChordType (const juce::String& name)
{
    const auto& t = tables();
    const auto it = t.chordTypeIndex.find (name);
    // The pointer refers into the static tables, which live until the program ends.
    return it == t.chordTypeIndex.end() ? nullptr : &t.chordTypes[(size_t)it->second].intervals;
}
