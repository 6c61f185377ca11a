/*
 * Builds the developer menu's texts for a patch: it pastes the patch's first page-section result
 * onto the scratch page, reads the active pattern back as 32nd and 16th texts, and turns per-step
 * note heights and velocities into comma-separated curves. Each text starts from a freshly pasted
 * pattern, because the stretch, shrink and length actions change the pattern in place. The curve
 * helpers work on StepValues, where an empty optional marks a step without a note. interpolate
 * fills those gaps along straight lines, heldCurveText repeats the last value, and numberText
 * writes tiny values as a plain "0".
 */
#include "ui/PatchDeveloperTools.h"

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "generation/PatchModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternActions.h"
#include "patterns/PatternModel.h"
#include "patterns/StepData.h"
#include "storage/LoadSave.h"
#include "subprojects/ScratchPageHolder.h"

namespace PatchDeveloperTools
{
namespace
{
juce::String numberText (double value)
{
    // Values below 0.005, negatives included, are written as "0"; every other value uses the
    // String's own double formatting.
    return value < 0.005 ? juce::String ("0") : juce::String (value);
}

juce::String join (const std::vector<double>& values, size_t count)
{
    juce::StringArray texts;
    // Stops at count or at the vector's end, whichever comes first, so a count larger than the
    // vector is cut to its size.
    for (size_t i = 0; i < count && i < values.size(); ++i)
        texts.add (numberText (values[i]));
    return texts.joinIntoString (", ");
}

/** Fills the steps without a value between two valued steps on the straight line between them,
    those after the last with the last value and those before the first with before. */
std::vector<double> interpolate (const StepValues& values, double before)
{
    // Every slot starts as before, and slots ahead of the first valued step keep it.
    std::vector<double> result (values.size(), before);
    std::optional<size_t> previous;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (! values[i].has_value())
            continue;
        result[i] = *values[i];
        if (previous.has_value())
        {
            const auto from = *values[*previous];
            // i is always greater than previous, so the divisor is at least 1. Example: 2 at step
            // 1 and 5 at step 4 give slope 1, so steps 2 and 3 become 3 and 4.
            const auto slope = (*values[i] - from) / (double)(i - *previous);
            for (size_t j = *previous + 1; j < i; ++j)
                result[j] = from + slope * (double)(j - *previous);
        }
        previous = i;
    }
    // Steps past the last valued one take its value; with no valued step at all, every slot stays
    // before.
    if (previous.has_value())
        for (size_t j = *previous + 1; j < values.size(); ++j)
            result[j] = *values[*previous];
    return result;
}

size_t allButLast (const StepValues& values)
{
    // Count for join that drops the final step; an empty list gives 0 instead of size() - 1, which
    // would wrap around.
    return values.empty() ? 0 : values.size() - 1;
}
} // namespace

juce::String heldCurveText (const StepValues& values)
{
    std::vector<double> held;
    // Steps before the first value read 0. Example: {none, 3, none, 1} gives "0, 3, 3, 1".
    double last = 0.0;
    for (const auto& value : values)
    {
        if (value.has_value())
            last = *value;
        held.push_back (last);
    }
    return join (held, held.size());
}

juce::String interpolatedCurveText (const StepValues& values)
{
    // Example: {none, 2, none, 4} interpolates to 0, 2, 3, 4 and is written as "0, 2, 3".
    return join (interpolate (values, 0.0), allButLast (values));
}

juce::String velocityCurveText (const StepValues& velocities)
{
    double highest = 0.0, sum = 0.0;
    int count = 0;
    for (const auto& velocity : velocities)
    {
        if (! velocity.has_value())
            continue;
        highest = juce::jmax (highest, *velocity);
        sum += *velocity;
        ++count;
    }
    if (count == 0)
        return {};

    // Silent notes only: every value is 0 rather than a division by nothing.
    const auto relative = [highest] (double velocity) { return highest > 0.0 ? velocity / highest : 0.0; };
    StepValues relativeValues;
    for (const auto& velocity : velocities)
        relativeValues.push_back (velocity.has_value() ? std::optional<double> (relative (*velocity)) : std::nullopt);
    // Steps before the first note take the average relative velocity. Example: velocities 50 and
    // 100 give relative values 0.5 and 1, and the leading steps get 75 / 100 = 0.75.
    return join (interpolate (relativeValues, relative (sum / count)), allButLast (velocities));
}

namespace
{
/** The pattern the menu works on: the result pasted afresh onto the scratch page, so that each
    text starts from the same pattern. */
PatternModel* freshPattern (PluginModel& pluginModel, const juce::String& resultText)
{
    auto& page = pluginModel.getScratchPageHolder().getPage();
    pluginModel.getLoadSave().pasteContainerText (page, resultText, false);
    // May be null when the pasted text yields no active pattern; makeTexts checks this on its
    // first paste.
    return page.getActivePattern (1);
}

StepValues stepValues (const PatternModel& pattern, bool velocities)
{
    StepValues values;
    for (int i = 0; i < pattern.getLength(); ++i)
    {
        const auto* step = pattern.getStep (i);
        // Missing steps and steps that are not notes get an empty value, which the curve functions
        // treat as gaps.
        if (step == nullptr || ! step->isNote())
            values.push_back (std::nullopt);
        else if (velocities)
            values.push_back (step->getVelocity());
        else
            values.push_back ((step->getNoteValue() + 5.0 * step->getOctaveShift()) / 5.0);
    }
    return values;
}
} // namespace

std::optional<Texts> makeTexts (PluginModel& pluginModel, PatchModel& patch)
{
    // Comes before every early return, so generation is stopped even when no texts result.
    pluginModel.getGeneratorModel().stopGeneration();
    if (patch.getPageScripts().isEmpty())
        return std::nullopt;
    const auto resultText = patch.getPageScripts().getFirst()->resultText;
    // This paste only checks that an active pattern exists; each block below pastes again so that
    // it does not see the changes of the block before.
    if (resultText.isEmpty() || freshPattern (pluginModel, resultText) == nullptr)
        return std::nullopt;

    Texts texts;
    {
        auto* pattern = freshPattern (pluginModel, resultText);
        // Only a pattern with note length 24 is stretched by two; any other length is written as
        // it is.
        if (pattern->getNoteLength() == 24)
            PatternActions (&pluginModel, pattern, 42).stretchPatternByFactor (2);
        texts.pattern32nd = pattern->toTextWhole();
    }
    {
        auto* pattern = freshPattern (pluginModel, resultText);
        // Only a pattern with note length 12 is shrunk by two.
        if (pattern->getNoteLength() == 12)
            PatternActions (&pluginModel, pattern, 42).shrinkPatternByFactor (2);
        texts.pattern16th = pattern->toTextWhole();
    }
    {
        auto* pattern = freshPattern (pluginModel, resultText);
        PatternActions actions (&pluginModel, pattern, 42);
        if (pattern->getNoteLength() == 24)
            actions.stretchPatternByFactor (2);
        // 127 / length + 1 is the smallest whole factor that takes the length past 127. Example:
        // length 24 gives 5 + 1 = 6, and 6 × 24 = 144.
        if (const int length = pattern->getLength(); pattern->isActive() != 0 && length > 0 && length < 128)
            actions.multiplyLength (127 / length + 1);
        const auto heights = stepValues (*pattern, false);
        texts.heightCurveHeld = heldCurveText (heights);
        texts.heightCurveInterpolated = interpolatedCurveText (heights);
    }
    {
        auto* pattern = freshPattern (pluginModel, resultText);
        // Read from the pasted pattern before any stretch or lengthening.
        texts.noteAverage = pattern->getAverageNoteValue();
        PatternActions actions (&pluginModel, pattern, 42);
        if (pattern->getNoteLength() == 24)
            actions.stretchPatternByFactor (2);
        actions.multiplyLengthUntilLength (128);
        texts.velocityCurve = velocityCurveText (stepValues (*pattern, true));
    }
    return texts;
}
} // namespace PatchDeveloperTools
