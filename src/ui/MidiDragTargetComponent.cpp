/*
 * Accepts a single MIDI file dragged from outside, highlights the box while the file is over it,
 * and on a drop passes the file's full path to the chord-progression model.
 */
#include "ui/MidiDragTargetComponent.h"

#include "harmony/ChordProgressionModel.h"

MidiDragTargetComponent::MidiDragTargetComponent (ChordProgressionModel& model)
    : chordProgression (model)
{
}

bool MidiDragTargetComponent::isMidiFileList (const juce::StringArray& files)
{
    if (files.size() != 1)
        return false;
    // Only the name is checked, not the disk, and lowercasing lets "SONG.MID" pass; a list of two
    // files or of none is refused.
    const auto name = juce::File::createFileWithoutCheckingPath (files[0]).getFileName().toLowerCase();
    return name.endsWith (".mid") || name.endsWith (".midi");
}

bool MidiDragTargetComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isMidiFileList (files);
}

void MidiDragTargetComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    hovering = true;
    repaint();
}

void MidiDragTargetComponent::fileDragExit (const juce::StringArray&)
{
    hovering = false;
    repaint();
}

void MidiDragTargetComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // The hover state is cleared before the checks, so the box stops highlighting even when the
    // drop is then refused.
    hovering = false;
    repaint();

    // The framework asks isInterestedInFileDrag first; a folder named like a MIDI file is ignored.
    if (! isMidiFileList (files) || ! juce::File::isAbsolutePath (files[0]))
        return;
    const juce::File file (files[0]);
    if (file.existsAsFile())
        chordProgression.loadMidiFileAsProgression (file.getFullPathName());
}

void MidiDragTargetComponent::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    // The fill lightens while a file hovers and darkens otherwise; the alphas are out of 255.
    g.setColour (hovering ? juce::Colours::white.withAlpha ((juce::uint8)26) : juce::Colours::black.withAlpha ((juce::uint8)76));
    // The fill is inset 4.2 on each side and the dashed outline 2.8, so the outline lies just
    // outside the fill; jmax keeps a box smaller than the insets at zero size.
    g.fillRoundedRectangle (4.2f, 4.2f, juce::jmax (0.0f, w - 8.4f), juce::jmax (0.0f, h - 8.4f), 3.5f);

    const auto ink = juce::Colours::white.withAlpha ((juce::uint8)204);
    g.setColour (ink);
    g.setFont (14.0f);
    // The first line's baseline sits at half the height and the second line goes below it, so the
    // text fills the lower middle.
    g.drawMultiLineText (hovering ? "Drop file to load\nchord progression" : "Drop a MIDI\nchord progression here", 0,
                         juce::roundToInt (h / 2.0f), getWidth(), juce::Justification::centred);

    juce::Path outline;
    outline.addRoundedRectangle (2.8f, 2.8f, juce::jmax (0.0f, w - 5.6f), juce::jmax (0.0f, h - 5.6f), 3.5f);
    juce::Path dashed;
    const float dashes[] = { 2.0f, 2.0f };
    // The outline becomes a path of dashes, 2 on and 2 off and 1 wide, which is then filled rather
    // than stroked.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.fillPath (dashed);
}
