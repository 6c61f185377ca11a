#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

class PatchModel;

/**
    A small piano-roll picture of a part: one bar per note, from its note-on to its note-off,
    with the pitch range of the part spread over the picture's height.

    The picture of a patch's part is drawn once per part and kept: MidiNotesPicture compares the
    patch's part counter and the size asked for, and only draws again when either changed. It
    works on the patch's snapshot of the part, so a new part set by the generation thread never
    changes the notes under the drawing. Message thread.
*/
class MidiNotesPicture
{
public:
    /** A cleared ARGB image of width × height with the notes of the sequence in colour. Only
        note-ons (velocity above 0) that have a note-off are drawn. A sequence without events, or
        whose last event is at tick 0 or before, gives an empty picture. A null image for a size
        below 1. */
    static juce::Image render (const juce::MidiMessageSequence& sequence, int height, juce::Colour colour, int width);

    /** The first track of the file, or an empty sequence when it has none, with its note pairs
        matched. */
    static juce::MidiMessageSequence firstTrack (const juce::MidiFile& file);

    /** The picture of the patch's part at this size and colour, drawn only when the part, the
        size or the colour changed since the last call. */
    const juce::Image& get (const PatchModel& patch, int width, int height, juce::Colour colour);

    /** The picture kept from the last call (null before the first). */
    const juce::Image& getCached() const noexcept { return picture; }
    /** How often a picture was drawn. */
    int getNumRenders() const noexcept { return numRenders; }

private:
    juce::Image picture;
    juce::uint32 version = 0;
    int pictureWidth = -1;
    int pictureHeight = -1;
    juce::Colour pictureColour;
    int numRenders = 0;
};
