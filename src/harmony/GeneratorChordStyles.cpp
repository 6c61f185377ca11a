/*
 * Holds the generator's chord styles as a fixed table keyed by style name and hands out a
 * reference to one entry. Each entry fills GeneratorChordStyle's fields in declaration order:
 * tonic types, degree types, degree inversions, second types, second inversions and fallback
 * types.
 */
#include "harmony/GeneratorChordStyles.h"

#include <map>

// The table is built once, on the first call. Both it and the empty style are function statics, so
// the returned reference stays valid for the program's life.
const GeneratorChordStyle& findGeneratorChordStyle (const juce::String& name)
{
    // clang-format off
    static const std::map<juce::String, GeneratorChordStyle> styles {
        {"standard3", {{"major", "m"}, {"major", "m", "dim"}, false, {}, false, {}}},
        {"standard4", {{"7", "m7", "maj7"}, {"6", "7", "m6", "m7", "maj7", "m7-5"}, false, {}, false, {}}},
        {"nicestandard3", {{"major", "m"}, {"major", "m"}, false, {"major", "m"}, true, {}}},
        {"nicestandard4", {{"7", "m7", "maj7"}, {"6", "7", "m6", "m7", "maj7"}, false,
                           {"6", "7", "m6", "m7", "maj7"}, true, {}}},
        {"jazzy", {{"maj9", "m9", "9"}, {"maj9", "m9", "9", "7", "m7"}, false,
                   {"maj9", "m9", "9", "m6", "6", "7", "m7"}, true, {"7", "m7", "maj7"}}},
        {"jazzymild", {{"7", "maj7", "m7"}, {"7", "maj7", "m7"}, false, {"m6", "6", "maj7", "m7"}, true,
                       {"7", "m7", "maj7"}}},
        {"jazzyheavy", {{"11", "m11", "maj11", "m9", "maj9", "9"}, {"11", "m11", "maj11", "m9", "maj9", "9"}, true,
                        {"7", "maj7", "m7", "11", "m11", "maj11", "m9", "maj9", "9"}, true, {"7", "m7", "maj7"}}},
        {"nines", {{"maj9", "m9", "9"}, {"maj9", "m9", "9"}, false, {"maj9", "m9", "9"}, true, {"7", "m7", "maj7"}}},
        {"heavenly", {{"hvn"}, {"hvn"}, false, {"maj9", "m9", "9"}, false, {"7", "m7", "maj7"}}},
        {"sus1", {{"major", "m", "7", "m7", "maj7"}, {"sus2", "sus4"}, false, {"sus2", "sus4"}, true,
                  {"major", "m", "7", "m7", "maj7"}}},
        {"trance1", {{"major", "m"}, {"major", "m"}, false, {"sus2", "sus4", "major", "m"}, true, {"major", "m"}}},
        {"trance2", {{"7_noBass", "m7_noBass", "maj7_noBass", "major", "m"},
                     {"m7+5_noBass", "7+5_noBass", "m7-5_noBass", "7-5_noBass", "6_noBass", "m6_noBass"}, false,
                     {"major", "m", "sus2", "sus4"}, false, {"major", "m"}}},
    };
    // clang-format on
    static const GeneratorChordStyle unknown;
    // The name must equal a key exactly, case and blanks included. Any other name gets the shared
    // style with empty lists and both flags false.
    const auto found = styles.find (name);
    return found == styles.end() ? unknown : found->second;
}
