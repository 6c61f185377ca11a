#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

class PatchModel;
class PluginModel;

/**
    What the developer menu of a patch tile offers (developer mode only): the first pattern of
    the page that the patch's first page section produced last, as 32nd and 16th pattern texts,
    as curves of its note heights and velocities, and its average note value. The curves are
    texts of numbers joined by ", " for pasting into a patch library.
*/
namespace PatchDeveloperTools
{
/** One value per step of a pattern: a value for note steps, none for every other step. */
using StepValues = std::vector<std::optional<double>>;

/** Each step's value; a step without one repeats the value before it (0 before the first). */
juce::String heldCurveText (const StepValues& values);
/** Values running straight from one note step to the next; 0 before the first note step, the
    last note's value after it. The last step is left out. */
juce::String interpolatedCurveText (const StepValues& values);
/** Velocities relative to the highest one, running straight from note to note; before the first
    note the average relative velocity, after the last the last one. The last step is left out.
    Empty when there is no note step. */
juce::String velocityCurveText (const StepValues& velocities);

struct Texts
{
    juce::String pattern32nd;
    juce::String pattern16th;
    juce::String heightCurveHeld;
    juce::String heightCurveInterpolated;
    double noteAverage = 0.0;
    juce::String velocityCurve;
};

/** The texts for the patch, read on the scratch page (the plug-in's pages are left alone);
    nothing when the patch has no page section, no result yet, or no active pattern in it. A
    running generation pass is stopped first (its thread writes the results) and runs again
    afterwards. Message thread. */
std::optional<Texts> makeTexts (PluginModel& pluginModel, PatchModel& patch);
} // namespace PatchDeveloperTools
