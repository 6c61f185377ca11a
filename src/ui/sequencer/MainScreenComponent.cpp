/*
 * Makes up the plug-in's main screen. The header bar holds the page buttons, the sound toggle and
 * its menu, the MIDI field, the screen buttons and the version label. Below the header, a pages
 * view, a presets browser and a "More" screen are shown one at a time. MainScreenComponent chooses
 * which of them is visible from the model's main screen page, or shows a sub-project's editor in
 * their place. Listeners, the page view and the browser are attached only once the screen is
 * showing: bind runs the header's bind, the pages' bind and the presets' build in that order. A
 * fatal settings error leaves the screen with no children, drawing only the error text.
 */
#include "ui/sequencer/MainScreenComponent.h"

#include "base/EmbeddedResources.h"
#include "base/UserFolders.h"
#include "core/FrameworkDialogs.h"
#include "core/MidiFileRecorder.h"
#include "core/PluginModel.h"
#include "core/SynthAudioSource.h"
#include "generation/GeneratorModel.h"
#include "patterns/PageModel.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProject.h"
#include "ui/ComponentImages.h"
#include "ui/SvgIcons.h"
#include "ui/sequencer/TagBrowserComponent.h"

namespace
{
// Used as the header label's text and in the title of the about box.
const juce::String versionText = juce::String ("Corvalis v") + JucePlugin_VersionString;
// Indices 0, 1 and 2 match the main screen page values used by selectScreen and showCurrentPage.
const char* const screenNames[] = { "Sequencer", "Presets", "More" };

void fillWithBackground (juce::Component& c, juce::Graphics& g)
{
    g.fillAll (c.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

/** The icon of the sound button: the loudspeaker, with a chevron on its right when there are
    sounds to choose from; light grey drawn white. */
std::unique_ptr<juce::Drawable> soundIcon (bool withChevron)
{
    // The embedded PNG is used only when the SVG yields no drawable; it has no chevron variant.
    if (auto icon = drawableFromSvg (iconSvgText (withChevron ? "iconSoundSelect_svg" : "volumedown_svg")))
    {
        icon->replaceColour (juce::Colour (0xFFDDDDDD), juce::Colours::white);
        return icon;
    }
    int size = 0;
    const auto* data = getEmbeddedResource ("volumedown_png", size);
    // Returning null leaves showSoundIcon's button and flag unchanged.
    if (data == nullptr)
        return nullptr;
    auto image = std::make_unique<juce::DrawableImage>();
    image->setImage (juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)));
    return image;
}

void drawFatalError (PluginModel& model, juce::Component& c, juce::Graphics& g)
{
    fillWithBackground (c, g);
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    // Fits the error text into the whole component, on up to 20 lines.
    g.drawFittedText (model.getFatalSettingsErrorText(), c.getLocalBounds(), juce::Justification::centred, 20);
}
} // namespace

//==============================================================================
OverlayComponent::OverlayComponent (float o)
    : juce::Button ({}),
      opacity (o)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void OverlayComponent::paintButton (juce::Graphics& g, bool, bool)
{
    // Opacity maps onto 0 to 255 with clamping: 0.5 gives 127, and any value above 1 gives 255.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8)juce::jlimit (0, 255, (int)(opacity * 255.0f))));
}

//==============================================================================
MainScreenBorderComponent::MainScreenBorderComponent (PluginModel& model)
    : pluginModel (model),
      midiField (model.getMidiFileRecorder())
{
    // The page buttons form one radio group and a connected segmented row: the first is joined
    // only on its right, the last only on its left.
    for (int i = 0; i < PluginModel::numPages; ++i)
    {
        auto* button = pageButtons.add (new juce::TextButton (juce::String (i + 1)));
        button->setClickingTogglesState (true);
        button->setRadioGroupId (34567);
        button->setConnectedEdges (i == 0 ? juce::Button::ConnectedOnRight
                                   : i == PluginModel::numPages - 1
                                       ? juce::Button::ConnectedOnLeft
                                       : juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        // The sub-project is refreshed only when setCurrentPage returns true.
        button->onClick = [this, i]
        {
            // A sub-project's page view follows the page the user picks here.
            if (pluginModel.setCurrentPage (i, false))
                pluginModel.refreshSubProject();
        };
        addAndMakeVisible (button);
    }
    // The first call always sets an icon, because the button has no normal image yet.
    showSoundIcon (false);
    soundButton.onClick = [this] { toggleSound(); };
    addAndMakeVisible (soundButton);
    // Nearly transparent but still clickable. It is added after the sound button, so it lies on
    // top and takes clicks on the right 24 px of that button.
    soundMenuButton.setAlpha (0.001f);
    soundMenuButton.onClick = [this] { showSoundMenu(); };
    addAndMakeVisible (soundMenuButton);
    addAndMakeVisible (midiField);
    for (int i = 0; i < 3; ++i)
    {
        auto* button = screenButtons.add (new juce::TextButton (screenNames[i]));
        button->setClickingTogglesState (true);
        button->setRadioGroupId (98765);
        button->setConnectedEdges (i == 0   ? juce::Button::ConnectedOnRight
                                   : i == 2 ? juce::Button::ConnectedOnLeft
                                            : juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->onClick = [this, i] { selectScreen (i); };
        addAndMakeVisible (button);
    }
    // The Sequencer button starts out on; updateButtons later takes the state from the model.
    screenButtons[0]->setToggleState (true, juce::dontSendNotification);
    versionLabel.setText (versionText, juce::dontSendNotification);
    versionLabel.setName ("versionInformationLabel");
    // The label's mouse events also reach this component, and mouseUp picks them out by the
    // label's name.
    versionLabel.addMouseListener (this, false);
    addAndMakeVisible (versionLabel);
}

MainScreenBorderComponent::~MainScreenBorderComponent()
{
    versionLabel.removeMouseListener (this);
    // The listeners were added only by bind, so they are removed only when bind has run.
    if (bound)
    {
        pluginModel.removeActionListener (this);
        pluginModel.getSynthAudioSource().removeActionListener (this);
    }
}

void MainScreenBorderComponent::bind()
{
    // Repeated calls do nothing, so the listeners are never added twice.
    if (bound)
        return;
    bound = true;
    pluginModel.addActionListener (this);
    pluginModel.getSynthAudioSource().addActionListener (this);
    midiField.bind();
    updateButtons();
}

UserDialogs* MainScreenBorderComponent::dialogs() const
{
    return pluginModel.getLoadSave().getUserDialogs();
}

void MainScreenBorderComponent::showSoundIcon (bool withChevron)
{
    // Skips the redraw when the wanted icon is already set; a button with no image is always given
    // one.
    if (withChevron == soundIconHasChevron && soundButton.getNormalImage() != nullptr)
        return;
    if (auto icon = soundIcon (withChevron))
    {
        soundButton.setImages (icon.get());
        // The flag changes only when an icon was set, so a failed load is retried on the next
        // call.
        soundIconHasChevron = withChevron;
    }
}

void MainScreenBorderComponent::updateButtons()
{
    // Out-of-range indices give null from the OwnedArray, so such a state leaves the toggles as
    // they are.
    if (auto* button = pageButtons[pluginModel.getCurrentPageIndex()])
        button->setToggleState (true, juce::dontSendNotification);
    if (auto* button = screenButtons[pluginModel.getMainScreenPage()])
        button->setToggleState (true, juce::dontSendNotification);
    auto& synth = pluginModel.getSynthAudioSource();
    // Any nonzero sound type counts as on; toggleSound turns any nonzero type into 0 and 0 into 1.
    const bool soundOn = synth.getSoundType() != 0;
    soundButton.setToggleState (soundOn, juce::dontSendNotification);
    soundMenuButton.setToggleState (soundOn, juce::dontSendNotification);
    const bool hasSounds = ! synth.getSoundNames().isEmpty();
    soundMenuButton.setVisible (hasSounds);
    showSoundIcon (hasSounds);
    // A sub-project's editor takes the place of the three screens.
    const bool screensShown = pluginModel.getSubProject() == nullptr;
    for (auto* button : screenButtons)
        button->setVisible (screensShown);
    // The menu button's visibility changes the sound button's width, so the layout runs again.
    resized();
}

void MainScreenBorderComponent::toggleSound()
{
    auto& synth = pluginModel.getSynthAudioSource();
    synth.setSoundType (synth.getSoundType() == 0 ? 1 : 0);
    pluginModel.bumpChangeNumber();
}

void MainScreenBorderComponent::selectScreen (int screen)
{
    if (screen == 1)
    {
        pluginModel.setMainScreenPage (1);
        return;
    }
    pluginModel.setMainScreenPage (screen);
}

void MainScreenBorderComponent::showSoundMenu()
{
    auto& synth = pluginModel.getSynthAudioSource();
    const auto names = synth.getSoundNames();
    const auto current = synth.getSoundName();
    juce::Array<UserDialogs::MenuEntry> entries;
    for (int i = 0; i < names.size(); ++i)
        entries.add (UserDialogs::MenuEntry::item (i + 1, names[i], true, names[i] == current));
    // Without dialogs no menu is shown.
    auto* menuDialogs = dialogs();
    if (menuDialogs == nullptr)
        return;
    menuDialogs->showMenu (entries,
                           [safe = juce::Component::SafePointer<MainScreenBorderComponent> (this), names] (int item)
                           {
                               // The header may be gone by the time a choice arrives, and any id
                               // outside the captured list is ignored.
                               if (safe == nullptr || ! juce::isPositiveAndBelow (item - 1, names.size()))
                                   return;
                               safe->pluginModel.getSynthAudioSource().setSoundName (names[item - 1]);
                               // The hint comes once per installation; unless its marker could not be
                               // written, then again at the next choice.
                               const auto marker = getSettingsFolder().getChildFile ("soundChangeInstructionShown.dat");
                               if (marker.existsAsFile())
                                   return;
                               marker.create();
                               if (auto* boxes = safe->dialogs())
                                   boxes->showMessage ("Important info",
                                                       "Please click on the loudspeaker symbol to activate or deactivate "
                                                       "sound output. Switching sounds won't do this for you automatically.");
                           });
}

void MainScreenBorderComponent::showAboutBox()
{
    if (auto* boxes = dialogs())
        boxes->showMessage ("About " + versionLabel.getText(),
                            "Build date: 2022-11-01\n\nBrightmoss\nhttps://brightmoss.example/corvalis");
}

void MainScreenBorderComponent::actionListenerCallback (const juce::String& message)
{
    // All other messages are ignored.
    if (message == "pageChange" || message == "mainScreenPageChange" || message == "synthChange")
        updateButtons();
}

void MainScreenBorderComponent::mouseUp (const juce::MouseEvent& event)
{
    // Events from the component itself also arrive here; only a release on the version label opens
    // the about box.
    if (event.eventComponent != nullptr && event.eventComponent->getName() == "versionInformationLabel")
        showAboutBox();
}

void MainScreenBorderComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (0xFF3B3F40));
    // The body leaves the bottom row for the dark 2 px line drawn below the outline.
    g.fillRect (0, 0, w, h - 1);
    g.setColour (juce::Colour (0xFF101010));
    g.drawRect (0, 0, w, h - 1, 1);
    g.fillRect (0, h - 1, w, 2);
}

void MainScreenBorderComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // At height 50, y0 = (49 - 26) / 2 = 11 and hb = 49 - 22 = 27, which centres the 27 px buttons
    // above the bottom line.
    const int y0 = (h - 1 - 26) / 2, hb = (h - 1) - 2 * y0;
    int x = 22;
    for (auto* button : pageButtons)
    {
        // Page buttons are 28 px wide from x 22, shrinking to whatever width is left and down to
        // zero.
        const int width = juce::jmax (0, juce::jmin (w - x, 28));
        button->setBounds (x, y0, width, hb);
        x += width;
    }
    int right = w - 22;
    const int widths[] = { 90, 82, 65 };
    // Screen buttons are laid out leftwards from 22 px inside the right edge, in the order More
    // (65), Presets (82), Sequencer (90), each cut to the space remaining.
    for (int i = 2; i >= 0; --i)
    {
        const int width = juce::jmax (0, juce::jmin (widths[i], right));
        right -= width;
        screenButtons[i]->setBounds (right, y0, width, hb);
    }
    versionLabel.setBounds (425, (h - 20) / 2, 120, 20);
    // With the menu button, the sound button is 55 px wide, and the menu button covers its right
    // 24 px; without it, the sound button is 50 px wide.
    if (soundMenuButton.isVisible())
    {
        soundButton.setBounds (617, y0, 55, hb);
        soundMenuButton.setBounds (648, y0, 24, hb);
    }
    else
    {
        soundButton.setBounds (617, y0, 50, hb);
    }
    midiField.setBounds (710, y0, 89, hb);
}

//==============================================================================
MainScreenPagesComponent::MainScreenPagesComponent (PluginModel& model)
    : pluginModel (model),
      shownPageIndex (model.getCurrentPageIndex())
{
    // Listens from construction, so page changes are tracked even before the view exists.
    pluginModel.addActionListener (this);
}

MainScreenPagesComponent::~MainScreenPagesComponent()
{
    pluginModel.removeActionListener (this);
    // The page view is destroyed here, after the listener is removed.
    pageView.reset();
}

void MainScreenPagesComponent::bind()
{
    // Builds the view only once; later page changes go through showPage.
    if (pageView != nullptr)
        return;
    // The pages belong to a running generation until it ends: the view reads them only after.
    pluginModel.getGeneratorModel().stopGeneration();
    shownPageIndex = pluginModel.getCurrentPageIndex();
    auto* page = pluginModel.getPage (shownPageIndex);
    // With no page at that index there is no view, and a later bind tries again.
    if (page == nullptr)
        return;
    pageView = std::make_unique<PageComponent> (*page, pluginModel);
    addAndMakeVisible (*pageView);
    resized();
}

void MainScreenPagesComponent::showPage (int index)
{
    auto* page = pluginModel.getPage (index);
    // Without a view only the index is stored; bind reads the model's current page when it builds
    // the view.
    if (page == nullptr)
        return; // an index outside the pages keeps the page shown
    shownPageIndex = index;
    if (pageView == nullptr)
        return;
    // Generation stops before the view is pointed at the new page, as in bind.
    pluginModel.getGeneratorModel().stopGeneration();
    pageView->setPageModel (*page);
}

void MainScreenPagesComponent::actionListenerCallback (const juce::String& message)
{
    if (message == "pageChange")
    {
        showPage (pluginModel.getCurrentPageIndex());
        // The model has told the sub-project its new page; its page view follows.
        if (pluginModel.getSubProject() != nullptr)
            pluginModel.refreshSubProject();
    }
    else if (pageView != nullptr && message == "scrollSequencerPageToTop")
        pageView->scrollToTop();
    else if (pageView != nullptr && message == "repaintEverything")
        for (int i = 0; i < pageView->getBody().getNumRows(); ++i)
            pageView->getBody().getRow (i)->repaint();
}

void MainScreenPagesComponent::resized()
{
    if (pageView != nullptr)
        pageView->setBounds (getLocalBounds());
}

//==============================================================================
MainScreenPresetsComponent::MainScreenPresetsComponent (PluginModel& model)
    : pluginModel (model)
{
}

MainScreenPresetsComponent::~MainScreenPresetsComponent()
{
    if (tagBrowser != nullptr)
        tagBrowser->removeActionListener (&pluginModel);
}

void MainScreenPresetsComponent::visibilityChanged()
{
    buildBrowserIfShowing();
}

void MainScreenPresetsComponent::buildBrowserIfShowing()
{
    // The browser is built once, at the first moment the screen is showing; this runs from
    // visibilityChanged and from the main screen's bind.
    if (! isShowing() || tagBrowser != nullptr)
        return;
    tagBrowser = std::make_unique<TagBrowserComponent> (pluginModel.getTagBrowserDataModel(), pluginModel.getDialogs());
    // The plug-in model loads the chosen preset ("newPresetSelected", "tagBrowserDoubleclick").
    tagBrowser->addActionListener (&pluginModel);
    setBrowser (tagBrowser.get());
}

void MainScreenPresetsComponent::setBrowser (juce::Component* newBrowser)
{
    // The old browser is only removed as a child here; tagBrowser owns it.
    if (browser != nullptr)
        removeChildComponent (browser);
    browser = newBrowser;
    if (browser != nullptr)
        addAndMakeVisible (browser);
    resized();
}

void MainScreenPresetsComponent::paint (juce::Graphics& g)
{
    fillWithBackground (*this, g);
}

void MainScreenPresetsComponent::resized()
{
    if (browser == nullptr)
        return;
    // Keeps a 22 px margin at the sides and 10 px at the top and bottom; below 45 by 21 the
    // browser gets zero size rather than a negative one.
    if (getWidth() < 45 || getHeight() < 21)
        browser->setBounds (22, 10, 0, 0);
    else
        browser->setBounds (22, 10, getWidth() - 44, getHeight() - 20);
}

//==============================================================================
MainScreenSettingsComponent::MainScreenSettingsComponent (PluginModel& model)
    : pluginModel (model)
{
    for (int i = 0; i < 4; ++i)
    {
        // Each overlay opens a help page in the system browser.
        overlays[i].onClick = [i] { helpAddress (i).launchInDefaultBrowser(); };
        addAndMakeVisible (overlays[i]);
    }
    aboutLabel.setText ("Brightmoss - https://brightmoss.example/corvalis\n", juce::dontSendNotification);
    aboutLabel.setJustificationType (juce::Justification::centred);
    aboutLabel.setAlpha (0.5f);
    addAndMakeVisible (aboutLabel);
}

juce::URL MainScreenSettingsComponent::helpAddress (int overlay)
{
    switch (overlay)
    {
        // Overlays 0 and 1 open the same page; overlay 3 falls to the default.
        case 0:
        case 1:
            return juce::URL ("https://brightmoss.example/corvalis/quick-start");
        case 2:
            return juce::URL ("https://brightmoss.example/corvalis/sequences");
        default:
            return juce::URL ("https://brightmoss.example/corvalis/manual");
    }
}

void MainScreenSettingsComponent::paint (juce::Graphics& g)
{
    if (pluginModel.hasFatalSettingsError())
    {
        drawFatalError (pluginModel, *this, g);
        return;
    }
    fillWithBackground (*this, g);
    // The background image is centred and drawn only when it loads.
    if (const auto image = componentImage (*this, "more_background_png"); image.isValid())
        g.drawImageAt (image, (getWidth() - image.getWidth()) / 2, (getHeight() - image.getHeight()) / 2);
}

void MainScreenSettingsComponent::resized()
{
    if (pluginModel.hasFatalSettingsError())
        return;
    overlays[0].setBounds (389, 38, 316, 344);
    overlays[1].setBounds (29, 169, 294, 56);
    overlays[2].setBounds (29, 245, 294, 56);
    overlays[3].setBounds (29, 326, 294, 56);
    aboutLabel.setBounds (0, getHeight() - 89, getWidth(), 89);
}

//==============================================================================
MainScreenComponent::MainScreenComponent (PluginModel& model)
    : pluginModel (model),
      header (model),
      pages (model),
      settingsScreen (model),
      presetsScreen (model)
{
    // With the settings folder unwritable the screen only draws the error: no child, and no
    // registration, so the first-start hook does not run from here either.
    if (pluginModel.hasFatalSettingsError())
        return;
    addAndMakeVisible (header);
    addAndMakeVisible (pages);
    // Presets and More start hidden; showCurrentPage sets the visibility of all the screens.
    addChildComponent (settingsScreen);
    addChildComponent (presetsScreen);
    if (auto* subProject = pluginModel.getSubProject(); subProject != nullptr && subProject->getComponent() != nullptr)
    {
        // The sub-project owns its component; this screen only shows it and sizes it.
        subProjectView = subProject->getComponent();
        addChildComponent (*subProjectView);
    }
    pluginModel.addActionListener (this);
    // Sets the first visibility; binding waits until the screen is showing.
    showCurrentPage();
}

MainScreenComponent::~MainScreenComponent()
{
    pluginModel.removeActionListener (this);
}

void MainScreenComponent::bind()
{
    if (bound || pluginModel.hasFatalSettingsError())
        return;
    bound = true;
    header.bind();
    // A hidden pages view is bound later, by showCurrentPage, when screen 0 is chosen.
    if (pages.isVisible())
        pages.bind();
    presetsScreen.buildBrowserIfShowing();
}

void MainScreenComponent::bindIfShowing()
{
    // Binding happens the first time the screen is actually on display, whether it became visible
    // or was placed in a showing parent.
    if (isShowing())
        bind();
}

void MainScreenComponent::visibilityChanged()
{
    bindIfShowing();
}

void MainScreenComponent::parentHierarchyChanged()
{
    bindIfShowing();
}

void MainScreenComponent::showCurrentPage()
{
    const int screen = pluginModel.getMainScreenPage();
    // A sub-project's editor stands in for the three screens; the page that hides it is none of theirs.
    const bool subProjectShown = subProjectView != nullptr && screen != subProjectHiddenPage;
    if (subProjectView != nullptr)
        subProjectView->setVisible (subProjectShown);
    // Without a shown sub-project, exactly one screen is visible for page 0, 1 or 2, and none for
    // any other value.
    pages.setVisible (! subProjectShown && screen == 0);
    presetsScreen.setVisible (! subProjectShown && screen == 1);
    settingsScreen.setVisible (! subProjectShown && screen == 2);
    // Before bind has run, nothing is bound here; bind covers that case.
    if (bound && pages.isVisible())
        pages.bind();
}

void MainScreenComponent::actionListenerCallback (const juce::String& message)
{
    if (message == "mainScreenPageChange")
    {
        if (! pluginModel.hasFatalSettingsError())
            showCurrentPage();
    }
    else if (message == "calledByFullscreenPaint")
    {
        // Hands the full-screen paint notice to the model's first-start page.
        pluginModel.showFirstStartPage();
    }
}

void MainScreenComponent::paint (juce::Graphics& g)
{
    // Without an error the children cover the screen, so nothing is drawn here.
    if (pluginModel.hasFatalSettingsError())
        drawFatalError (pluginModel, *this, g);
}

void MainScreenComponent::resized()
{
    // The header is 50 px high, or the whole height when that is smaller; at height 40 the rest
    // below it has height 0.
    const int t = juce::jmin (getHeight(), 50);
    header.setBounds (0, 0, getWidth(), t);
    const juce::Rectangle<int> rest (0, t, getWidth(), getHeight() - t);
    pages.setBounds (rest);
    presetsScreen.setBounds (rest);
    settingsScreen.setBounds (rest);
    if (subProjectView != nullptr)
        subProjectView->setBounds (rest);
}
