/*
 * Polls the DAW-synced player from its own timer, using a three-state machine (idle, playing,
 * stopping) that sets the timer period and decides when the bar is cleared. poll stores the loop
 * fraction and repaints only when it changes, and paint turns that fraction into a bar width
 * through barWidthFor.
 */
#include "ui/PlaybackDisplayComponent.h"

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"

#include <cmath>

namespace
{
const juce::Colour lineTrackColour (0xFF464646);
const juce::Colour barColour (0xFF45B46A);
} // namespace

PlaybackDisplayComponent::PlaybackDisplayComponent (PluginModel& model)
    : generatorModel (model.getGeneratorModel())
{
    setInterceptsMouseClicks (false, false);
}

PlaybackDisplayComponent::~PlaybackDisplayComponent()
{
    // Stops the timer before the members go, so no poll runs on a half-destroyed component.
    stopTimer();
}

void PlaybackDisplayComponent::poll()
{
    // Position, length and the flag of one and the same tick.
    const auto play = generatorModel.getDawSyncedMidiFilePlayer().getPlayState();

    if (play.isPlaying)
    {
        if (state != State::playing)
            startTimer (playingPollMs);
        state = State::playing;
        // A loop length of 0 gives -1, meaning no bar, instead of a division by zero.
        const auto newFraction = play.loopLength > 0 ? (double)play.position / (double)play.loopLength : -1.0;
        // Repaints only on a change, so a paused position does not cause a repaint every 35 ms.
        if (newFraction != fraction)
        {
            fraction = newFraction;
            repaint();
        }
        return;
    }

    switch (state)
    {
        case State::playing:
            // Cleared only when the next poll still finds the host stopped.
            state = State::stopping;
            startTimer (stopConfirmMs);
            break;
        case State::stopping:
            state = State::idle;
            fraction = -1.0;
            repaint();
            startTimer (idlePollMs);
            break;
        case State::idle:
            break;
    }
}

float PlaybackDisplayComponent::barWidthFor (double fraction, float width) noexcept
{
    // The negated comparisons also reject NaN, since NaN > 0 is false. Example: 0.25 on a 200-px
    // line gives 50, and 1.5 is clamped to 200.
    if (! (fraction > 0.0) || ! std::isfinite (fraction) || ! (width > 0.0f))
        return 0.0f;
    return juce::jlimit (0.0f, width, (float)(fraction * (double)width));
}

void PlaybackDisplayComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto bar = barWidthFor (fraction, bounds.getWidth());
    // Without a bar nothing is drawn, not even the grey track.
    if (bar <= 0.0f)
        return;
    g.setColour (lineTrackColour);
    g.fillRect (bounds);
    g.setColour (barColour);
    g.fillRect (bounds.withWidth (bar));
}
