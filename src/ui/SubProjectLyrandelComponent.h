#pragma once

#include "ui/SubProjectBusyBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class PluginTheme;
class SubProjectLyrandel;

/** The chord-transform engine's editor: the parameter widgets, the rows' placeholder labels,
    "Generate new variation" (enabled by the engine's conditions) and a busy bar, over the
    picture of the theme the user chose in the window, or the engines' background without one. */
class SubProjectLyrandelComponent : public juce::Component, private juce::ActionListener
{
public:
    /** Builds the editor and hands it, with the parameter widgets, to the engine (which owns it). */
    static SubProjectLyrandelComponent& attachTo (SubProjectLyrandel& engine);

    explicit SubProjectLyrandelComponent (SubProjectLyrandel& engine);
    ~SubProjectLyrandelComponent() override;

    /** Shows the busy bar and generates with the page's seed. */
    void generateNewVariation();
    juce::TextButton& getGenerateButton() noexcept { return generateButton; }
    SubProjectBusyBar& getBusyBar() noexcept { return busyBar; }
    /** The three placeholder labels of a row (0 top, 1 chords, 2 bottom, 3 extra). */
    juce::Label& getPlaceholder (int row, int index) { return placeholders[(size_t)(row * 3 + index)]; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void actionListenerCallback (const juce::String& message) override;
    void showPlaceholders();
    /** The window's theme when the user chose one; null without a window or a choice. */
    const PluginTheme* chosenTheme() const;

    SubProjectLyrandel& engine;
    juce::TextButton generateButton{ "Generate new variation" };
    SubProjectBusyBar busyBar;
    std::array<juce::Label, 12> placeholders;
};
