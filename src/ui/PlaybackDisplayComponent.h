#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;
class GeneratorModel;

/**
    The thin line of the side panel that shows how far the DAW-synced player has come through its
    loop while the host plays: a green bar over a grey track, nothing while the host is stopped.

    It polls the player: every 35 ms while the host plays; when a poll finds the host stopped, the
    bar stays until the next poll 100 ms later confirms the stop (a short pause between two blocks
    of a host does not make it flicker), and the line then polls every 150 ms. Nothing waits.
*/
class PlaybackDisplayComponent : public juce::Component, private juce::Timer
{
public:
    static constexpr int idlePollMs = 150;
    static constexpr int playingPollMs = 35;
    static constexpr int stopConfirmMs = 100;

    explicit PlaybackDisplayComponent (PluginModel& pluginModel);
    ~PlaybackDisplayComponent() override;

    /** Starts polling with the given period (the side panel uses 75 ms until the first change). */
    void startPolling (int periodMs) { startTimer (periodMs); }
    /** One poll of the player, as the timer makes it. */
    void poll();
    int getPollPeriod() const noexcept { return getTimerInterval(); }

    /** The part of the loop shown: position / loop length, or below 0 for no bar. */
    double getShownFraction() const noexcept { return fraction; }

    /** Width of the bar for a fraction on a line of the given width: 0 … width, 0 for a fraction
        that is not above 0 or not finite. */
    static float barWidthFor (double fraction, float width) noexcept;

    void paint (juce::Graphics& g) override;

private:
    enum class State
    {
        idle,
        playing,
        stopping
    };

    void timerCallback() override { poll(); }

    GeneratorModel& generatorModel;
    double fraction = -1.0;
    State state = State::idle;

    JUCE_DECLARE_NON_COPYABLE (PlaybackDisplayComponent)
};
