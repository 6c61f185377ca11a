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

/** Measures how long a part that holds pitches of its own, as a drone does, sounds more notes at once
    than its figure (PartStatistics::maxOverhang). ownPitches is what the patch plays with every chord
    of the run replaced by the key's tonic chord, where every note lasts as its step gives it: a note
    that moves at a chord change takes the place of the note it ends there, so the part never sounds
    more notes than ownPitches does at the same tick, unless a note sounds on beyond its step's end.
    The longest such stretch, its start, and the note it is owed to (of the notes sounding at its start,
    one on a pitch ownPitches does not sound then, the last to start); also the longest note of each
    (longestNote, longestFigureNote). */
void measureFigureOverhang (const RenderedPart& part, const RenderedPart& ownPitches, PartStatistics& stats);
