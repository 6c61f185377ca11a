#pragma once

#include <juce_core/juce_core.h>

/**
    A list of MIDI note numbers over 0 … 127, built by repeating a short list of notes (a chord or a
    scale in one octave) in every octave, with a current position in it. The note engine plays a step's
    note value as an offset from that position.
*/
struct ScaleNoteTable
{
    juce::Array<int> notes;
    /** Current position in notes; -1 when the start note was not found. */
    int index = 0;

    /** Sets index to the entry nearest to note. A bias of 1 lets a later entry win a tie; with
        stopEarly the walk ends at the first entry that is no closer (right for a sorted list). */
    void findNearest (int note, bool stopEarly, int bias);

    /** The note at index + offset, the position clamped to the table; 0 for an empty table. */
    int noteAt (int offset) const;

    bool operator== (const ScaleNoteTable& other) const { return index == other.index && notes == other.notes; }
};

/** The sorted table: every note of the pattern once per period (the smallest multiple of 12 above the
    span from the first to the last input note), ascending; positioned near startNote when it is 0 or more. */
ScaleNoteTable makeScaleNoteTableUpDown (const juce::Array<int>& notes, int startNote);

/** The block-order table: the sorted input repeated block by block in every octave (blocks may overlap
    when the input spans more than an octave); positioned near startNote when it is 0 or more and not the
    block's first note. */
ScaleNoteTable makeScaleNoteTableBlockOrder (const juce::Array<int>& notes, int startNote);

/*
    The process-wide cache of note tables, shared by every plug-in instance and used by the renders
    of all of them. Every access holds its lock; it keeps at most maxCachedScaleNoteTables entries
    and drops the oldest when a new one would exceed that. A key is built at most once while it stays
    cached: a later build under the same key changes nothing.
*/
constexpr int maxCachedScaleNoteTables = 4096;

/** Builds the sorted table under key unless notes is empty or the key is cached. */
void buildScaleNoteTableUpDown (const juce::String& key, const juce::Array<int>& notes, int startNote);
/** Builds the block-order table under key unless notes is empty or the key is cached. */
void buildScaleNoteTableBlockOrder (const juce::String& key, const juce::Array<int>& notes, int startNote);
/** Builds with the block-order builder when blockOrder is set, else the sorted one, and returns the
    cached table of key (an empty table when notes was empty and nothing was cached). */
ScaleNoteTable getScaleNoteTable (bool blockOrder, int startNote, const juce::String& key, const juce::Array<int>& notes);
/** Sets the cache entry of key. */
void storeScaleNoteTable (const juce::String& key, const ScaleNoteTable& table);
bool hasScaleNoteTable (const juce::String& key);
/** A copy of the cached table; an empty table with index 0 when key is absent. */
ScaleNoteTable lookupScaleNoteTable (const juce::String& key);
/** Number of cached tables. */
int countScaleNoteTables ();
