#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class MidiConverterModel;
class MidiConverterNoteModel;
class PluginModel;

/**
    The piano roll of the MIDI converter screen: draws the notes of the loaded file in their group
    colours with their step texts, the controller curves and the start and end markers of the
    converted range. A click or a drag over notes puts them into the current group, a double click
    takes a note out of its group, the right button opens the note's settings menu, Ctrl+C and
    Ctrl+V copy and paste note settings, the markers are dragged, and a MIDI file dropped on the
    view is loaded.

    The display values (metre, pitch range, bars) are copied from the model by the converter
    screen. Any values draw: a metre or bar count that gives no ticks draws the rows without bars,
    notes or markers.
*/
class MidiEditorComponent : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    MidiEditorComponent (PluginModel& pluginModel, MidiConverterModel& converter);
    ~MidiEditorComponent() override;

    /** Copies the metre, the pitch range and the bar count (the pitch range kept within 0 … 139). */
    void setDisplayValues (int numerator, int denominator, int lowestPitch, int highestPitch, int bars);
    void takeDisplayValuesFromModel();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Ticks of the whole view as the last paint drew it (0 before, or when nothing can be drawn). */
    juce::int64 getTotalTicks() const noexcept { return totalTicks; }
    /** Ticks of a bar in the metre shown (0 when the metre gives none). */
    int getTicksPerBar() const;
    juce::Rectangle<int> getStartMarkerBox() const noexcept { return startMarkerBox; }
    juce::Rectangle<int> getEndMarkerBox() const noexcept { return endMarkerBox; }
    bool isFileDragHovering() const noexcept { return fileDragHover; }

    /** The settings menu of a note (as the right mouse button opens it). */
    void showNoteMenu (MidiConverterNoteModel& note);

private:
    enum class DragMode
    {
        notes,
        startMarker,
        endMarker
    };

    void paintEmpty (juce::Graphics& g);
    void paintRoll (juce::Graphics& g);
    void putNoteAtIntoCurrentGroup (juce::Point<int> position);
    /** The tick of an x position of the view; none while the view has no tick range. */
    std::optional<int> tickAtX (int x) const;

    PluginModel& pluginModel;
    MidiConverterModel& converter;

    DragMode dragMode = DragMode::notes;
    int grabOffset = 0;
    bool fileDragHover = false;
    juce::Rectangle<int> startMarkerBox, endMarkerBox;
    int firstTickX = 0, lastTickX = 0;
    juce::int64 totalTicks = 0;

    int numerator = 4;
    int denominator = 4;
    int lowestPitch = 0;
    int highestPitch = 127;
    int numberOfBars = 4;

    JUCE_DECLARE_NON_COPYABLE (MidiEditorComponent)
};
