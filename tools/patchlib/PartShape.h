#pragma once

#include "PageRenderer.h"

/** Adds to the statistics what a part's line and rhythm do (PartStatistics, from lineSegments
    on): which way its line runs inside each chord, its notes a semitone from the chord's tones,
    the leaps of a part of one voice, where its onsets fall in the beat, how long its notes last,
    its middle velocity, its rhythm's period and the turn at its end, and the fill at the end of its
    phrase (read from stats.phraseBars, which must be measured first). */
void measurePartShape (const RenderedPart& part, const Progression& progression, PartStatistics& stats);
