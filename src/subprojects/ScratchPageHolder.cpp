/*
 * Keeps a page model at a fixed scratch index on the plugin model for the whole life of the
 * holder. It also turns even-rhythm step texts into pattern contents. evenRhythmText spreads the
 * hits with an accumulator, and writeEvenRhythm writes that text into a pattern and fixes its
 * length, activity, tick size, mode and note lengths.
 */
#include "subprojects/ScratchPageHolder.h"

#include "patterns/PageModel.h"
#include "patterns/PatternActions.h"
#include "patterns/PatternModel.h"

ScratchPageHolder::ScratchPageHolder (PageHost& model)
    : pluginModel (model),
      page (std::make_unique<PageModel> (model, scratchPageIndex))
{
}

ScratchPageHolder::~ScratchPageHolder()
{
    page.reset();
}

// Trace for (4, 2): at i=1 the accumulator reaches 4, giving the first hit; i=2 gives "-"; i=3
// gives a hit. The one rest before the first hit is then moved to the end, giving "0|-|0|-".
juce::String ScratchPageHolder::evenRhythmText (int steps, int hits)
{
    steps = juce::jlimit (1, PatternModel::maxSteps, steps);
    hits = juce::jmax (1, hits);

    juce::StringArray tokens;
    int first = -1;
    int accumulator = 0;
    for (int i = 0; i < steps; ++i)
    {
        // Capping the step at steps means hits ≥ steps puts a hit on every step. After each
        // subtraction the accumulator is back below steps.
        accumulator += juce::jmin (hits, steps);
        if (accumulator >= steps)
        {
            tokens.add ("0");
            if (first == -1)
                first = i;
            accumulator -= steps;
        }
        else if (first != -1)
        {
            tokens.add ("-");
        }
    }
    // The rests before the first hit move to the end: the rhythm starts on a hit.
    for (int i = 0; i < first; ++i)
        tokens.add ("-");
    return tokens.joinIntoString ("|");
}

void ScratchPageHolder::writeEvenRhythm (PatternModel& pattern, int steps, int hits)
{
    steps = juce::jlimit (1, PatternModel::maxSteps, steps);
    pattern.setLength (steps);
    pattern.setFromText (evenRhythmText (steps, hits));

    // Only switches an inactive pattern on; an active pattern keeps its current setting.
    if (pattern.isActive() == 0)
        pattern.setActive (1, true);
    pattern.setNoteLength (24);
    pattern.setMode (1);

    PatternActions actions (&pluginModel, &pattern, -1);
    // Applies the one-step note length described in the header.
    actions.limitNoteLength (1);
}
