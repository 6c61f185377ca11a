/*
 * Runs the MIDI converter screen by wiring its buttons, group buttons and combo boxes to the
 * shared MidiConverterModel and mirroring the model back into them on every model message. Each
 * message refreshes the controls at once and schedules an async update, so handleAsyncUpdate
 * writes the target pattern once per burst of messages. Both ways of closing go through
 * endConversion, which cancels any queued write before the target is cleared and the screen hides.
 * Combo box item ids carry the group values shifted by converterMenuIdOffset.
 */
#include "ui/sequencer/MidiConverterComponent.h"

#include "base/UserDialogs.h"
#include "core/PluginModel.h"
#include "patterns/MidiConverterModel.h"
#include "storage/LoadSave.h"

namespace
{
/** The boxes show a group setting as an item id of value + 100. */
constexpr int converterMenuIdOffset = 100;
} // namespace

MidiConverterComponent::MidiConverterComponent (PluginModel& plugin, bool isImport)
    : pluginModel (plugin),
      converter (plugin.getMidiConverterModel()),
      importMode (isImport),
      view (plugin, plugin.getMidiConverterModel())
{
    // The component listens to the model for its whole life; the destructor removes the listener
    // again.
    converter.addActionListener (this);
    addAndMakeVisible (view);

    // importMode only changes this button's text; in both modes the button runs importAndClose.
    if (importMode)
        importButton.setButtonText ("Import");
    importButton.onClick = [this] { importAndClose(); };
    addAndMakeVisible (importButton);

    // Cancel runs applyAndClose, which puts the pattern's text from before back and then ends the
    // conversion.
    cancelButton.onClick = [this] { applyAndClose(); };
    resetButton.onClick = [this] { converter.resetNotes(); };
    selectAllButton.onClick = [this] { converter.selectAllNotes(); };
    openButton.onClick = [this] { openMidiFile(); };
    for (auto* button : { &cancelButton, &resetButton, &selectAllButton, &openButton })
        addAndMakeVisible (button);

    // A click flips the button's own state and the model's setting; refreshFromModel then sets the
    // button from the model again, so the two stay in step.
    sustainButton.setClickingTogglesState (true);
    sustainButton.setToggleState (converter.getSustainHandling(), juce::dontSendNotification);
    sustainButton.onClick = [this] { converter.toggleSustainHandling(); };
    addAndMakeVisible (sustainButton);
    actionsButton.onClick = [this] { showActionsMenu(); };
    addAndMakeVisible (actionsButton);

    // One button per group, coloured like its notes in the piano roll; clicking makes that group
    // current, and refreshFromModel marks the current one with "x".
    for (int group = 0; group < MidiConverterModel::numGroups; ++group)
    {
        auto* button = groupButtons.add (new juce::TextButton());
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (MidiConverterModel::groupColour (group)));
        button->onClick = [this, group] { converter.setCurrentGroupId (group); };
        addAndMakeVisible (button);
    }

    const auto addItems = [] (juce::ComboBox& box, std::initializer_list<std::pair<const char*, int>> items)
    {
        box.setJustificationType (juce::Justification::centred);
        // JUCE combo box ids must not be 0, so each value is stored plus 100: "Octave: 0" becomes
        // id 100 and "Repeat: Forever" (-2) becomes id 98.
        for (const auto& [text, value] : items)
            box.addItem (text, value + converterMenuIdOffset);
    };
    addItems (octaveBox,
              { { "Octave: +2", 2 }, { "Octave: +1", 1 }, { "Octave: 0", 0 }, { "Octave: -1", -1 }, { "Octave: -2", -2 } });
    addItems (repeatBox, { { "Repeat: Normal", 0 }, { "Repeat: Stop", -1 }, { "Repeat: Forever", -2 } });
    addItems (modeBox, { { "Mode: Input notes", 1 },
                         { "Mode: All input notes together", 2 },
                         { "Mode: Scale", 3 },
                         { "Mode: Scale (safe)", 4 },
                         { "Mode: Input notes + scale", 5 },
                         { "Mode: Input notes + scale (safe)", 6 },
                         { "Mode: Bass note + scale", 7 },
                         { "Mode: Bass note + scale (safe)", 8 } });

    // A box sets the current group's value when the choice differs from it.
    const auto onChoice =
        [this] (juce::ComboBox& box, int (MidiConverterGroupModel::*get)() const, void (MidiConverterGroupModel::*set) (int))
    {
        // The handler holds a reference to the box; the boxes are members, so the box lives as
        // long as its handler.
        box.onChange = [this, &box, get, set]
        {
            auto* group = converter.getCurrentGroup();
            const int id = box.getSelectedId();
            // Id 0 means nothing is selected; an unchanged value is not set again. Example: with
            // octave +1 shown (id 101), picking "Octave: -1" (id 99) calls setOctave (-1).
            if (group != nullptr && id != 0 && id - converterMenuIdOffset != (group->*get)())
                (group->*set) (id - converterMenuIdOffset);
        };
        addAndMakeVisible (box);
    };
    onChoice (modeBox, &MidiConverterGroupModel::getInputMode, &MidiConverterGroupModel::setInputMode);
    onChoice (octaveBox, &MidiConverterGroupModel::getOctave, &MidiConverterGroupModel::setOctave);
    onChoice (repeatBox, &MidiConverterGroupModel::getRunMode, &MidiConverterGroupModel::setRunMode);

    refreshFromModel();
}

MidiConverterComponent::~MidiConverterComponent()
{
    // Cancelling first keeps a queued rewrite from running while the component is torn down.
    cancelPendingUpdate();
    converter.removeActionListener (this);
}

//==============================================================================
void MidiConverterComponent::actionListenerCallback (const juce::String&)
{
    // The controls follow at once; several messages before the message loop turns give only one
    // handleAsyncUpdate.
    refreshFromModel();
    // The target follows the model; the rewrite waits until the messages sent so far are in.
    triggerAsyncUpdate();
}

void MidiConverterComponent::handleAsyncUpdate()
{
    // Once the conversion has ended there is no target, and a late update writes nothing.
    if (converter.hasTargetPattern())
        converter.writeToTargetPattern();
}

void MidiConverterComponent::refreshFromModel()
{
    const int current = converter.getCurrentGroupId();
    for (int i = 0; i < groupButtons.size(); ++i)
        groupButtons[i]->setButtonText (i == current ? "x" : "");

    // Without a current group the boxes keep their choice; dontSendNotification keeps their
    // onChange handlers from writing back into the model.
    if (const auto* group = converter.getCurrentGroup())
    {
        modeBox.setSelectedId (group->getInputMode() + converterMenuIdOffset, juce::dontSendNotification);
        repeatBox.setSelectedId (group->getRunMode() + converterMenuIdOffset, juce::dontSendNotification);
        octaveBox.setSelectedId (group->getOctave() + converterMenuIdOffset, juce::dontSendNotification);
    }
    sustainButton.setToggleState (converter.getSustainHandling(), juce::dontSendNotification);

    view.takeDisplayValuesFromModel();
    view.repaint();
}

void MidiConverterComponent::endConversion()
{
    // Cancelling before the target is cleared keeps a queued rewrite from landing after the
    // conversion has ended.
    cancelPendingUpdate();
    converter.clearTargetPattern();
    setVisible (false);
}

void MidiConverterComponent::applyAndClose()
{
    // Only a shown screen with an open conversion restores; closing the editor while the screen is
    // hidden leaves the pattern as it is.
    if (isVisible() && converter.hasTargetPattern())
        converter.restoreTargetPattern();
    endConversion();
}

void MidiConverterComponent::importAndClose()
{
    converter.applyToTargetPattern (false);
    endConversion();
}

void MidiConverterComponent::openMidiFile()
{
    auto* dialogs = pluginModel.getLoadSave().getUserDialogs();
    if (dialogs == nullptr)
        return;

    // The remembered folder is used only when it is an absolute path that still exists; otherwise
    // the chooser gets a default File.
    const auto lastFolder = pluginModel.getStringVariable ("lastMidiPatternImportFolder", {});
    juce::File start;
    if (juce::File::isAbsolutePath (lastFolder) && juce::File (lastFolder).exists())
        start = juce::File (lastFolder);

    // The plug-in model owns the dialogs and the converter: both are there when the answer comes.
    dialogs->chooseFileToOpenAsync ("Choose a MIDI file...", start, "*.mid; *.midi",
                                    [plugin = &pluginModel] (const juce::File& file)
                                    {
                                        // An empty File or a missing file means nothing was
                                        // chosen, and nothing changes.
                                        if (file == juce::File() || ! file.existsAsFile())
                                            return;
                                        plugin->getMidiConverterModel().loadMidiFile (file.getFullPathName());
                                        plugin->setStringVariable ("lastMidiPatternImportFolder",
                                                                   file.getParentDirectory().getFullPathName());
                                        // Writing the settings keeps the remembered folder across
                                        // sessions.
                                        plugin->getLoadSave().writeSettings();
                                    });
}

void MidiConverterComponent::showActionsMenu()
{
    auto* dialogs = pluginModel.getLoadSave().getUserDialogs();
    if (dialogs == nullptr)
        return;
    juce::Array<UserDialogs::MenuEntry> entries;
    entries.add (UserDialogs::MenuEntry::item (1, "Move sustain CCs a bit to the left"));
    // The callback holds the model rather than this component, the same way openMidiFile holds the
    // plug-in model.
    dialogs->showMenu (entries,
                       [model = &converter] (int chosen)
                       {
                           if (chosen == 1)
                               model->moveSustainCCsToTheLeft();
                       });
}

//==============================================================================
void MidiConverterComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MidiConverterComponent::resized()
{
    // c and b are the inner width and height inside 10 px margins, and y is the top of the 30 px
    // button row at the bottom. Example: width 1000 gives c = 980, Import at 910, Cancel at 825,
    // Open at 695, Reset at 610 and Select all at 525.
    const int c = juce::jmax (0, getWidth() - 20);
    const int b = juce::jmax (0, getHeight() - 20);
    const int y = b - 30;

    view.setBounds (10, 10, c, juce::jmax (0, b - 60));
    sustainButton.setBounds (10, y, 155, 30);
    actionsButton.setBounds (170, y, 80, 30);

    int x = c - 70;
    importButton.setBounds (x, y, 80, 30);
    // With Cancel hidden, the buttons to its left move 85 px to the right.
    if (cancelButton.isVisible())
    {
        x -= 85;
        cancelButton.setBounds (x, y, 80, 30);
    }
    x -= 130;
    openButton.setBounds (x, y, 120, 30);
    x -= 85;
    resetButton.setBounds (x, y, 80, 30);
    x -= 85;
    selectAllButton.setBounds (x, y, 80, 30);

    for (int i = 0; i < groupButtons.size(); ++i)
        groupButtons[i]->setBounds (10 + 34 * i, y, 30, 30);
    // The boxes start after the last group button. With six groups, lastGroupX is 180, so the mode
    // box sits at 234, the octave box at 438 and the repeat box at 572.
    const int lastGroupX = 10 + 34 * (groupButtons.size() - 1);
    modeBox.setBounds (lastGroupX + 54, y + 3, 200, 24);
    octaveBox.setBounds (lastGroupX + 258, y + 3, 130, 24);
    repeatBox.setBounds (lastGroupX + 392, y + 3, 130, 24);
}
