/*
 * Finds the keys and modes whose pitch classes hold a progression's notes. findFittingScales
 * gathers three pitch-class sets from the chords and tests every root and scale of the ScaleModel
 * against them, stopping at the first set that yields a key. It then lists the keys, with those
 * whose tonic chord opens or closes the progression first, followed by a separator and the modes.
 */
#include "base/PitchClass.h"
#include "harmony/ChordShapes.h"
#include "harmony/ChordVoicing.h"
#include "harmony/ScaleModel.h"

namespace
{
const char* const separatorLine = "------------";

juce::Array<int> sortedSet (juce::Array<int> values)
{
    juce::Array<int> result;
    for (auto v : values)
        result.addIfNotAlreadyThere (v);
    result.sort();
    return result;
}

/** Pitch classes of the lowest and highest note of the chord's closed root position. */
void addOutline (juce::Array<int>& set, const juce::Array<int>& chord)
{
    juce::Array<int> classes;
    for (auto n : chord)
        classes.addIfNotAlreadyThere (pitchClass (n));
    classes.sort();

    // The outline classes come from the chord's closed root position, not from its lowest and
    // highest sounding notes. An empty result adds nothing.
    const auto closed = closedRootPosition (classes, 24, 24);
    if (closed.isEmpty())
        return;
    set.add (pitchClass (closed.getFirst()));
    set.add (pitchClass (closed.getLast()));
}

juce::Array<int> scalePitchClasses (int root, const juce::Array<int>& steps)
{
    juce::Array<int> classes;
    // The sum starts at root, and each step is added before its class is recorded, so the root's
    // class appears only when the running sum reaches it again.
    int sum = root;
    for (auto s : steps)
    {
        sum += s;
        classes.addIfNotAlreadyThere (pitchClass (sum));
    }
    return classes;
}

bool isMode (const juce::String& name)
{
    static const juce::StringArray modes{ "Ionian", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Aeolian", "Locrian" };
    return modes.contains (name);
}

bool isKey (const juce::String& name)
{
    return name == "Major" || name == "Minor" || name == "Harmonic Minor";
}

bool matchesTonic (const juce::Array<int>& chord, int root, bool major)
{
    juce::Array<int> classes;
    for (auto n : chord)
        classes.addIfNotAlreadyThere (pitchClass (n));
    classes.sort();

    const int third = major ? 4 : 3;
    const int seventh = major ? 11 : 10;
    const auto triad = sortedSet ({ pitchClass (root), pitchClass (root + third), pitchClass (root + 7) });
    const auto tetrad =
        sortedSet ({ pitchClass (root), pitchClass (root + third), pitchClass (root + 7), pitchClass (root + seventh) });
    // The chord must consist of exactly these classes: a triad with any other added note, or a
    // seventh chord without its fifth, does not match.
    return classes == triad || classes == tetrad;
}
} // namespace

juce::StringArray ScaleModel::findFittingScales (const juce::Array<int>& chordStartTicks,
                                                 const juce::Array<juce::Array<int>>& chords) const
{
    const int count = chordStartTicks.size();
    // Indices past the chord list give an empty chord, so count follows the tick list alone.
    const auto chordAt = [&chords] (int i) { return i < chords.size() ? chords.getReference (i) : juce::Array<int>{}; };

    // Candidate sets: all notes; the first chord with the outlines of the others; outlines only.
    juce::Array<int> all, firstAndOutlines, outlines;
    for (int i = 0; i < count; ++i)
    {
        const auto chord = chordAt (i);
        for (auto n : chord)
            all.add (pitchClass (n));

        if (i == 0)
            for (auto n : chord)
                firstAndOutlines.add (pitchClass (n));
        else
            addOutline (firstAndOutlines, chord);

        addOutline (outlines, chord);
    }

    juce::StringArray keys, modes;
    for (const auto& candidate : { all, firstAndOutlines, outlines })
    {
        const auto set = sortedSet (candidate);
        // A set with fewer than three distinct classes is skipped without searching.
        if (set.size() < 3)
            continue;

        for (int root = 0; root < 12; ++root)
        {
            for (const auto& scale : getScales())
            {
                const auto classes = scalePitchClasses (root, scale.steps);
                bool fits = true;
                for (auto p : set)
                    fits = fits && classes.contains (p);
                if (! fits)
                    continue;

                const auto text = noteNameOfPitchClass (root) + " " + scale.name;
                // Scales that are neither one of the three keys nor one of the seven modes are not
                // listed.
                if (isKey (scale.name))
                    keys.add (text);
                else if (isMode (scale.name))
                    modes.add (text);
            }
        }

        // The search stops at the first set that yields a key. Modes found by earlier sets stay in
        // the list.
        if (! keys.isEmpty())
            break;
    }

    // Character-code order, case-sensitive.
    keys.strings.sort();
    modes.strings.sort();

    // Keys whose tonic triad or seventh chord opens or closes the progression go to the front.
    juce::StringArray ordered;
    const auto& names = noteNames();
    for (const auto& entry : keys)
    {
        const auto rootName = textBeforeFirstBlank (entry);
        const auto scaleText = textAfterFirstBlank (entry);
        int root = -1;
        for (int i = 0; i < names.size() && root < 0; ++i)
            if (names[i].equalsIgnoreCase (rootName))
                root = i;

        bool front = false;
        // "Harmonic Minor" also contains "Minor", so it is tested against the minor triad and
        // minor seventh chord.
        if (root >= 0 && (scaleText.contains ("Major") || scaleText.contains ("Minor")))
        {
            const bool major = scaleText.contains ("Major");
            front = count > 0 && (matchesTonic (chordAt (0), root, major) || matchesTonic (chordAt (count - 1), root, major));
        }

        if (front)
            ordered.insert (0, entry);
        else
            ordered.add (entry);
    }

    // The separator appears only when some key was found. The modes follow it, or stand alone when
    // there are no keys.
    if (! ordered.isEmpty())
        ordered.add (separatorLine);
    ordered.addArray (modes);
    return ordered;
}
