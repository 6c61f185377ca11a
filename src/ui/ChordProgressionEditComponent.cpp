/*
 * The edit-chords page: a ChordProgressionDisplayComponent, a "Chords" PatchModel rendered from
 * the progression with a drag area over the roll, a scale chooser, and buttons for generating,
 * going back and finishing. It listens to the chord progression model ("cpm…" messages) and to the
 * generator model ("gmPageIndex"). Each change runs update, which refreshes the display at once
 * and triggers one async update, so the patch is rendered once after a burst of messages and only
 * while this page is shown. The display follows the player only while the page index is
 * editPageIndex.
 */
#include "ui/ChordProgressionEditComponent.h"

#include "core/PluginModel.h"
#include "generation/BuiltInPages.h"
#include "generation/GeneratorModel.h"
#include "generation/PatchModel.h"
#include "harmony/ChordProgressionModel.h"
#include "storage/LoadSave.h"
#include "ui/PatchModelMidiDragDropComponent.h"
#include "ui/SvgIcons.h"

namespace
{
// Generator page indices: this page and the patches page that finishEditing opens; loadOtherChords
// goes to page 0.
constexpr int editPageIndex = 1;
constexpr int patchesPageIndex = 2;
constexpr int chooseScaleAndRoot = 2;
} // namespace

ChordProgressionEditComponent::ChordProgressionEditComponent (PluginModel& model)
    : pluginModel (model),
      generatorModel (model.getGeneratorModel()),
      chordProgression (model.getGeneratorModel().getChordProgressionModel()),
      chordsPatch (std::make_unique<PatchModel> (model, model.getGeneratorModel())),
      display (model, model.getGeneratorModel().getChordProgressionModel()),
      scaleChooser (model.getGeneratorModel().getScaleModel(), chooseScaleAndRoot)
{
    chordsPatch->setScript (builtInChordsPatchScript());
    chordsPatch->setName ("Chords");
    chordsPatch->setGenerated (false, true);

    // A menu edit gets the same refresh as a model message.
    display.onEdited = [this] { update (false, {}); };
    addAndMakeVisible (display);

    // The same drag area as on the patch tiles; disabled ("(calculating)") until the patch is rendered.
    chordsDragArea = std::make_unique<PatchModelMidiDragDropComponent> (model, *chordsPatch);
    // It stays disabled until renderChordsPatchIfDue has a generated patch.
    chordsDragArea->setEnabled (false);
    addAndMakeVisible (*chordsDragArea);

    scaleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (scaleLabel);
    addAndMakeVisible (scaleChooser);

    suggestionsButton.onClick = [this] { showScaleSuggestions(); };
    addAndMakeVisible (suggestionsButton);

    // Without a parsed icon, the button keeps no images.
    if (auto dice = drawableFromSvg (iconSvgText ("iconDice_svg")))
        diceButton.setImages (dice.get());
    diceButton.setEdgeIndent (6);
    diceButton.setTooltip ("Generate another chord progression like this one");
    diceButton.onClick = [this] { rollDice(); };
    // Hidden until update finds a remembered generator name.
    addChildComponent (diceButton);

    moreButton.onClick = [this] { showMoreMenu(); };
    addAndMakeVisible (moreButton);
    addChildComponent (playButton);

    backButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF775451));
    backButton.onClick = [this] { loadOtherChords(); };
    addAndMakeVisible (backButton);
    okButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF586C8C));
    okButton.onClick = [this] { finishEditing(); };
    addAndMakeVisible (okButton);

    // The first update runs before the listeners are added, so no message can arrive halfway
    // through construction.
    update (false, {});
    chordProgression.addActionListener (this);
    generatorModel.addActionListener (this);
    // When the page is not shown yet, the "gmPageIndex" message starts the following later.
    if (isShown())
        display.startFollowingPlayer();
}

ChordProgressionEditComponent::~ChordProgressionEditComponent()
{
    // A pending handleAsyncUpdate must not run on a half-destroyed page.
    cancelPendingUpdate();
    generatorModel.removeActionListener (this);
    chordProgression.removeActionListener (this);
    display.stopFollowingPlayer();
    // The drag area, which was built on *chordsPatch, goes first.
    chordsDragArea.reset();
}

bool ChordProgressionEditComponent::isShown() const
{
    return generatorModel.getPageIndex() == editPageIndex;
}

//==============================================================================
void ChordProgressionEditComponent::update (bool fromPlayer, const juce::String& message)
{
    playButton.setVisible (false);
    moreButton.setVisible (true);

    const bool remembered = chordProgression.getGeneratorDefinitions().getRememberedName().isNotEmpty();
    const bool hasGenerators = ! chordProgression.getGeneratorNames().isEmpty();
    diceButton.setVisible (remembered);
    diceButton.setConnectedEdges (hasGenerators ? juce::Button::ConnectedOnRight : 0);
    moreButton.setConnectedEdges (remembered ? juce::Button::ConnectedOnLeft : 0);

    // Player-driven calls only refresh the buttons.
    if (fromPlayer)
        return;

    display.updateRange();
    // A new progression clears the cursor; other edits keep it.
    if (message == "cpmChordProgressionUpdate")
        display.setPlayCursor (-1.0);
    display.repaint();
    scaleChooser.updateFromModel();
    // Several messages come with one change: the patch is rendered once, after them.
    triggerAsyncUpdate();
}

void ChordProgressionEditComponent::actionListenerCallback (const juce::String& message)
{
    if (message == "gmPageIndex")
    {
        if (isShown())
        {
            update (false, {});
            display.startFollowingPlayer();
        }
        else
        {
            // Leaving the page also clears the cursor, so it is gone when the page comes back.
            display.stopFollowingPlayer();
            display.setPlayCursor (-1.0);
        }
        return;
    }
    // Other generator messages are ignored.
    if (message.startsWith ("cpm"))
        update (false, message);
}

void ChordProgressionEditComponent::handleAsyncUpdate()
{
    renderChordsPatchIfDue();
}

void ChordProgressionEditComponent::renderChordsPatchIfDue()
{
    // Rendering stops a running generation pass: it happens only where its result is seen.
    if (! isShown())
        return;
    const auto text = chordProgression.toCpsText();
    // The same progression text with a generated patch needs no new render.
    if (text == renderedText && chordsPatch->isGenerated())
        return;

    renderedText = text;
    // The drag area is disabled while generatePatch runs and enabled afterwards only if the patch
    // came out generated.
    chordsPatch->setGenerated (false, false);
    chordsDragArea->setEnabled (false);
    generatorModel.generatePatch (*chordsPatch, chordProgression.getCurrentSequence(), chordProgression.getCurrentNotes());
    chordsDragArea->setEnabled (chordsPatch->isGenerated());
}

//==============================================================================
void ChordProgressionEditComponent::finishEditing()
{
    display.stopFollowingPlayer();
    display.setPlayCursor (-1.0);

    // The flag is read before storeSnapshot.
    const bool changed = chordProgression.isModified();
    chordProgression.storeSnapshot (true);
    if (changed)
    {
        // The generator model shows the patches on this message and generates them anew.
        chordProgression.updateChordsAndScaleHash();
        chordProgression.notifyTransformedIsOK();
        chordProgression.saveToRecentFolder();
    }
    else
    {
        generatorModel.setPageIndex (patchesPageIndex);
    }
}

void ChordProgressionEditComponent::loadOtherChords()
{
    chordProgression.storeSnapshot (true);
    generatorModel.setPageIndex (0);
}

void ChordProgressionEditComponent::showScaleSuggestions()
{
    auto* dialogs = pluginModel.getLoadSave().getUserDialogs();
    if (dialogs == nullptr)
        return;

    using Entry = UserDialogs::MenuEntry;
    const auto names = chordProgression.findFittingScaleNames();
    juce::Array<Entry> entries;
    // A disabled placeholder with id 1; with no names the callback's range check rejects that id.
    if (names.isEmpty())
        entries.add (Entry::item (1, "No suggestions available.", false));
    for (int i = 0; i < names.size(); ++i)
        entries.add (names[i].contains ("---") ? Entry::separator() : Entry::item (i + 1, names[i]));

    // The dialogs belong to the plug-in model: when an answer comes, its generator model is there.
    dialogs->showMenu (entries,
                       [generator = &generatorModel, names] (int id)
                       {
                           if (id >= 1 && id <= names.size() && ! names[id - 1].contains ("---"))
                               generator->getScaleModel().setFromDisplayName (names[id - 1]);
                       });
}

void ChordProgressionEditComponent::rollDice()
{
    auto name = chordProgression.getGeneratorDefinitions().getRememberedName();
    // Without a remembered name, the first generator name that is not a separator is used.
    if (name.isEmpty())
        for (const auto& candidate : chordProgression.getGeneratorNames())
            if (! candidate.contains ("---"))
            {
                name = candidate;
                break;
            }
    if (name.isNotEmpty())
        chordProgression.generateProgression (name);
}

void ChordProgressionEditComponent::showMoreMenu()
{
    chordProgression.showGeneratorMenu (chordProgression.getGeneratorDefinitions().getRememberedName().isNotEmpty(), true);
}

//==============================================================================
void ChordProgressionEditComponent::resized()
{
    const int w = getWidth();
    // The bottom row of controls sits 50 px above the bottom edge.
    const int b = getHeight() - 50;
    display.setBounds (15, 20, w - 30, 422);
    chordsDragArea->setBounds (w - 115, 55, 90, 45);
    // The drag box lies over the piano roll: no note goes under it.
    display.setNotesClearOf (chordsDragArea->getBounds() - display.getPosition());
    scaleLabel.setBounds (15, b, 120, 30);
    scaleChooser.setBounds (135, b, 200, 30);
    suggestionsButton.setBounds (345, b, 155, 30);
    diceButton.setBounds (516, b, 45, 30);
    moreButton.setBounds (560, b, 55, 30);
    playButton.setBounds (w - 432, b, 145, 30);
    backButton.setBounds (w - 272, b, 145, 30);
    okButton.setBounds (w - 120, b, 105, 30);
}
