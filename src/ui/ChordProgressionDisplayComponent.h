#pragma once

#include "base/UserDialogs.h"
#include "playback/DawSyncedMidiFilePlayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PluginModel;
class GeneratorModel;
class ChordProgressionModel;

/**
    The piano roll of the edit-chords page: the voiced chord progression as note blocks with
    their names over pitch rows, numbered bars with beat lines, and a play cursor that follows the
    host while it plays the progression. A right click opens the chord menu for the chord under
    the mouse (invert, move, change type, root or bass, transpose all).

    The time line is whole bars of the progression's metre: note blocks, bar lines, clicks and
    the play cursor all map ticks to x through it.
*/
class ChordProgressionDisplayComponent : public juce::Component, private juce::Timer
{
public:
    ChordProgressionDisplayComponent (PluginModel& pluginModel, ChordProgressionModel& chordProgression);
    ~ChordProgressionDisplayComponent() override;

    /** Re-reads the metre, the number of bars and the pitch range of the progression. */
    void updateRange();

    /** Follows the DAW-synced player every 75 ms while started. */
    void startFollowingPlayer();
    void stopFollowingPlayer();
    bool isFollowingPlayer() const { return isTimerRunning(); }
    /** One step of following: the player's state as one snapshot, and the time in milliseconds. */
    void followPlayer (const DawSyncedMidiFilePlayer::PlayState& state, double nowMs);

    /** The cursor as a fraction of the time line; -1 for none. */
    double getPlayCursor() const noexcept { return playCursor; }
    void setPlayCursor (double fraction);

    int getNumBars() const noexcept { return numBars; }
    int getLowestPitch() const noexcept { return lowestPitch; }
    int getHighestPitch() const noexcept { return highestPitch; }
    /** Ticks of the time line: the bars in the progression's metre. */
    double getTimelineTicks() const noexcept { return numBars * barTicks; }

    /** The chord menu for the chord at that fraction of the time line. */
    void showChordMenu (double fraction);
    /** The model's position (0 … 1 of the progression's length) of a fraction of the time line. */
    double modelPositionOf (double fraction) const;

    //==============================================================================
    /** Ticks of one bar, 96 to the quarter, in floating point: 384 for 4/4, 288 for 3/4 and 6/8,
        24 for 1/16. A metre that is no metre (a part of 0 or below, absurd sizes) counts as 4/4,
        so the result is always above 0. */
    static double barLengthInTicks (int numerator, int denominator);
    /** Bars shown for a progression whose last event is at lastTimestamp: at least one. */
    static int countBars (double lastTimestamp, double barTicks);
    /** x as a fraction of the width, within 0 … 1 (0 for an empty width). */
    static double fractionOfX (double x, int width);
    /** The cursor a player snapshot gives on a time line: -1 while it does not play or has no
        loop (length 0 or below), else its position as a fraction of the time line. */
    static double cursorOf (const DawSyncedMidiFilePlayer::PlayState& state, double timelineTicks);

    /** Every text of the chord menu; index 0 is "Nothing", an item's id is its index. */
    static const juce::StringArray& chordMenuTexts();
    /** The chord menu, with the chords among fittingChords ticked. */
    static juce::Array<UserDialogs::MenuEntry> buildChordMenu (const juce::StringArray& fittingChords);
    /** Applies a chord-menu text to the progression at a model position. */
    static void applyChordMenuText (ChordProgressionModel& chordProgression, const juce::String& text, double modelPosition);

    /** Called after a chord-menu edit changed the progression. */
    std::function<void()> onEdited;

    /** An area of the display that something lies over (the page's drag box): the rows of the
        notes start below it, with empty rows above the highest pitch where needed. */
    void setNotesClearOf (juce::Rectangle<int> area);

    /** The text of the band below the rows: the importer's adjustments, or the hint on the chord
        menu; empty without chords. Shown whole, on as many lines as it takes. */
    juce::String getFootText() const;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    static constexpr int timerIntervalMs = 75;
    /** The cursor stays this long after the host stops, so a restart does not make it flicker. */
    static constexpr double stopGraceMs = 100.0;

private:
    /** Where the rows and the band below them go at the display's size. */
    struct RowLayout
    {
        int rowHeight = 1;
        int noteArea = 0;  // the rows' height, from the header down
        int emptyRows = 0; // rows above the highest pitch
    };
    RowLayout layoutRows() const;
    juce::TextLayout layoutFootText (int width) const;
    /** Bars from one bar number to the next: 1, 2, 4, 8 ... the first step at which a number as
        wide as the widest in the font fits between its bar line and the next numbered bar. */
    static int barLabelStep (const juce::Font& font, double barWidth, int bars);
    /** Whether the chord blocks at this width show their note names: all of them or none. */
    bool namesFitEveryChord (const juce::Font& font, int width) const;

    void timerCallback() override;
    UserDialogs* getDialogs() const;

    PluginModel& pluginModel;
    GeneratorModel& generatorModel;
    ChordProgressionModel& chordProgression;

    double playCursor = -1.0;
    bool wasPlaying = false;
    double stoppedSinceMs = -1.0;
    int numerator = 4;
    int denominator = 4;
    double barTicks = 384.0;
    int numBars = 1;
    int lowestPitch = 0;
    int highestPitch = 127;
    juce::Rectangle<int> notesClearOf;

    JUCE_DECLARE_NON_COPYABLE (ChordProgressionDisplayComponent)
};
