#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ChordProgressionModel;

/**
    The drop area of the choose-chords page: a dashed box that takes exactly one ".mid" or
    ".midi" file dragged onto it and imports its chords into the chord-progression model (which
    says why when the file cannot be used, and then keeps the progression it had).
*/
class MidiDragTargetComponent : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    explicit MidiDragTargetComponent (ChordProgressionModel& chordProgression);

    /** One file, named "*.mid" or "*.midi" (in any case). */
    static bool isMidiFileList (const juce::StringArray& files);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isHovering() const noexcept { return hovering; }

    void paint (juce::Graphics& g) override;

private:
    ChordProgressionModel& chordProgression;
    bool hovering = false;

    JUCE_DECLARE_NON_COPYABLE (MidiDragTargetComponent)
};
