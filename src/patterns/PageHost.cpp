/*
 * Default copy: the whole job is handed to the target pattern's copyFrom.
 */
#include "patterns/PageHost.h"

#include "patterns/PatternModel.h"

void PageHost::copyPattern (const PatternModel& source, PatternModel& target)
{
    target.copyFrom (source);
}
