/*
 * Times the harmony side of the patterns: a chord transformed by an InputTransformer set from
 * text, a note looked up in a scale note table, and a 64-step pattern parsed and written back.
 * Each call takes a new chord from chordNumber.
 */
#include "harmony/ScaleModel.h"
#include "patterns/InputTransformer.h"
#include "patterns/PatternModel.h"
#include "patterns/ScaleNoteTable.h"

#include <benchmark/benchmark.h>

namespace
{
/** A chord each call, cycling through twelve so the identical-input shortcut does not answer. */
juce::Array<int> chordNumber (int i)
{
    // Roots cycle from 48 to 59: i = 13 gives root 49 and the chord 49, 53, 56.
    const int root = 48 + i % 12;
    return juce::Array<int> ({ root, root + 4, root + 7 });
}

void BM_TransformNotesFromSharedCache (benchmark::State& state)
{
    ScaleModel scale;
    InputTransformer transformer;
    transformer.setFromText ("9,19,2,0,0,0,0_");
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (transformer.transformNotes (chordNumber (i++), &scale));
}
// Runs with one thread and with two, each with its own transformer and scale, so the two-thread
// run shows contention on whatever they share.
BENCHMARK (BM_TransformNotesFromSharedCache)->ThreadRange (1, 2);

void BM_TransformNotesWithMemory (benchmark::State& state)
{
    ScaleModel scale;
    InputTransformer transformer;
    transformer.setFromText ("20,15,0,0,0,0,0_");
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (transformer.transformNotes (chordNumber (i++), &scale));
}
BENCHMARK (BM_TransformNotesWithMemory);

void BM_ScaleNoteTableFromCache (benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
    {
        const auto notes = chordNumber (i++);
        // The key is the root followed by ",s", such as "48,s" for i = 0.
        const auto key = juce::String (notes[0]) + ",s";
        benchmark::DoNotOptimize (getScaleNoteTable (false, 60, key, notes).noteAt (1));
    }
}
BENCHMARK (BM_ScaleNoteTableFromCache)->ThreadRange (1, 2);

void BM_PatternTextRoundTrip (benchmark::State& state)
{
    juce::StringArray tokens;
    // Of each four steps, the first is the full token, the third "#" and the others "-".
    for (int i = 0; i < 64; ++i)
        tokens.add (i % 4 == 0 ? "3B(-1)V(80)S(2){a(100,2)s(50)}" : (i % 4 == 2 ? "#" : "-"));
    const auto text = "MODE_FULL_CHORD " + tokens.joinIntoString ("|");
    PatternModel pattern (text, nullptr);
    for (auto _ : state)
    {
        pattern.setFromText (text);
        benchmark::DoNotOptimize (pattern.toTextWhole());
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}
BENCHMARK (BM_PatternTextRoundTrip);
} // namespace
