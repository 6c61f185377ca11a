#pragma once

#include "subprojects/SubProjectHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CallBackReceiver;
class PageModel;
class PatternModel;
class PluginModel;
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

    /** The model's factory install error text changed (PluginModel::getFactoryInstallErrorText):
        the window shows the new one, or stops showing it when it is empty. */
    virtual void factoryInstallErrorChanged() {}

    /** Shows the MIDI converter screen over the window; the converter model already holds the
        pattern as its target. */
    virtual void showMidiConverter (PatternModel& pattern) { juce::ignoreUnused (pattern); }

    /** Begins an edit of the current page on the window's pattern page screen, the way the screen
        begins its own: the page is kept (with the instance's state) and emptied. False, with
        nothing changed, when the window has no such screen or an edit is already open. */
    virtual bool startPatternPageEdit() { return false; }
    /** Shows the pattern page screen on the edit begun by startPatternPageEdit; with a request its
        row settings go to the page's first playing pattern first. receiver gets the text of "OK".
        Nothing while no edit is open. */
    virtual void showPatternPageEdit (const SubProjectHost::RowEditRequest* request, CallBackReceiver* receiver)
    {
        juce::ignoreUnused (request, receiver);
    }
    /** Ends an open edit of the pattern page screen as its "Cancel" does: the page and the state
        from before the edit come back and the screen closes. Nothing while no edit is open. */
    virtual void cancelPatternPageEdit() {}
};

/** The page header in its embedded form (with its preset list) showing page, for the editor of a
    sub-project; defined by the user interface. */
std::unique_ptr<juce::Component> createEmbeddedPageView (PluginModel& model, PageModel& page);
/** Points a page view made by createEmbeddedPageView at page; nothing for another component. */
void showPageInEmbeddedPageView (juce::Component& pageView, PageModel& page);

/** Builds the editor of a processor; defined by the user interface. */
class OmnivexAudioProcessor;
namespace juce
{
class AudioProcessorEditor;
}
juce::AudioProcessorEditor* createPluginEditor (OmnivexAudioProcessor& processor);
