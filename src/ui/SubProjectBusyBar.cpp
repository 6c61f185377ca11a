/*
 * start() shows an indeterminate bar and arms a 700 ms timer; each tick polls isBusy, rearming at
 * 100 ms while it returns true, and hides the bar once it returns false or is empty.
 */
#include "ui/SubProjectBusyBar.h"

SubProjectBusyBar::SubProjectBusyBar (std::function<bool()> isBusyToUse)
    : isBusy (std::move (isBusyToUse))
{
    bar.setPercentageDisplay (false);
    addAndMakeVisible (bar);
    setVisible (false);
}

SubProjectBusyBar::~SubProjectBusyBar()
{
    stopTimer();
}

void SubProjectBusyBar::start()
{
    setVisible (true);
    progress = 2.0; // the bar's indeterminate display
    startTimer (700);
    bar.repaint();
}

void SubProjectBusyBar::timerCallback()
{
    if (isBusy != nullptr && isBusy())
    {
        startTimer (100);
        return;
    }
    progress = 0.0;
    stopTimer();
    setVisible (false);
}

void SubProjectBusyBar::resized()
{
    bar.setBounds (getLocalBounds());
}
