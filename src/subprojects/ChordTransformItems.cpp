/*
 * Builds menu item lists of pattern transforms and carries out a chosen item. list returns nothing
 * and a separator first. For "fx" it adds a pick-one row and the row items twice, the second time
 * behind nonChordsPrefix; any other kind gets the row items, with MultiPlay entries only for
 * "chords". apply reads the item text itself (prefix, size word, numbers) and calls the matching
 * PatternActions operation, so the texts in rowItems and the tests in apply must stay in step.
 * MultiPlay items match no branch of apply.
 */
#include "subprojects/ChordTransformItems.h"

#include "patterns/PatternActions.h"
#include "patterns/PatternModel.h"

juce::StringArray ChordTransformItems::rowItems (bool withMultiPlay)
{
    juce::StringArray items{ "Add notes (S)", "Add notes (M)", "Add notes (L)", "Add notes (XL)", "Add notes (XXL)" };
    if (withMultiPlay)
        items.addArray (
            { "Make it MultiPlay (play once)", "Make it MultiPlay (no repeat)", "Make it MultiPlay (repeat forever)" });
    items.addArray ({ "Pattern length * 2",
                      "Pattern length * 3",
                      "Pattern length * 4",
                      "Randomize note length: 1 to 2 steps",
                      "Randomize note length: 1 to 4 steps",
                      "Randomize note length: 2 to 4 steps",
                      "Randomize note length: 2 to 6 steps",
                      "Randomize note length: 4 to 6 steps",
                      "Randomize note length: 4 to 8 steps",
                      "Randomize note length: 4 to 10 steps",
                      "Randomize notes (S)",
                      "Randomize notes (M)",
                      "Randomize notes (L)",
                      "Randomize notes (XL)",
                      "Randomize notes (XXL)",
                      "Randomize velocity (S)",
                      "Randomize velocity (M)",
                      "Randomize velocity (L)",
                      "Randomize velocity (XL)",
                      "Remove note stops",
                      "Remove step effects",
                      "Remove velocity changes",
                      "Remove notes (S)",
                      "Remove notes (M)",
                      "Remove notes (L)",
                      "Remove notes (XL)",
                      "Remove notes (XXL)" });
    return items;
}

juce::StringArray ChordTransformItems::list (const juce::String& kind)
{
    juce::StringArray items{ nothing, separator };
    if (kind == "fx")
    {
        items.add (pickOneMelodyRow);
        items.add (separator);
        const auto rows = rowItems (false);
        items.addArray (rows);
        items.add (separator);
        // Each row item is listed a second time with nonChordsPrefix in front.
        for (const auto& item : rows)
            items.add (nonChordsPrefix + item);
        return items;
    }
    items.addArray (rowItems (kind == "chords"));
    return items;
}

namespace
{
/** The size word in brackets: 0 for "(S)" … 4 for "(XXL)"; -1 without one. */
int sizeIndex (const juce::String& item)
{
    // The leading space in the test keeps " (XL)" from matching an item ending in "(XXL)", so
    // order does not matter.
    static const juce::StringArray sizes{ "(S)", "(M)", "(L)", "(XL)", "(XXL)" };
    for (int i = 0; i < sizes.size(); ++i)
        if (item.endsWith (" " + sizes[i]))
            return i;
    return -1;
}
} // namespace

void ChordTransformItems::apply (const juce::String& item, PatternActions& actions)
{
    auto* pattern = actions.getPattern();
    if (pattern == nullptr)
        return;
    const int size = sizeIndex (item);

    if (item.startsWith ("Add notes ") && size >= 0)
    {
        // When no notes lie on odd steps, only even empty steps are counted.
        const bool evenOnly = pattern->hasNoNotesOnOddSteps (0.0);
        const int empty = pattern->countEmptyStepsFrom (0.0, evenOnly);
        if (empty <= 0)
            return;
        static const double shares[] = { 0.0, 0.35, 0.5, 0.8, 1.0 };
        // S always adds one note. Otherwise the count is a share of the empty steps: 20 empty
        // steps with L give 10, and 2 empty steps with M give 0.7, truncated to 0 and raised to 1.
        const int count = size == 0 ? 1 : juce::jmax (1, (int)(empty * shares[size]));
        // Only S, M and L pass on evenOnly, so XL and XXL may also fill odd steps.
        actions.addRandomNotes (0.0, count, pattern->getMinNoteValue(), pattern->getMaxNoteValue(), evenOnly && size <= 2,
                                pattern->getMinNoteVelocity(), pattern->getMaxNoteVelocity());
    }
    else if (item.startsWith ("Pattern length * "))
    {
        // The factor is the number after the last "* "; values outside 2 to 4 are ignored.
        const int factor = item.fromLastOccurrenceOf ("* ", false, false).getIntValue();
        if (factor >= 2 && factor <= 4)
            actions.multiplyLength (factor);
    }
    else if (item.startsWith ("Randomize note length: ") && item.endsWith (" steps"))
    {
        // "Randomize note length: 2 to 6 steps" gives the range "2 to 6", so minimum 2 and maximum
        // 6.
        const auto range = item.fromFirstOccurrenceOf (": ", false, false).upToFirstOccurrenceOf (" steps", false, false);
        const int minimum = range.upToFirstOccurrenceOf (" to ", false, false).getIntValue();
        const int maximum = range.fromFirstOccurrenceOf (" to ", false, false).getIntValue();
        if (minimum >= 1 && maximum >= minimum)
            actions.randomizeNoteLengthInSteps (minimum, maximum);
    }
    else if (item.startsWith ("Randomize notes ") && size >= 0)
    {
        static const double shares[] = { 0.0, 0.3, 0.6, 1.0, 1.0 };
        // XL and XXL share 1.0; only XXL passes 2 as the third argument, and only S and M pass
        // true as the fourth.
        actions.changeSomeNotesRandomly (0.0, shares[size], size == 4 ? 2 : 1, size <= 1, "none");
    }
    else if (item.startsWith ("Randomize velocity ") && size >= 0 && size <= 3)
    {
        static const double amounts[] = { 0.15, 0.35, 0.65, 0.9 };
        actions.randomizeVelocities (amounts[size], 1.0, amounts[size], 1.0);
    }
    else if (item == "Remove note stops")
    {
        actions.removeStops();
    }
    else if (item == "Remove step effects")
    {
        actions.clearAllExtradata();
    }
    else if (item == "Remove velocity changes")
    {
        actions.resetVelocities();
    }
    else if (item.startsWith ("Remove notes ") && size >= 0)
    {
        static const double shares[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
        // Runs only when the pattern has at least one note, and passes along whether it has a stop
        // step.
        if (pattern->countNotesFrom (0.0) >= 1)
            actions.thinOutNotes (0.0, shares[size], pattern->hasStopStep());
    }
}
