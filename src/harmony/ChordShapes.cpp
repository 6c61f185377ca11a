/*
 * Builds, on first use, a map from each known pitch-class set to a closed voicing by placing every
 * interval list of the shape list on each of the twelve pitch classes. Two lookups use that map:
 * how to voice a chord in closed root position, and which pitch class a bass line should build on.
 * Both reduce their notes to sorted distinct pitch classes keyed by chordShapeKey, so the octave
 * and order of the input notes do not matter. The allocation-free bassLineRootPitchClass overload
 * reads a 4096-entry array derived from the same map and indexed by a 12-bit pitch-class mask.
 */
#include "harmony/ChordShapes.h"

#include <array>
#include <map>

namespace
{
// Folds each note into 0 … 11 even when it is negative (-1 gives 11), drops repeats and sorts, so
// {60, 64, 67, 72} and {52, 43, 48} both give {0, 4, 7}.
juce::Array<int> distinctPitchClasses (const juce::Array<int>& notes)
{
    juce::Array<int> classes;
    for (auto n : notes)
        classes.addIfNotAlreadyThere (((n % 12) + 12) % 12);
    classes.sort();
    return classes;
}

const std::map<juce::String, juce::Array<int>>& shapeTable()
{
    static const auto table = []
    {
        // Later shapes replace earlier ones with the same pitch-class set.
        static const std::initializer_list<std::initializer_list<int>> shapes = {
            { 0, 3, 8, 10, 13 },
            { 0, 4, 8, 10, 13 },
            { 0, 10, 14 },
            { 0, 3, 8, 10 },
            { 0, 10, 13 },
            { 0, 4, 8, 10 },
            { 0, 4, 7, 10, 15 },
            { 0, 3, 6, 10 },
            { 0, 5, 7 },
            { 0, 3, 7, 10, 13 },
            { 0, 4, 6, 10 },
            { 0, 2, 7 },
            { 0, 3, 7, 10, 14, 17, 21 },
            { 0, 4, 7, 10, 13 },
            { 0, 5, 7, 10 },
            { 0, 3, 8 },
            { 0, 4, 7, 10, 14, 17, 21 },
            { 0, 3, 7, 9, 14 },
            { 0, 2, 7, 10 },
            { 0, 4, 8 },
            { 0, 3, 7, 10, 14, 18 },
            { 0, 4, 7, 9, 14 },
            { 0, 3, 7, 9 },
            { 0, 3, 6 },
            { 0, 4, 7, 10, 14, 18 },
            { 0, 5, 7, 10, 14 },
            { 0, 4, 7, 9 },
            { 0, 3, 7 },
            { 0, 3, 7, 11, 14 },
            { 0, 3, 7, 11 },
            { 0, 4, 7, 11, 14, 17 },
            { 0, 4, 7, 11, 14 },
            { 0, 4, 7, 11 },
            { 0, 4, 7 },
            { 0, 3, 7, 10, 14, 17 },
            { 0, 3, 7, 10, 14 },
            { 0, 3, 7, 10 },
            { 0, 7, 12 },
            { 0, 4, 7, 10, 14, 17 },
            { 0, 4, 7, 10, 14 },
            { 0, 4, 7, 10 },
        };

        std::map<juce::String, juce::Array<int>> result;
        for (const auto& shape : shapes)
        {
            // Each transposition t keeps notes above 11, up to t plus the largest interval. Every
            // shape starts at 0, so after sorting the first note is t, the root that
            // closedRootPosition and the root table read.
            for (int t = 0; t < 12; ++t)
            {
                juce::Array<int> notes;
                for (auto interval : shape)
                    notes.addIfNotAlreadyThere (interval + t);
                notes.sort();
                result[chordShapeKey (distinctPitchClasses (notes))] = notes;
            }
        }
        return result;
    }();
    return table;
}
} // namespace

juce::String chordShapeKey (const juce::Array<int>& pitchClasses)
{
    juce::String key;
    for (auto p : pitchClasses)
        key << p << ",";
    return key;
}

juce::Array<int> closedRootPosition (const juce::Array<int>& notes, int baseNote, int target)
{
    if (notes.size() < 3)
        return {};

    const auto& table = shapeTable();
    const auto found = table.find (chordShapeKey (distinctPitchClasses (notes)));
    if (found == table.end())
        return {};

    auto voicing = found->second;
    // Example: a voicing starting at 2 with baseNote 36 and target 40 gives low 38, which is below
    // 40, so 50, and every note moves by 48. The octave is raised at most once, so a baseNote far
    // below target can still leave the chord below it.
    const int lowest = voicing.getFirst();
    int low = (lowest % 12) + baseNote;
    if (low < target)
        low += 12;

    for (auto& n : voicing)
        n += low - lowest;
    return voicing;
}

int bassLineRootPitchClass (const juce::Array<int>& notes)
{
    if (notes.size() < 3)
        return -1;
    int bass = notes.getFirst();
    // Bit n of classes marks pitch class n, the same mask the overload below takes.
    unsigned classes = 0;
    for (auto n : notes)
    {
        bass = juce::jmin (bass, n);
        classes |= 1u << (((n % 12) + 12) % 12);
    }
    return bassLineRootPitchClass (notes.size(), ((bass % 12) + 12) % 12, classes);
}

int bassLineRootPitchClass (int noteCount, int bassClass, unsigned pitchClassSet)
{
    // The root pitch class of each shape of the table by its set of pitch classes, -1 for none.
    static const auto roots = []
    {
        std::array<signed char, 4096> result;
        result.fill (-1);
        for (const auto& [key, voicing] : shapeTable())
        {
            juce::ignoreUnused (key);
            unsigned set = 0;
            for (auto n : voicing)
                set |= 1u << (((n % 12) + 12) % 12);
            result[set] = (signed char)(((voicing.getFirst() % 12) + 12) % 12);
        }
        return result;
    }();
    // Masking to twelve bits keeps the index inside the 4096-entry table even when the caller sets
    // higher bits.
    pitchClassSet &= 0xfffu;
    if (noteCount < 3 || bassClass < 0 || bassClass > 11)
        return -1;
    // Example: bass class 2 with bit 9 set returns 2 at once. Bass class 11 without bit 6 falls
    // through to the table, which gives -1 for a set that no shape produced.
    if ((pitchClassSet & (1u << ((bassClass + 7) % 12))) != 0)
        return bassClass;
    return roots[pitchClassSet];
}
