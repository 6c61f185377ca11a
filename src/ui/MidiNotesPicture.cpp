/*
 * Draws a part as a piano-roll image and keeps the last image until the patch's part counter, the
 * size or the colour changes. firstTrack pulls a sequence with matched note pairs from the file,
 * render scales time onto the width and pitch onto the height, and get calls both only when the
 * kept image is stale.
 */
#include "ui/MidiNotesPicture.h"

#include "generation/PatchModel.h"

juce::MidiMessageSequence MidiNotesPicture::firstTrack (const juce::MidiFile& file)
{
    juce::MidiMessageSequence sequence;
    if (const auto* track = file.getTrack (0))
        sequence = *track;
    // Matching links each note-on to its note-off, which render needs to find where each bar ends.
    sequence.updateMatchedPairs();
    return sequence;
}

juce::Image MidiNotesPicture::render (const juce::MidiMessageSequence& sequence, int height, juce::Colour colour, int width)
{
    if (width < 1 || height < 1)
        return {};

    juce::Image image (juce::Image::ARGB, width, height, true);
    const int numEvents = sequence.getNumEvents();
    // The last event's time stamp becomes the right edge of the picture.
    const double endTime = numEvents > 0 ? sequence.getEventPointer (numEvents - 1)->message.getTimeStamp() : 0.0;
    // Everything at tick 0 (or an empty part) has no length to spread over the width.
    if (! (endTime > 0.0))
        return image;

    // The pitch range comes from note-ons only; starting lowest at 127 and highest at 0 lets the
    // first note set both.
    int lowest = 127;
    int highest = 0;
    bool anyNote = false;
    for (const auto* holder : sequence)
    {
        if (! holder->message.isNoteOn())
            continue;
        const int pitch = holder->message.getNoteNumber();
        lowest = juce::jmin (lowest, pitch);
        highest = juce::jmax (highest, pitch);
        anyNote = true;
    }
    if (! anyNote)
        return image;

    // Each pitch in the range gets one row, and bars are one pixel shorter than a row, clamped to
    // 1..5. For example, pitches 60 to 71 on 48 pixels give rows of 4 and bars 3 high.
    const double rowHeight = (double)height / (double)(highest - lowest + 1);
    const int barHeight = (int)juce::jmin (5.0, juce::jmax (1.0, rowHeight - 1.0));

    juce::Graphics g (image);
    g.setColour (colour);
    for (const auto* holder : sequence)
    {
        if (! holder->message.isNoteOn() || holder->noteOffObject == nullptr)
            continue;
        const double onTime = holder->message.getTimeStamp();
        const double offTime = holder->noteOffObject->message.getTimeStamp();
        // The lowest pitch lands in the bottom row and the highest at y 0. With endTime 960 and
        // width 96, a note from 0 to 240 starts at x 0 and is 23 wide, leaving a one-pixel gap
        // before a note starting at 240.
        const int x = (int)(onTime / endTime * width);
        const int y = (int)(height - (holder->message.getNoteNumber() - lowest + 1) * rowHeight);
        const int barWidth = juce::jmax (1, (int)(offTime / endTime * width) - x - 1);
        g.fillRect (x, y, barWidth, barHeight);
    }
    return image;
}

const juce::Image& MidiNotesPicture::get (const PatchModel& patch, int width, int height, juce::Colour colour)
{
    const auto currentVersion = patch.getMidiFileVersion();
    // numRenders > 0 forces the first call to draw, even when the counter, size and colour happen
    // to match the starting values.
    if (numRenders > 0 && currentVersion == version && width == pictureWidth && height == pictureHeight
        && colour == pictureColour)
        return picture;

    // The counter is read before the snapshot: a part set in between is drawn now and drawn
    // once more at the next call, never missed.
    const auto part = patch.getMidiFileSnapshot();
    picture = render (firstTrack (*part), height, colour, width);
    version = currentVersion;
    pictureWidth = width;
    pictureHeight = height;
    pictureColour = colour;
    ++numRenders;
    return picture;
}
