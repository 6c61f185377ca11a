#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PatternModel;
class PluginTheme;

/**
    What the instance asks of its open window. The editor implements it and hands itself to the
    plug-in model while it exists, so the model can resize and repaint the window, reload its
    theme and show the boarding window without knowing the classes of the user interface.
*/
class PluginWindow
{
public:
    virtual ~PluginWindow() = default;

    /** The editor the host shows. */
    virtual juce::Component& getEditorComponent() = 0;
    /** The single child that holds every screen; scaled by its own transform. */
    virtual juce::Component& getFullScreenComponent() = 0;
    /** The theme of the window's look-and-feel. */
    virtual PluginTheme& getTheme() = 0;

    /** Sizes the window to its base size (from the settings) times scale, the content scaled alike. */
    virtual void applyScale (double scale) = 0;

    /** Shows the boarding instructions over the window; onClose gets 2 for "OK" and 3 for
        "Start with example chords" (offered only with offerExample). Asynchronous. */
    virtual void showBoardingWindow (const juce::Image& instructions, bool offerExample, std::function<void (int)> onClose) = 0;

    /** Shows the MIDI converter screen over the window; the converter model already holds the
        pattern as its target. */
    virtual void showMidiConverter (PatternModel& pattern) { juce::ignoreUnused (pattern); }
};

/** Builds the editor of a processor; defined by the user interface. */
class OmnivexAudioProcessor;
namespace juce
{
class AudioProcessorEditor;
}
juce::AudioProcessorEditor* createPluginEditor (OmnivexAudioProcessor& processor);
