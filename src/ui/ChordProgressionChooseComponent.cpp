/*
 * Builds the chord-choosing page: a column of buttons, a MIDI drop area, a recent-progressions
 * list and the version and settings controls. refresh decides which buttons show and triggers
 * resized when that changes. Every menu, message and file chooser goes through the plug-in model's
 * UserDialogs, and nothing is shown while that is null. Menu answers arrive later through
 * callbacks, so they reach the page through a SafePointer, or reach only the plug-in model.
 * Loading is handed to the ChordProgressionModel.
 */
#include "ui/ChordProgressionChooseComponent.h"

#include "base/TextUtilities.h"
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordProgressionFileData.h"
#include "harmony/ChordProgressionModel.h"
#include "storage/LoadSave.h"
#include "ui/SvgIcons.h"

namespace
{
const juce::Colour buttonColour (0xFF586C8C);
const char* const midiImportFilter = "*.mid; *.midi";
const char* const buildDate = "2022-11-01";

void styleButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, buttonColour);
}

/** The maker's web address from the settings text ("_SLASH_" for "/", "PRODUCTNAME" for the product). */
juce::String makerWebsite (const PluginModel& model)
{
    // If the setting is empty or blank, the built-in default is used. Then each "_SLASH_" becomes
    // "/", and "PRODUCTNAME" becomes the plug-in name in lower case.
    auto text = model.getStringVariable ("infoWebsite", {}).trim();
    if (text.isEmpty())
        text = "https://www.brightmoss.com/PRODUCTNAME";
    return text.replace ("_SLASH_", "/").replace ("PRODUCTNAME", juce::String (JucePlugin_Name).toLowerCase());
}
} // namespace

//==============================================================================
ChordProgressionChooseComponent::ChordProgressionChooseComponent (PluginModel& model)
    : pluginModel (model),
      generatorModel (model.getGeneratorModel()),
      chordProgression (model.getGeneratorModel().getChordProgressionModel()),
      dropArea (model.getGeneratorModel().getChordProgressionModel())
{
    // The cog image is set only if the SVG text yields a drawable; otherwise the button stays
    // without an image.
    if (auto cog = drawableFromSvg (iconSvgText ("iconCog_svg")))
        settingsButton.setImages (cog.get());
    settingsButton.setEdgeIndent (5);
    settingsButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0xFF3A3A3A));
    settingsButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0xFF3A3A3A));
    settingsButton.setTooltip ("UI scaling");
    settingsButton.onClick = [this] { showUiScaleMenu(); };
    addAndMakeVisible (settingsButton);

    versionLabel.setText (versionText(), juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xFF1A1A1A));
    versionLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (versionLabel);

    infoLabel.setText ("Pick one of these options to load a chord progression:", juce::dontSendNotification);
    infoLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (infoLabel);

    for (auto* button : { &generateButton, &factoryButton, &importButton, &loadButton, &testButton })
        styleButton (*button);
    generateButton.onClick = [this] { chordProgression.showGeneratorMenu (true, false); };
    importButton.onClick = [this] { importMidiChordProgression(); };
    loadButton.onClick = [this] { showLoadMenu(); };
    backButton.onClick = [this] { chordProgression.notifyTransformedIsOK(); };
    helpLink.onClick = [this] { showRequirementsBox(); };
    addAndMakeVisible (generateButton);
    // The factory and test buttons start hidden, and resized skips hidden buttons other than
    // import.
    addChildComponent (factoryButton);
    addAndMakeVisible (importButton);
    addAndMakeVisible (loadButton);
    // The back button stays hidden until refresh finds a loaded progression.
    addChildComponent (backButton);
    addAndMakeVisible (helpLink);
    addAndMakeVisible (dropArea);
    addChildComponent (testButton);

    recentLabel.setText ("Recent chord progressions:", juce::dontSendNotification);
    recentLabel.setJustificationType (juce::Justification::centred);
    addChildComponent (recentLabel);
    recentList.setModel (this);
    recentList.setOutlineThickness (1);
    addChildComponent (recentList);

    // These listeners route clicks on the labels to mouseUp, where only the version label acts.
    for (auto* label : { &versionLabel, &infoLabel, &recentLabel })
        label->addMouseListener (this, false);

    // This sets the initial button visibility, so the first layout matches the loaded model.
    refresh();
}

ChordProgressionChooseComponent::~ChordProgressionChooseComponent()
{
    // The list is detached while this object still exists, because the list outlives the
    // destructor body and would otherwise keep a pointer to a model being destroyed.
    recentList.setModel (nullptr);
}

UserDialogs* ChordProgressionChooseComponent::getDialogs() const
{
    return pluginModel.getLoadSave().getUserDialogs();
}

juce::String ChordProgressionChooseComponent::versionText()
{
    return juce::String (JucePlugin_Name) + " v" + JucePlugin_VersionString;
}

juce::String ChordProgressionChooseComponent::displayNameOfProgressionFile (const juce::String& fileName)
{
    auto name = fileName;
    // The check ignores case, so "A##B.CPS" becomes "A:B".
    if (name.endsWithIgnoreCase (".cps"))
        name = name.dropLastCharacters (4);
    return name.replace ("##", ":");
}

//==============================================================================
void ChordProgressionChooseComponent::refresh()
{
    recentNames = chordProgression.listRecentProgressionTexts();
    // Rows appear in the reverse of the model's order; buildLoadMenu reverses the same way so that
    // menu and list agree.
    std::reverse (recentNames.begin(), recentNames.end());
    recentList.updateContent();
    recentList.repaint();

    const bool hasProgression = chordProgression.getCurrentNotes().getNumEvents() > 0;
    const bool hasGenerators = ! chordProgression.getGeneratorNames().isEmpty();
    // This is compared before the visibility changes, so a relayout happens only when the back or
    // generate button actually appears or disappears.
    const bool layoutChanges = backButton.isVisible() != hasProgression || generateButton.isVisible() != hasGenerators;
    backButton.setVisible (hasProgression);
    generateButton.setVisible (hasGenerators);
    if (layoutChanges)
        resized();
}

void ChordProgressionChooseComponent::resized()
{
    const int w = getWidth();
    const bool back = backButton.isVisible();
    const bool help = helpLink.isVisible();
    // With the help link shown, the block moves up 30 pixels if the back button is also shown,
    // otherwise 14. Example: help shown and back hidden give b = -14, top 342, gap 6, and a pitch
    // of 32.
    const int b = ! help ? 0 : (back ? -30 : -14);
    const int top = (! back && ! help) ? b + 369 : b + 356;
    const int gap = back ? 5 : 6;
    const int pitch = 26 + gap;

    int y = top;
    for (auto* button : { &generateButton, &factoryButton, &importButton, &loadButton })
    {
        // Import always takes a slot, even when hidden; the other buttons take one only when
        // visible.
        if (button != &importButton && ! button->isVisible())
            continue;
        button->setBounds (183, y, 258, 26);
        y += pitch;
    }
    // The back button is always given bounds, but the row advances only when it shows, so the help
    // link follows directly under the last visible button.
    backButton.setBounds (183, y, 258, 26);
    if (back)
        y += pitch;

    helpLink.setBounds (226, y + 8, 448, 25);

    int columnButtons = 1;
    // The count starts at 1 for import, so the drop area matches the column's height. Example:
    // generate, load and back visible give 4 × 26 + 3 × 5 = 119.
    for (auto* button : { &generateButton, &factoryButton, &loadButton, &backButton })
        columnButtons += button->isVisible() ? 1 : 0;
    dropArea.setBounds (468, top, 258, columnButtons * 26 + (columnButtons - 1) * gap);

    recentList.setBounds (616, 382, 258, 106);
    recentLabel.setBounds (616, 356, 258, 20);
    versionLabel.setBounds (w - 212, 14, 198, 25);
    settingsButton.setBounds (14, 14, 32, 25);
    infoLabel.setBounds (26, help ? b + 317 : b + 312, 848, 25);
    testButton.setBounds (120, 100, 200, 26);
}

void ChordProgressionChooseComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == &versionLabel)
        showAboutBox();
}

//==============================================================================
void ChordProgressionChooseComponent::addFactoryEntries (const juce::File& folder, int depth,
                                                         juce::Array<UserDialogs::MenuEntry>& entries,
                                                         std::map<int, juce::File>& files, int& nextId)
{
    using Entry = UserDialogs::MenuEntry;

    auto progressions = folder.findChildFiles (juce::File::findFiles, false, "*.cps");
    std::sort (progressions.begin(), progressions.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName().compareNatural (b.getFileName()) < 0; });
    for (const auto& file : progressions)
    {
        // Once this many factory ids are used, no further file item is added here, and every later
        // call adds none either.
        if (nextId - firstFactoryId >= maxFactoryEntries)
            return;
        files[nextId] = file;
        entries.add (Entry::item (nextId++, displayNameOfProgressionFile (file.getFileName())));
    }

    // Sub-folders become submenus of their own: equal names in two folders stay apart, and each
    // item keeps the full path of its file.
    if (depth >= maxFactoryDepth)
        return;
    auto folders = folder.findChildFiles (juce::File::findDirectories, false);
    std::sort (folders.begin(), folders.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName().compareNatural (b.getFileName()) < 0; });
    for (const auto& sub : folders)
    {
        // Links are not followed, so a link pointing back up the tree cannot list it again.
        if (sub.isSymbolicLink())
            continue;
        juce::Array<Entry> subEntries;
        addFactoryEntries (sub, depth + 1, subEntries, files, nextId);
        // Folders without any progression, however deep, produce no empty submenu.
        if (! subEntries.isEmpty())
            entries.add (Entry::subMenu (sub.getFileName(), subEntries));
    }
}

ChordProgressionChooseComponent::LoadMenu ChordProgressionChooseComponent::buildLoadMenu()
{
    using Entry = UserDialogs::MenuEntry;
    LoadMenu menu;
    menu.entries.add (Entry::sectionHeader ("Load chord progression..."));
    menu.entries.add (Entry::item (fromFileId, "... from file (*.cps format)"));
    // Enabled only if the clipboard can be pasted at the moment the menu is built.
    menu.entries.add (Entry::item (fromClipboardId, "... from clipboard", chordProgression.canPasteFromClipboard()));

    juce::Array<Entry> submenus;

    // This refreshes recentNames as refresh does, and the list's rows depend on it.
    recentNames = chordProgression.listRecentProgressionTexts();
    std::reverse (recentNames.begin(), recentNames.end());
    if (! recentNames.isEmpty())
    {
        const auto folder = getLastChordProgressionsFolder();
        juce::Array<Entry> recent;
        for (int i = 0; i < recentNames.size(); ++i)
        {
            // Recent names are resolved against the last chord-progressions folder, giving the
            // full path each item loads.
            menu.files[firstRecentId + i] = folder.getChildFile (recentNames[i]);
            recent.add (Entry::item (firstRecentId + i, displayNameOfProgressionFile (recentNames[i])));
        }
        submenus.add (Entry::subMenu ("Recent chord progressions", recent));
    }

    const auto factoryFolder = getDataFolder().getChildFile ("chord progressions");
    // Offered unless the setting is 0 (the default is 1), and only when the folder exists.
    if (pluginModel.getIntVariable ("factoryChordProgressionsAvailable", 1) != 0 && factoryFolder.isDirectory())
    {
        juce::Array<Entry> factory;
        int nextId = firstFactoryId;
        addFactoryEntries (factoryFolder, 0, factory, menu.files, nextId);
        if (! factory.isEmpty())
            submenus.add (Entry::subMenu ("Factory presets", factory));
    }

    // The separator is added only when at least one submenu follows it.
    if (! submenus.isEmpty())
    {
        menu.entries.add (Entry::separator());
        menu.entries.addArray (submenus);
    }
    return menu;
}

void ChordProgressionChooseComponent::showLoadMenu()
{
    auto* dialogs = getDialogs();
    if (dialogs == nullptr)
        return;
    auto menu = buildLoadMenu();
    // The menu is copied into the callback, so its id-to-file map is still there when the answer
    // comes. If the page is deleted first, the answer is dropped.
    dialogs->showMenu (menu.entries,
                       [page = juce::Component::SafePointer<ChordProgressionChooseComponent> (this), menu] (int id)
                       {
                           if (page != nullptr)
                               page->runLoadMenuItem (menu, id);
                       });
}

void ChordProgressionChooseComponent::runLoadMenuItem (const LoadMenu& menu, int id)
{
    if (id == fromFileId)
    {
        // The file chooser starts in the user's own chord-progressions folder.
        chordProgression.chooseProgressionFile (getOwnChordProgressionsFolder().getFullPathName());
        return;
    }
    if (id == fromClipboardId)
    {
        // Tested again: the clipboard may have changed while the menu was open.
        chordProgression.pasteFromClipboard();
        return;
    }
    // Ids outside the map, such as 0 from a dismissed menu, load nothing.
    const auto found = menu.files.find (id);
    if (found != menu.files.end())
        chordProgression.loadProgressionFile (found->second);
}

//==============================================================================
void ChordProgressionChooseComponent::importMidiChordProgression()
{
    auto* dialogs = getDialogs();
    if (dialogs == nullptr)
        return;

    const auto lastFolder = pluginModel.getStringVariable ("lastMidiImportFolder", {});
    juce::File start;
    // The remembered folder is reused only if it is absolute and still exists; otherwise the
    // chooser gets a default File.
    if (juce::File::isAbsolutePath (lastFolder) && juce::File (lastFolder).isDirectory())
        start = juce::File (lastFolder);

    // The answer may come after this page is gone; the plug-in model owns the dialogs, so it is
    // still there when an answer comes.
    dialogs->chooseFileToOpenAsync ("Choose a MIDI chord progression...", start, midiImportFilter,
                                    [plugin = &pluginModel] (const juce::File& file)
                                    {
                                        // A cancelled chooser gives an empty File, and that case
                                        // does nothing.
                                        if (file == juce::File() || ! file.existsAsFile())
                                            return;
                                        auto& progression = plugin->getGeneratorModel().getChordProgressionModel();
                                        progression.loadMidiFileAsProgression (file.getFullPathName());
                                        // The folder is remembered and the settings written only
                                        // after the load was started.
                                        plugin->setStringVariable ("lastMidiImportFolder",
                                                                   file.getParentDirectory().getFullPathName());
                                        plugin->getLoadSave().writeSettings();
                                    });
}

void ChordProgressionChooseComponent::showUiScaleMenu()
{
    auto* dialogs = getDialogs();
    if (dialogs == nullptr)
        return;

    using Entry = UserDialogs::MenuEntry;
    // The stored factor is rounded to whole percent. For example, 1.25 gives 125, which matches no
    // entry, so nothing is ticked.
    const int current = juce::roundToInt (pluginModel.getDoubleVariable ("uiScaleFactor", 1.0) * 100.0);
    juce::Array<Entry> entries;
    entries.add (Entry::sectionHeader ("UI scaling"));
    for (int i = 0; i < 16; ++i)
    {
        // Ids 1 … 16 stand for 50 % … 200 % in steps of 10, and the entry equal to the current
        // value is ticked.
        const int percent = 50 + 10 * i;
        entries.add (Entry::item (i + 1, juce::String (percent) + "%", true, percent == current));
    }
    dialogs->showMenu (entries,
                       [plugin = &pluginModel] (int id)
                       {
                           // Id 0 from a dismissed menu, or any id outside the range, leaves the
                           // scale unchanged. For example, id 6 gives 100 %.
                           if (id >= 1 && id <= 16)
                               plugin->applyUiScaleFactor ((50 + 10 * (id - 1)) / 100.0);
                       });
}

void ChordProgressionChooseComponent::showAboutBox()
{
    if (auto* dialogs = getDialogs())
        dialogs->showMessage ("About " + versionText(), juce::String ("Build date: ") + buildDate + "\n\n" + JucePlugin_Name
                                                            + " is made by " + JucePlugin_Manufacturer + ".\n"
                                                            + makerWebsite (pluginModel));
}

void ChordProgressionChooseComponent::showRequirementsBox()
{
    if (auto* dialogs = getDialogs())
        dialogs->showMessage ("MIDI import requirements", "When you import a MIDI chord file, it should look like this:      \n\n"
                                                          "1) Contains only chords, no melodies.\n"
                                                          "2) Contains only one MIDI channel with data.\n"
                                                          "3) All notes are quantized to 16th notes.\n"
                                                          "4) Recommended: Dedicated bass notes.");
}

//==============================================================================
int ChordProgressionChooseComponent::getNumRows()
{
    // Rows follow recentNames, so refresh must update it before updateContent.
    return recentNames.size();
}

void ChordProgressionChooseComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto& lookAndFeel = getLookAndFeel();
    if (selected)
        g.fillAll (lookAndFeel.findColour (juce::TextEditor::highlightColourId));
    g.setColour (lookAndFeel.findColour (juce::Label::textColourId));
    // The font is 65 % of the row height, and the text is inset 5 pixels and cut to fit.
    g.setFont ((float)height * 0.65f);
    g.drawText (displayNameOfProgressionFile (recentNames[row]), 5, 0, width - 5, height, juce::Justification::centredLeft, true);
}

void ChordProgressionChooseComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // Double-clicks on empty space or on stale rows are ignored.
    if (! juce::isPositiveAndBelow (row, recentNames.size()))
        return;
    // Straight to the patches: the recent progression was accepted before.
    const auto file = getLastChordProgressionsFolder().getChildFile (recentNames[row]);
    // A file that has gone since it was listed does nothing. The text read is capped at the
    // file-data byte limit and trimmed before it is applied.
    if (file.existsAsFile())
        chordProgression.setFromCpsText (readTextFile (file, ChordProgressionFileData::maxFileBytes).trim(), true);
}
