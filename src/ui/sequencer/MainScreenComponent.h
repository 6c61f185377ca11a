#pragma once

#include "ui/sequencer/PageComponent.h"
#include "ui/sequencer/RecorderMidiDragDropComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginModel;
class TagBrowserComponent;
class UserDialogs;

/** An invisible click area with a hand cursor; it fills itself black at its opacity. */
class OverlayComponent : public juce::Button
{
public:
    explicit OverlayComponent (float opacity);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    float opacity;
};

/** The header bar of the sequencer: page buttons, the screen switch, the preview-sound buttons,
    the version label and the recorder's MIDI field. */
class MainScreenBorderComponent : public juce::Component, public juce::ActionListener
{
public:
    explicit MainScreenBorderComponent (PluginModel& model);
    ~MainScreenBorderComponent() override;

    /** Starts listening to the model, the preview sound and the recorder. */
    void bind();
    void updateButtons();

    /** The sound button: off when on, else the SoundFont sound. */
    void toggleSound();
    void selectScreen (int screen);

    juce::TextButton& getPageButton (int index) { return *pageButtons[index]; }
    juce::TextButton& getScreenButton (int screen) { return *screenButtons[screen]; }
    juce::DrawableButton& getSoundButton() noexcept { return soundButton; }
    juce::TextButton& getSoundMenuButton() noexcept { return soundMenuButton; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    /** Whether the sound button shows the chevron of the sound menu beside its loudspeaker. */
    bool soundIconShowsChevron() const noexcept { return soundIconHasChevron; }
    RecorderMidiDragDropComponent& getMidiField() noexcept { return midiField; }

    void actionListenerCallback (const juce::String& message) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void showSoundMenu();
    void showAboutBox();
    void showSoundIcon (bool withChevron);
    UserDialogs* dialogs() const;

    PluginModel& pluginModel;
    bool bound = false;
    bool soundIconHasChevron = false;
    juce::OwnedArray<juce::TextButton> pageButtons;
    juce::DrawableButton soundButton{ "soundButton", juce::DrawableButton::ImageOnButtonBackground };
    juce::TextButton soundMenuButton{ "..." };
    RecorderMidiDragDropComponent midiField;
    juce::OwnedArray<juce::TextButton> screenButtons;
    juce::Label versionLabel;

    JUCE_DECLARE_NON_COPYABLE (MainScreenBorderComponent)
};

/**
    Holds the page view of the current page. The view is made and bound to its page only when the
    screen is first shown: a patch render selects and rewrites pages on the generation thread, and
    a hidden view must not walk the step lists it writes. Until then "pageChange" only remembers
    the index. An index outside the pages leaves the view on its page.
*/
class MainScreenPagesComponent : public juce::Component, public juce::ActionListener
{
public:
    explicit MainScreenPagesComponent (PluginModel& model);
    ~MainScreenPagesComponent() override;

    /** Makes the page view of the current page (once); a running generation is stopped first. */
    void bind();
    bool isBound() const noexcept { return pageView != nullptr; }
    PageComponent* getPageView() const noexcept { return pageView.get(); }
    int getShownPageIndex() const noexcept { return shownPageIndex; }

    void actionListenerCallback (const juce::String& message) override;
    void resized() override;

private:
    void showPage (int index);

    PluginModel& pluginModel;
    std::unique_ptr<PageComponent> pageView;
    int shownPageIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (MainScreenPagesComponent)
};

/** The preset browser screen. It builds its tag browser the first time it is shown (the screens
    are kept hidden, and a hidden browser would only cost the editor's opening time); setBrowser
    puts another view in its place. */
class MainScreenPresetsComponent : public juce::Component
{
public:
    explicit MainScreenPresetsComponent (PluginModel& model);
    ~MainScreenPresetsComponent() override;

    /** Puts the tag browser view in place (not owned; null removes it). */
    void setBrowser (juce::Component* browser);
    juce::Component* getBrowser() const noexcept { return browser; }

    /** Builds the tag browser once this screen is really on the display. */
    void buildBrowserIfShowing();
    TagBrowserComponent* getTagBrowser() const noexcept { return tagBrowser.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    PluginModel& pluginModel;
    juce::Component* browser = nullptr;
    std::unique_ptr<TagBrowserComponent> tagBrowser;

    JUCE_DECLARE_NON_COPYABLE (MainScreenPresetsComponent)
};

/** The "More" screen: help links over the background picture and the about line. */
class MainScreenSettingsComponent : public juce::Component
{
public:
    explicit MainScreenSettingsComponent (PluginModel& model);

    static juce::URL helpAddress (int overlay);
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    PluginModel& pluginModel;
    OverlayComponent overlays[4] = { OverlayComponent (0.0f), OverlayComponent (0.0f), OverlayComponent (0.0f),
                                     OverlayComponent (0.0f) };
    juce::Label aboutLabel;

    JUCE_DECLARE_NON_COPYABLE (MainScreenSettingsComponent)
};

/**
    The frame of the step-sequencer screens: the header and one of the page view, the preset
    browser and the settings screen, chosen by the instance's main-screen page. When the instance
    holds a sub-project, its editor (owned by the engine) takes the place of the three screens;
    the main-screen page subProjectHiddenPage hides it. The full-window
    component keeps it hidden. It runs the first-start hook of the instance at every layout of the
    window ("calledByFullscreenPaint").

    Nothing of it reads the pages, the recorder or the preview sound until it is first shown.
*/
class MainScreenComponent : public juce::Component, public juce::ActionListener
{
public:
    /** The main-screen page that hides a sub-project's editor; none of the three screens is
        shown for it either. */
    static constexpr int subProjectHiddenPage = 1234;

    explicit MainScreenComponent (PluginModel& pluginModel);
    ~MainScreenComponent() override;

    void showCurrentPage();
    /** Binds the screens to their models (done when first shown). */
    void bind();
    bool isBound() const noexcept { return bound; }

    MainScreenBorderComponent& getHeader() noexcept { return header; }
    MainScreenPagesComponent& getPages() noexcept { return pages; }
    MainScreenSettingsComponent& getSettingsScreen() noexcept { return settingsScreen; }
    /** The place of the tag browser view. */
    MainScreenPresetsComponent& getPresetsScreen() noexcept { return presetsScreen; }
    /** The sub-project's editor shown here; null without a sub-project. */
    juce::Component* getSubProjectView() const noexcept { return subProjectView.getComponent(); }

    void actionListenerCallback (const juce::String& message) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void bindIfShowing();

    PluginModel& pluginModel;
    MainScreenBorderComponent header;
    MainScreenPagesComponent pages;
    MainScreenSettingsComponent settingsScreen;
    MainScreenPresetsComponent presetsScreen;
    juce::Component::SafePointer<juce::Component> subProjectView;
    bool bound = false;

    JUCE_DECLARE_NON_COPYABLE (MainScreenComponent)
};
