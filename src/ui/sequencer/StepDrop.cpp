/*
 * Applies a drop between two steps, either the whole step or only its extra data; the target is
 * written before the source is cleared, so a move hands the data over instead of losing it.
 */
#include "ui/sequencer/StepDrop.h"

#include "patterns/StepData.h"

StepData* dropWholeStep (StepData* source, StepData* target, bool copy)
{
    if (source == nullptr || target == nullptr || source == target)
        return nullptr;
    target->copyFrom (*source);
    target->sendGuarded ("completeChange");
    if (! copy)
    {
        source->setEmpty();
        source->clearExtradata();
    }
    return target;
}

StepData* dropExtraData (StepData* source, StepData* target, bool copy)
{
    if (source == nullptr || target == nullptr || source == target)
        return nullptr;
    const auto text = source->extradataToText();
    target->clearExtradata();
    target->setExtradataFromText (text);
    if (! copy)
        source->clearExtradata();
    return target;
}
