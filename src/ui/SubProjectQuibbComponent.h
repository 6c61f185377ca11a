#pragma once

#include "ui/SubProjectBusyBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SubProjectQuibb;

/** The rhythm engine's editor: the parameter widgets, "Generate" and a busy bar that stays at
    least 700 ms. Regenerates when the engine reports changed parameters. */
class SubProjectQuibbComponent : public juce::Component, private juce::ActionListener
{
public:
    /** Builds the editor and hands it, with the parameter widgets, to the engine (which owns it). */
    static SubProjectQuibbComponent& attachTo (SubProjectQuibb& engine);

    explicit SubProjectQuibbComponent (SubProjectQuibb& engine);
    ~SubProjectQuibbComponent() override;

    void generate();
    juce::TextButton& getGenerateButton() noexcept { return generateButton; }
    SubProjectBusyBar& getBusyBar() noexcept { return busyBar; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void actionListenerCallback (const juce::String& message) override;

    SubProjectQuibb& engine;
    juce::TextButton generateButton{ "Generate" };
    SubProjectBusyBar busyBar;
};
