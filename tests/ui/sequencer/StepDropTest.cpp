#include "ui/sequencer/StepDrop.h"
#include "patterns/StepData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct DropCase
{
    const char* name;
    bool wholeStep;
    const char* source;
    const char* target;
    bool copy;
    const char* sourceAfter;
    const char* targetAfter;
    bool changed;
};
} // namespace

TEST (StepDrop, MovesOrCopiesAsTheButtonSays)
{
    const DropCase cases[] = {
        // Whole steps: the target takes everything; a move leaves the source empty without extra data.
        { "move note", true, "3B(2)V(50)S(4){v(50,2)}", "-", false, "-", "3B(2)V(50)S(4){v(50,2)}", true },
        { "copy note", true, "3B(2)V(50){v(50,2)}", "#", true, "3B(2)V(50){v(50,2)}", "3B(2)V(50){v(50,2)}", true },
        { "move stop over a note", true, "#", "5{-(20)}", false, "-", "#", true },
        { "move empty step", true, "-", "7", false, "-", "-", true },
        // Extra data only: the target keeps its type and note, its own extra data is replaced.
        { "move extra data", false, "1{-(50)v(100,3)}", "2{r(10)}", false, "1", "2{-(50)v(100,3)}", true },
        { "copy extra data", false, "1{a(30,2)}", "#", true, "1{a(30,2)}", "#{a(30,2)}", true },
        { "move no extra data", false, "1", "2{r(10)}", false, "1", "2", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StepData source (c.source, 0, nullptr, true);
        StepData target (c.target, 1, nullptr, true);
        auto* shown = c.wholeStep ? dropWholeStep (&source, &target, c.copy) : dropExtraData (&source, &target, c.copy);
        EXPECT_EQ (source.toText(), juce::String (c.sourceAfter));
        EXPECT_EQ (target.toText(), juce::String (c.targetAfter));
        EXPECT_EQ (shown, c.changed ? &target : nullptr);
    }
}

TEST (StepDrop, WithoutBothStepsNothingChanges)
{
    for (const bool wholeStep : { true, false })
    {
        StepData source ("4{v(50,2)}", 0, nullptr, true);
        auto drop = wholeStep ? &dropWholeStep : &dropExtraData;
        // Onto a column without a step: the source keeps its step and its extra data.
        EXPECT_EQ (drop (&source, nullptr, false), nullptr);
        EXPECT_EQ (drop (nullptr, &source, false), nullptr);
        EXPECT_EQ (drop (&source, &source, false), nullptr);
        EXPECT_EQ (source.toText(), "4{v(50,2)}");
    }
}
