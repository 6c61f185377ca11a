#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The busy bar of the sub-project editors: start() shows it for at least 700 ms, and after
    that for as long as the engine still generates (asked every 100 ms). Indeterminate while shown. */
class SubProjectBusyBar : public juce::Component, private juce::Timer
{
public:
    /** isBusy tells whether the engine still generates. */
    explicit SubProjectBusyBar (std::function<bool()> isBusy);
    ~SubProjectBusyBar() override;

    void start();

    void resized() override;

private:
    void timerCallback() override;

    std::function<bool()> isBusy;
    double progress = 0.0;
    juce::ProgressBar bar{ progress };
};
