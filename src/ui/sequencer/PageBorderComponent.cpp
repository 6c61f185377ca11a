/*
 * Runs the control strip above a sequencer page: swing and octave sliders, an 8th/16th swing
 * toggle, a scale chooser, a preset list, a "New.." button and the clipboard and settings menu
 * buttons. The component listens to the current PageModel and to the PluginModel. updateFromModel
 * copies the page's values into the controls without sending notifications, so the change
 * callbacks fire only on user edits. setPageModel swaps the page by moving the listener,
 * rebuilding the scale chooser and refreshing the controls. Each menu callback holds a SafePointer
 * and the page the menu opened for, and drops its action when either has changed; the layout
 * differs when a sub-project is installed.
 */
#include "ui/sequencer/PageBorderComponent.h"

#include "base/ContainerText.h"
#include "base/UserDialogs.h"
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "core/PluginTheme.h"
#include "core/PluginWindow.h"
#include "patterns/InputTransformer.h"
#include "patterns/PageModel.h"
#include "storage/LoadSave.h"
#include "storage/PageFileService.h"
#include "storage/PresetFolders.h"
#include "subprojects/SubProject.h"
#include "ui/SvgIcons.h"
#include "ui/sequencer/SequencerFileDialogs.h"

namespace
{
using MenuEntry = UserDialogs::MenuEntry;

void setBorderIcon (juce::DrawableButton& button, const char* resource)
{
    // When no drawable comes back from the SVG, the button is left without images.
    if (auto drawable = drawableFromSvg (iconSvgText (resource)))
        button.setImages (drawable.get());
}
} // namespace

PageBorderComponent::PageBorderComponent (PageModel& p, PluginModel& model, bool showPresetList)
    : page (&p),
      pluginModel (model)
{
    addAndMakeVisible (presetList);
    presetList.getList().setJustificationType (juce::Justification::centred);
    presetList.getList().onChange = [this] { loadSelectedPreset(); };
    if (showPresetList)
    {
        // Forcing fills the list even when currentFolder already equals the root folder name "".
        fillPresetList ("", true);
        // Id 1 is always the header entry that fillPresetList adds first.
        presetList.getList().setSelectedId (1, juce::dontSendNotification);
    }
    else
    {
        // While the list is hidden, updateFromModel skips syncing it, and the layout without a
        // sub-project skips its bounds.
        presetList.setVisible (false);
    }

    // Must come before updateFromModel, which updates the chooser.
    rebuildScaleChooser();

    requiredLabel.setColour (juce::Label::textColourId, juce::Colour (0xFF45B46A));
    addChildComponent (requiredLabel);
    addAndMakeVisible (octaveLabel);
    addAndMakeVisible (swingLabel);
    // Shown only by updateFromModel, when the page has content and showTonic is set.
    addChildComponent (tonicLabel);

    for (auto* button : { &eighthButton, &sixteenthButton })
    {
        // The shared radio group keeps exactly one of the two swing buttons on.
        button->setRadioGroupId (237772);
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF45B46A));
        addAndMakeVisible (button);
    }
    eighthButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    sixteenthButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    // Clicking the button that is already on reaches setSwingType, which then returns early.
    eighthButton.onClick = [this] { setSwingType (8); };
    sixteenthButton.onClick = [this] { setSwingType (16); };

    swingSlider.setSliderStyle (juce::Slider::LinearBar);
    swingSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    swingSlider.setRange (0.5, 0.8, 0.01);
    // The value pops up while dragging and on hover, and the hover popup closes after 2000 ms.
    swingSlider.setPopupDisplayEnabled (true, true, this, 2000);
    swingSlider.setTextValueSuffix (" swing amount");
    swingSlider.setColour (juce::Slider::trackColourId, juce::Colour (0xFF45B46A));
    swingSlider.onValueChange = [this] { setSwingFromSlider (swingSlider.getValue()); };
    addAndMakeVisible (swingSlider);

    octaveSlider.setSliderStyle (juce::Slider::LinearBar);
    octaveSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // Whole steps from -4 to 4, so the int cast in setOctaveFromSlider loses nothing.
    octaveSlider.setRange (-4.0, 4.0, 1.0);
    octaveSlider.setLookAndFeel (&octaveLook);
    octaveSlider.setColour (juce::Slider::trackColourId, juce::Colour (0xFF45B46A));
    octaveSlider.onValueChange = [this] { setOctaveFromSlider (octaveSlider.getValue()); };
    addAndMakeVisible (octaveSlider);

    // "New.." shows once the listing of the new presets (off the message thread) has found one.
    addChildComponent (newButton);
    newButton.onClick = [this] { showNewPresetsMenu(); };
    newPresetsListing.list ([this] (const juce::Array<juce::File>& files) { newButton.setVisible (! files.isEmpty()); });

    setBorderIcon (clipboardButton, "iconClipboard_svg");
    setBorderIcon (settingsButton, "iconCog_svg");
    clipboardButton.onClick = [this] { showClipboardMenu(); };
    settingsButton.onClick = [this] { showSettingsMenu(); };
    addAndMakeVisible (clipboardButton);
    addAndMakeVisible (settingsButton);

    // Both registrations are undone in the destructor.
    page->addActionListener (this);
    pluginModel.addActionListener (this);
    updateFromModel();
}

PageBorderComponent::~PageBorderComponent()
{
    page->removeActionListener (this);
    pluginModel.removeActionListener (this);
    // The slider has to let go of octaveLook before that member is destroyed.
    octaveSlider.setLookAndFeel (nullptr);
}

void PageBorderComponent::rebuildScaleChooser()
{
    const auto* subProject = pluginModel.getSubProject();
    // Without a sub-project, mode 0 is used.
    scaleChooserMode = subProject != nullptr ? subProject->getScaleChooserMode() : 0;
    // The new chooser is bound to the current page's scale model and replaces the old one, so it
    // has to be rebuilt whenever the page changes.
    scaleChooser = std::make_unique<ScaleChooserComponent> (*page->getScaleModel(), scaleChooserMode);
    addAndMakeVisible (*scaleChooser);
    // Places the new chooser; its bounds depend on scaleChooserMode.
    resized();
}

void PageBorderComponent::setPageModel (PageModel& newPage)
{
    // Setting the same page again does nothing.
    if (&newPage == page)
        return;
    page->removeActionListener (this);
    page = &newPage;
    page->addActionListener (this);
    rebuildScaleChooser();
    updateFromModel();
    // Tells the new page's other listeners to refresh their display from it.
    page->sendActionMessage ("pageModelSetDisplayFromModel");
}

void PageBorderComponent::updateFromModel()
{
    // dontSendNotification keeps these writes from calling setSwingFromSlider and the other
    // callbacks back into the model.
    swingSlider.setValue (page->getSwing(), juce::dontSendNotification);
    octaveSlider.setValue (page->getOctShift(), juce::dontSendNotification);
    (page->getSwingType() == 16 ? sixteenthButton : eighthButton).setToggleState (true, juce::dontSendNotification);

    if (presetList.isVisible())
    {
        // Backslashes become slashes, so "Drums\Kick" gives folder "Drums" and bare name "Kick"; a
        // name without a slash stays in the root folder.
        const auto name = page->getPresetName().replaceCharacter ('\\', '/');
        juce::String folder, bare = name;
        if (name.contains ("/"))
        {
            folder = name.upToFirstOccurrenceOf ("/", false, false);
            bare = name.fromFirstOccurrenceOf ("/", false, false);
        }
        if (folder != currentFolder)
            fillPresetList (folder, false);
        auto& list = presetList.getList();
        if (name.isNotEmpty())
        {
            // A bare name that matches no item leaves selected id 0, so the header is shown in its
            // place.
            list.setText (bare, juce::dontSendNotification);
            if (list.getSelectedId() == 0)
                list.setSelectedId (1, juce::dontSendNotification);
        }
        else
        {
            list.setSelectedId (1, juce::dontSendNotification);
        }
    }

    // The scale chooser and the tonic label are shown only for a page with content.
    const bool content = page->hasContent();
    if (scaleChooser != nullptr)
    {
        scaleChooser->setVisible (content);
        scaleChooser->updateFromModel();
    }
    tonicLabel.setVisible (content && showTonic);
}

// The list is laid out in a fixed order: the header, then either "[ .. ]" (inside a folder) or one
// "[ name ]" entry per package folder (at the root), then that folder's presets, with ids counted
// up from 1.
void PageBorderComponent::fillPresetList (const juce::String& folder, bool force)
{
    // Refills happen only on a folder change, unless forced.
    if (folder == currentFolder && ! force)
        return;
    currentFolder = folder;
    auto& list = presetList.getList();
    list.clear (juce::dontSendNotification);
    int nextId = 1;
    if (folder.isNotEmpty())
    {
        list.addItem ("< Presets in '" + folder + "' >", nextId++);
        list.addItem ("[ .. ]", nextId++);
    }
    else
    {
        list.addItem ("< Presets >", nextId++);
        for (const auto& packageFolder : listPackageFolders())
            list.addItem ("[ " + packageFolder + " ]", nextId++);
    }
    for (const auto& name : listPresetNames (folder))
        list.addItem (name, nextId++);
}

void PageBorderComponent::loadSelectedPreset()
{
    // Entries are told apart by their text: "[ " marks a folder, "< " marks the header, and
    // anything else is a preset name.
    const auto text = presetList.getList().getText();
    juce::String name;
    if (text.contains ("[ "))
    {
        // "[ Drums ]" gives "Drums"; "[ .. ]" goes back to the root folder.
        auto folder = text.fromFirstOccurrenceOf ("[ ", false, false).upToLastOccurrenceOf (" ]", false, false);
        if (folder == "..")
            folder = {};
        fillPresetList (folder, false);
        // After opening a folder, its first existing preset is loaded.
        name = pickFirstExistingPreset (folder);
    }
    else if (text.contains ("< "))
    {
        // Choosing the header loads the first preset of the folder shown.
        name = pickFirstExistingPreset (currentFolder);
    }
    else
    {
        name = text;
    }
    // An empty name, such as a folder with no presets, loads nothing.
    if (name.isEmpty())
        return;
    // currentFolder already names the folder just opened, so "Kick" in "Drums" loads
    // presets/Drums/Kick.pge and becomes the page's preset name "Drums/Kick".
    if (currentFolder.isNotEmpty())
        name = currentFolder + "/" + name;
    loadPresetFile (getPresetsFolder().getChildFile (name + ".pge"), name, true);
}

void PageBorderComponent::loadPresetFile (const juce::File& file, const juce::String& presetName, bool rename)
{
    // Only files inside the presets folders are read.
    if (! file.existsAsFile() || ! (isInsideFolder (file, getPresetsFolder()) || isInsideFolder (file, getNewPresetsFolder())))
        return;
    // An installed sub-project hears of a preset load before it happens.
    if (auto* subProject = pluginModel.getSubProject())
        subProject->beforePageFileLoad();
    auto& loadSave = pluginModel.getLoadSave();
    if (loadSave.loadPageFile (*page, file, false, true))
    {
        // The new-presets menu passes false, so loading from it leaves the page's preset name
        // unchanged.
        if (rename)
            page->setPresetName (presetName);
    }
    else if (loadSave.getLastError().isNotEmpty())
    {
        if (auto* boxes = dialogs())
            boxes->showMessage ("Attention", "Couldn't load file. Reason:\n" + loadSave.getLastError());
    }
}

void PageBorderComponent::setSwingType (int type)
{
    if (page->getSwingType() == type)
        return;
    page->setSwingType (type);
    // Triggered patterns are released before the swing-type change is announced.
    pluginModel.releaseAllTriggeredPatterns();
    page->sendGuarded ("swingTypeChange");
}

void PageBorderComponent::setSwingFromSlider (double value)
{
    // Only a changed value is written to the page.
    if (value != page->getSwing())
        page->setSwing (value);
}

void PageBorderComponent::setOctaveFromSlider (double value)
{
    if ((int)value != page->getOctShift())
        page->setOctShift ((int)value);
}

juce::String PageBorderComponent::pageClipboardText() const
{
    // A null element gives empty text, and the copy menu item then copies nothing.
    auto element = pluginModel.getLoadSave().writePageXml (*page, pluginModel.getCurrentPageIndex(), true);
    if (element == nullptr)
        return {};
    // Page data under a tag the clipboard paste reads back.
    return encodeContainer (LoadSave::toDocumentText (*element), "lyp1");
}

UserDialogs* PageBorderComponent::dialogs() const
{
    return pluginModel.getLoadSave().getUserDialogs();
}

void PageBorderComponent::runClipboardItem (int item)
{
    auto& files = pluginModel.getPageFiles();
    auto* clipboard = dialogs();
    // These numbers match the menu ids in showClipboardMenu; "Load page" (5) and "Import package"
    // (7) both open the preset file chooser.
    switch (item)
    {
        case 1:
            if (const auto text = pageClipboardText(); text.isNotEmpty() && clipboard != nullptr)
                clipboard->copyToClipboard (text);
            break;
        case 2:
            if (clipboard != nullptr)
                pluginModel.getLoadSave().pasteContainerText (*page, clipboard->getClipboardText(), true);
            break;
        case 3:
            files.copyPageToBuffer (*page, pluginModel.getCurrentPageIndex(), false);
            break;
        case 4:
            files.pastePageFromBuffer (*page, false);
            break;
        case 5:
        case 7:
            SequencerFileDialogs::choosePresetFileToLoad (pluginModel, *page);
            break;
        case 6:
            SequencerFileDialogs::choosePresetFileToSave (pluginModel, *page);
            break;
        default:
            break;
    }
}

void PageBorderComponent::showClipboardMenu()
{
    // "Paste page" is enabled only while the page buffer holds something.
    const bool canPastePage = pluginModel.getPageFiles().getPageBuffer (false).isNotEmpty();
    juce::Array<MenuEntry> entries{ MenuEntry::item (1, "Copy to clipboard"),
                                    MenuEntry::item (2, "Paste from clipboard"),
                                    MenuEntry::separator(),
                                    MenuEntry::item (3, "Copy page"),
                                    MenuEntry::item (4, "Paste page", canPastePage),
                                    MenuEntry::item (5, "Load page"),
                                    MenuEntry::item (6, "Save page"),
                                    MenuEntry::separator(),
                                    MenuEntry::item (7, "Import package") };
    if (auto* menus = dialogs())
        menus->showMenu (entries,
                         [safe = juce::Component::SafePointer<PageBorderComponent> (this), shown = page] (int item)
                         {
                             // A menu opened for one page does nothing if setPageModel has
                             // switched pages before the choice arrives.
                             if (safe != nullptr && safe->page == shown)
                                 safe->runClipboardItem (item);
                         });
}

void PageBorderComponent::showSettingsMenu()
{
    auto* window = pluginModel.getWindow();
    juce::StringArray themes;
    juce::String currentTheme;
    if (window != nullptr)
    {
        themes = window->getTheme().getThemeNames();
        currentTheme = window->getTheme().getCurrentThemeName();
    }
    juce::Array<MenuEntry> entries;
    // Theme i gets id i + 1 and is ticked if it is the current theme; with three themes, Default
    // CFX takes id 4.
    for (int i = 0; i < themes.size(); ++i)
        entries.add (MenuEntry::item (i + 1, "Theme: " + themes[i], true, themes[i] == currentTheme));
    if (! themes.isEmpty())
        entries.add (MenuEntry::separator());
    const int defaultCfx = themes.size() + 1;
    // Default CFX appears only when the variable is exactly 1, and it is ticked while the
    // transformer has text.
    if (pluginModel.getIntVariable ("enableDefaultCFX", 0) == 1)
        entries.add (
            MenuEntry::item (defaultCfx, "Default CFX", true, pluginModel.getInputTransformer()->getText().isNotEmpty()));
    auto* menus = dialogs();
    // With no entries or no dialogs, no menu opens.
    if (entries.isEmpty() || menus == nullptr)
        return;

    menus->showMenu (entries,
                     [safe = juce::Component::SafePointer<PageBorderComponent> (this), themes, defaultCfx] (int item)
                     {
                         // An item of 0 or below does nothing.
                         if (safe == nullptr || item <= 0)
                             return;
                         auto& model = safe->pluginModel;
                         if (item == defaultCfx)
                         {
                             auto* parent = model.getWindow() != nullptr ? &model.getWindow()->getFullScreenComponent() : nullptr;
                             InputTransformer::showMenu (model.getInputTransformer()->getText(), parent, &model, true,
                                                         [safe] (const juce::String& result)
                                                         {
                                                             // "cancel" leaves everything as it was; any other
                                                             // result is applied to the transformer and the
                                                             // model's text, written to the settings, and then
                                                             // the page refreshes its display.
                                                             if (safe == nullptr || result == "cancel")
                                                                 return;
                                                             auto& m = safe->pluginModel;
                                                             m.getInputTransformer()->setFromText (result);
                                                             m.setInputTransformText (result);
                                                             m.getLoadSave().writeSettings();
                                                             safe->page->sendActionMessage ("pageModelSetDisplayFromModel");
                                                         });
                             return;
                         }
                         if (auto* window = model.getWindow();
                             window != nullptr && juce::isPositiveAndBelow (item - 1, themes.size()))
                         {
                             // Selects the theme, repaints the whole full-screen component and
                             // broadcasts the settings change.
                             window->getTheme().select (themes[item - 1], true);
                             window->getFullScreenComponent().repaint();
                             PluginModel::broadcastSettingsChange();
                         }
                     });
}

void PageBorderComponent::showNewPresetsMenu()
{
    // The folder is listed afresh on the listing's thread; the menu opens when the list is in.
    newPresetsListing.list (
        [this] (const juce::Array<juce::File>& files)
        {
            // The button is hidden if the folder has emptied since it was shown.
            newButton.setVisible (! files.isEmpty());
            showNewPresetsMenu (files);
        });
}

void PageBorderComponent::showNewPresetsMenu (const juce::Array<juce::File>& files)
{
    juce::Array<MenuEntry> entries;
    // Ids are file index + 1, so item - 1 indexes files.
    for (int i = 0; i < files.size(); ++i)
        entries.add (MenuEntry::item (i + 1, files[i].getFileNameWithoutExtension()));
    auto* menus = dialogs();
    if (menus == nullptr)
        return;
    menus->showMenu (entries,
                     [safe = juce::Component::SafePointer<PageBorderComponent> (this), files, shown = page] (int item)
                     {
                         // The choice is dropped if the component is gone, the page has changed or
                         // the item is outside the list.
                         if (safe == nullptr || safe->page != shown || ! juce::isPositiveAndBelow (item - 1, files.size()))
                             return;
                         // Files from this folder pass the check in loadPresetFile, and the page
                         // keeps its preset name.
                         safe->loadPresetFile (files[item - 1], {}, false);
                     });
}

void PageBorderComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The fill starts one pixel down; jmax keeps the height from going negative for a zero-height
    // strip.
    const juce::Rectangle<int> area (0, 1, w, juce::jmax (0, h - 1));
    g.setColour (juce::Colour (0xFF3B3F40));
    g.fillRect (area);
    g.setColour (juce::Colour (0xFF101010));
    g.drawRect (area, 1);
    // A 2-pixel dark line runs across the top edge.
    g.fillRect (0, 0, w, 2);
}

void PageBorderComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // Centres a 26-pixel row in the h - 1 pixels below the top line: h = 42 gives y0 = (41-26)/2 =
    // 7 and hb = 41-14 = 27.
    const int y0 = (h - 1 - 26) / 2, hb = (h - 1) - 2 * y0;
    if (const auto* subProject = pluginModel.getSubProject())
    {
        // The sub-project's page view: the controls move left, the sliders it does not want
        // (with their labels and the swing grid) move out of sight below the strip, and the
        // preset list takes the place of "New..".
        const bool octave = subProject->getPageViewShowRaster() != 0, swing = subProject->getPageViewShowSwing() != 0;
        // y = 1000 puts a row out of sight; with both rows shown, swing sits at 13 and octave at
        // 27, and a single shown row sits at 20.
        const int ys = swing ? (octave ? 13 : 20) : 1000, yo = octave ? (swing ? 27 : 20) : 1000;
        octaveSlider.setBounds (89, yo, 101, 11);
        swingSlider.setBounds (89, ys, 66, 11);
        eighthButton.setBounds (158, ys, 16, 11);
        sixteenthButton.setBounds (174, ys, 16, 11);
        swingLabel.setBounds (31, ys - 1, 53, 12);
        octaveLabel.setBounds (31, yo, 53, 12);
        // Mode 1 splits the height: with hb = 26, the chooser is 14 high and the tonic label
        // starts at y0 + 15 and is 11 high.
        const int x = scaleChooserMode == 1 ? 200 : 231;
        if (scaleChooser != nullptr)
            scaleChooser->setBounds (x, y0, 200, scaleChooserMode == 1 ? hb / 2 + 1 : hb);
        if (scaleChooserMode == 1)
            tonicLabel.setBounds (200, y0 + hb - hb / 2 + 2, 200, hb - hb / 2 - 2);
        requiredLabel.setBounds (x + 202, y0, 200, hb);
        presetList.setBounds (w - 424, y0, 290, hb);
    }
    else
    {
        octaveSlider.setBounds (131, 27, 101, 11);
        swingSlider.setBounds (131, 13, 66, 11);
        eighthButton.setBounds (200, 13, 16, 11);
        sixteenthButton.setBounds (216, 13, 16, 11);
        swingLabel.setBounds (73, 12, 53, 12);
        octaveLabel.setBounds (73, 27, 53, 12);
        if (scaleChooser != nullptr)
            scaleChooser->setBounds (273, y0, 200, hb);
        requiredLabel.setBounds (475, y0, 200, hb);
        // "New.." has bounds only in the layout without a sub-project.
        newButton.setBounds (w - 166, y0, 53, hb);
        if (presetList.isVisible())
            presetList.setBounds (w - 424, y0, 290, hb);
    }
    settingsButton.setBounds (w - 105, y0, 35, hb);
    clipboardButton.setBounds (w - 62, y0, 35, hb);
    // The settings button is made visible on every layout pass.
    settingsButton.setVisible (true);
}

void PageBorderComponent::followSubProject()
{
    const auto* subProject = pluginModel.getSubProject();
    const int mode = subProject != nullptr ? subProject->getScaleChooserMode() : 0;
    // The chooser is rebuilt only when the mode has changed or there is none; otherwise it only
    // needs relaying out, because the positions depend on the sub-project.
    if (mode != scaleChooserMode || scaleChooser == nullptr)
        rebuildScaleChooser();
    else
        resized();
}

std::unique_ptr<juce::Component> createEmbeddedPageView (PluginModel& model, PageModel& page)
{
    // The embedded view always shows the preset list.
    return std::make_unique<PageBorderComponent> (page, model, true);
}

void showPageInEmbeddedPageView (juce::Component& pageView, PageModel& page)
{
    // Views of any other type are left alone.
    if (auto* header = dynamic_cast<PageBorderComponent*> (&pageView))
    {
        // Switches the page first, so the following sub-project check works on the chooser of the
        // new page.
        header->setPageModel (page);
        header->followSubProject();
    }
}
