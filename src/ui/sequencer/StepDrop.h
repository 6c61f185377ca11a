#pragma once

class StepData;

/**
    What dropping one step button on another does to the two steps. Both return the step the
    extra-data editor should show afterwards (the target after a move), or null when no step changed.

    dropWholeStep: the target takes the source's type, note, octave, velocity, strum and extra data
    and announces "completeChange"; unless copy, the source is emptied and loses its extra data.
    dropExtraData: the target's extra data is replaced by the source's; unless copy, the source loses
    its extra data.

    Nothing changes when either step is missing or both are the same step, so a drop onto a column
    without a step never clears the source.
*/
StepData* dropWholeStep (StepData* source, StepData* target, bool copy);
StepData* dropExtraData (StepData* source, StepData* target, bool copy);
