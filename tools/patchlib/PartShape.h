#pragma once

#include "PageRenderer.h"

/** Adds to the statistics what a part's line and rhythm do (PartStatistics, from lineSegments
    on): which way its line runs inside each chord, its notes a semitone from the chord's tones,
    the leaps of a part of one voice, where its onsets fall in the beat, how long its notes last,
    its middle velocity, its rhythm's period and the turn at its end, and the fill at the end of its
    phrase (read from stats.phraseBars, which must be measured first). */
void measurePartShape (const RenderedPart& part, const Progression& progression, PartStatistics& stats);

/** The interval between two notes with whole octaves taken out, either way: 0 … 6 semitones (C to
    G# is 4, G# to D is 6, C to C an octave up 0). */
int intervalOctavesAside (int a, int b);

/** Measures the leaps of the voices of a part that holds pitches of its own, as a drone does
    (PartStatistics::maxVoiceLeap). ownPitches is what the patch plays with every chord of the run
    replaced by the key's tonic chord, where nothing moves it from the pitches its steps ask for. A
    voice is the line of one of those pitches: each note of the part belongs to the voice of the note
    that ownPitches plays at its start, the nearest in pitch of those sounding then (else of those that
    started last before it, else of the first ones after it); with no note in ownPitches the part is
    one voice. Consecutive notes of a voice are measured by intervalOctavesAside. */
void measureVoiceLeaps (const RenderedPart& part, const RenderedPart& ownPitches, PartStatistics& stats);

/** Measures how far the notes of a part that holds pitches of its own, as a drone does, sound on
    beyond its figure (PartStatistics::maxOverhang). ownPitches is what the patch plays with every chord
    of the run replaced by the key's tonic chord, where every note lasts as its step gives it: a note
    of the part may end as late as the latest of the notes ownPitches plays at its start (those
    sounding then, and those starting there), no later; where ownPitches plays none, the whole note is
    too long. Also the longest note of each (longestNote, longestFigureNote). */
void measureFigureOverhang (const RenderedPart& part, const RenderedPart& ownPitches, PartStatistics& stats);
