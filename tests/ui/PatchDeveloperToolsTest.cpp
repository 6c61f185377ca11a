#include "ui/PatchDeveloperTools.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr auto none = std::nullopt;

/** The texts as the curves write them: the framework's default form of each number. */
juce::String numbers (std::initializer_list<double> values)
{
    juce::StringArray texts;
    for (auto value : values)
        texts.add (value < 0.005 ? juce::String ("0") : juce::String (value));
    return texts.joinIntoString (", ");
}
} // namespace

TEST (PatchDeveloperTools, CurvesOfStepValues)
{
    using namespace PatchDeveloperTools;
    const struct
    {
        const char* name;
        juce::String text, expected;
    } cases[] = {
        // Held: a step without a note repeats the value before it; tiny values are written as 0.
        { "held", heldCurveText ({ none, 1.0, none, 0.002, none }), numbers ({ 0.0, 1.0, 1.0, 0.0, 0.0 }) },
        // Interpolated: straight from note to note, 0 before the first; the last step is left out.
        { "interpolated", interpolatedCurveText ({ none, 1.0, none, none, 2.5, none }), numbers ({ 0.0, 1.0, 1.5, 2.0, 2.5 }) },
        // Velocities relative to the highest, the average (0.75) before the first note.
        { "velocity", velocityCurveText ({ none, 0.5, none, 1.0, none }), numbers ({ 0.75, 0.5, 0.75, 1.0 }) },
        { "no notes", velocityCurveText ({ none, none }), {} },
        { "silent notes", velocityCurveText ({ 0.0, none, 0.0 }), numbers ({ 0.0, 0.0 }) },
        { "no steps", interpolatedCurveText ({}), {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected) << c.name;
}
