#pragma once

#include "core/PluginWindow.h"
#include "ui/ClickFocusKeeper.h"
#include "ui/FirstShowWatcher.h"
#include "ui/FullScreenComponent.h"
#include "ui/KeyboardFocusHolder.h"
#include "ui/PageBackgrounds.h"
#include "ui/PluginLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class OmnivexAudioProcessor;
class BoardingWindow;

/**
    The plug-in window: a thin shell around the full-window component. It owns the look-and-feel
    of every component, sizes itself from the user's settings ("uiWidth", "uiHeight",
    "uiScaleFactor") and, the first time an editor of the plug-in shows on a display on this
    machine, shows the boarding window. Hosts make editors that they never show (to learn whether
    the plug-in has one, or its size) and build windows hidden to show them later: the marker of
    the first start ("wasShownAtLeastOnce.dat" in the settings folder) is written, and the
    boarding window asked for, only when an editor first shows on a display, never when it is made.

    The scale is applied as a transform of the full-window component, so that the window scales
    alone: the framework's process-wide desktop scale would also rescale the host's windows and
    every other instance.
*/
class OmnivexAudioProcessorEditor : public juce::AudioProcessorEditor, public PluginWindow
{
public:
    explicit OmnivexAudioProcessorEditor (OmnivexAudioProcessor& processor);
    ~OmnivexAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    double getScale() const noexcept { return scale; }

    // PluginWindow
    juce::Component& getEditorComponent() override { return *this; }
    juce::Component& getFullScreenComponent() override { return fullScreenComponent; }
    PluginTheme& getTheme() override { return lookAndFeel.getTheme(); }
    void showBoardingWindow (const juce::Image& instructions, bool offerExample, std::function<void (int)> onClose) override;
    void applyScale (double newScale) override;
    void showMidiConverter (PatternModel& pattern) override;
    void factoryInstallErrorChanged() override { fullScreenComponent.showFactoryInstallError(); }
    bool startPatternPageEdit() override;
    void showPatternPageEdit (const SubProjectHost::RowEditRequest* request, CallBackReceiver* receiver) override;
    void cancelPatternPageEdit() override;

    /** The boarding window while it is open. */
    juce::Component* getBoardingWindow() const;

private:
    /** The first start, when the marker is not there yet: the main screen's page 2, the marker
        written and the boarding window shown. */
    void firstShownOnDisplay();

    /** Makes the editor's look-and-feel the framework's default while it lives. Every text finds
        its typeface through the default look-and-feel, so it is made the default before the first
        component is built: text laid out while the pages are built (a restored search text, the
        widths of the tags) then uses the typeface it is drawn with later. When it goes, the
        look-and-feel of another open editor of the process becomes the default, if there is one. */
    class DefaultLookAndFeel
    {
    public:
        explicit DefaultLookAndFeel (PluginLookAndFeel&);
        ~DefaultLookAndFeel();

    private:
        PluginLookAndFeel& lookAndFeel;
        JUCE_DECLARE_NON_COPYABLE (DefaultLookAndFeel)
    };

    OmnivexAudioProcessor& processor;
    // Shared by the module's open editors: a click into a text field keeps the focus there.
    juce::SharedResourcePointer<ClickFocusKeeper> clickFocusKeeper;
    PluginLookAndFeel lookAndFeel;
    DefaultLookAndFeel defaultLookAndFeel{ lookAndFeel };
    // Held before the components are built: the shown page's background is decoded meanwhile.
    // After the framework's desktop is made (with the default look-and-feel), which starts a
    // process of its own: no decode runs while it does.
    PageBackgrounds::Holder pageBackgrounds;
    FullScreenComponent fullScreenComponent;
    juce::TooltipWindow tooltipWindow{ this, 10 };
    juce::Point<int> baseSize;
    double scale = 1.0;
    std::unique_ptr<BoardingWindow> boardingWindow;
    // A host that moves the system's focus within its own window does not take the keys from a
    // text field of this window.
    KeyboardFocusHolder keyboardFocusHolder{ *this, *clickFocusKeeper };
    // Last: it calls back into the members above.
    FirstShowWatcher firstShowWatcher{ *this, [this] { firstShownOnDisplay(); } };

    JUCE_DECLARE_NON_COPYABLE (OmnivexAudioProcessorEditor)
};
