/*
 * Shows a dimmed full-screen panel for editing one pattern of the current page, with a step grid,
 * a length field and pattern buttons. startEditing freezes the page: it stops generation, blocks
 * page selection, keeps the plug-in state and copies the page into the page buffer before
 * resetting it. applyRowSettings then picks and prepares a pattern and shows it through
 * setPattern. confirm hands the pattern's text, or an empty text when nothing changed, to the
 * CallBackReceiver, while cancel only ends editing; both go through finishEditing, which pastes
 * the kept page back. Action messages from the model, the pattern and its steps keep the hint,
 * grid and length field current.
 */
#include "ui/sequencer/PatternPageComponent.h"

#include "core/FrameworkDialogs.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternActions.h"
#include "patterns/PatternModel.h"
#include "patterns/StepData.h"
#include "storage/LoadSave.h"
#include "storage/PageFileService.h"
#include "subprojects/CallBackReceiver.h"
#include "ui/sequencer/ExtraDataEditorRegistry.h"
#include "ui/sequencer/SequencerFileDialogs.h"

PatternPageComponent::PatternPageComponent (PluginModel& model)
    : pluginModel (model),
      stepSequencer (nullptr, &model)
{
    for (auto* button : { &okButton, &cancelButton, &resetButton, &copyButton, &pasteButton, &loadButton, &saveButton })
        addAndMakeVisible (button);
    // Import exists in every instance but is visible only in dev mode.
    addChildComponent (importButton);
    importButton.setVisible (pluginModel.isDevMode());

    okButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { cancel(); };
    resetButton.onClick = [this]
    {
        if (pattern != nullptr)
            hideExtraDataComponentFor (&pluginModel);
        resetPattern();
    };
    copyButton.onClick = [this] { copyPattern(); };
    pasteButton.onClick = [this]
    {
        // Like the other pattern buttons, this first hides this plug-in's extra-data editor; with
        // no pattern, nothing else happens.
        hideExtraDataComponentFor (&pluginModel);
        if (pattern != nullptr)
            pluginModel.getPageFiles().pastePatternFromBuffer (*pattern);
    };
    loadButton.onClick = [this]
    {
        hideExtraDataComponentFor (&pluginModel);
        if (pattern != nullptr)
            SequencerFileDialogs::choosePatternFileToLoad (pluginModel, *pattern);
    };
    saveButton.onClick = [this]
    {
        hideExtraDataComponentFor (&pluginModel);
        if (pattern != nullptr)
            SequencerFileDialogs::choosePatternFileToSave (pluginModel, *pattern);
    };
    importButton.onClick = [this]
    {
        hideExtraDataComponentFor (&pluginModel);
        if (pattern != nullptr)
            pluginModel.showMidiConverterForPattern (*pattern);
    };

    hintLabel.setJustificationType (juce::Justification::centredTop);
    hintLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.7f));
    addChildComponent (hintLabel);

    lengthField.setSliderStyle (juce::Slider::IncDecButtons);
    lengthField.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 32, 24);
    lengthField.setRange (1.0, 512.0, 1.0);
    // Writes the length straight into the pattern; lengthChange messages set the field back
    // without notification, so the two do not call each other in a loop.
    lengthField.onValueChange = [this]
    {
        if (pattern != nullptr)
            pattern->setLength ((int)lengthField.getValue());
    };
    addAndMakeVisible (lengthField);

    // Model messages reach actionListenerCallback; the destructor removes this listener.
    pluginModel.addActionListener (this);
    addAndMakeVisible (stepSequencer);
    setWantsKeyboardFocus (true);
}

PatternPageComponent::~PatternPageComponent()
{
    // Unregisters from the pattern and its steps first, then from the model.
    listenToPattern (false);
    pluginModel.removeActionListener (this);
}

juce::TextButton& PatternPageComponent::getButton (const juce::String& name)
{
    for (auto* button :
         { &resetButton, &copyButton, &pasteButton, &loadButton, &saveButton, &okButton, &cancelButton, &importButton })
        if (button->getButtonText() == name)
            return *button;
    jassertfalse;
    return okButton;
}

void PatternPageComponent::listenToPattern (bool listen)
{
    // Covers the pattern and each of its steps; setPattern calls this with false before switching,
    // so only the shown pattern is listened to.
    if (pattern == nullptr)
        return;
    for (auto* step : pattern->getSteps())
        listen ? step->addActionListener (this) : step->removeActionListener (this);
    listen ? pattern->addActionListener (this) : pattern->removeActionListener (this);
}

bool PatternPageComponent::startEditing (CallBackReceiver* newReceiver)
{
    if (editing)
        return false; // a second edit would overwrite the page kept for the first
    // Returns false and changes nothing when already editing or when no page is current; otherwise
    // the receiver later gets the result of confirm.
    auto* page = pluginModel.getCurrentPage();
    if (page == nullptr)
        return false;
    // The pages are the generation's while it runs.
    pluginModel.getGeneratorModel().stopGeneration();
    editing = true;
    pluginModel.setPageSelectionAllowed (false);
    // State and page are kept before the patterns are released and the page is reset, so
    // finishEditing has the unreset page to paste back.
    pluginModel.getLoadSave().rebuildStateXml (pluginModel.getStateAccess());
    pluginModel.getPageFiles().copyPageToBuffer (*page, pluginModel.getCurrentPageIndex(), true);
    pluginModel.releaseAllTriggeredPatterns();
    pluginModel.finishSequencePlayers();
    page->reset (false, false);
    receiver = newReceiver;
    return true;
}

void PatternPageComponent::finishEditing()
{
    if (! editing)
        return;
    auto& files = pluginModel.getPageFiles();
    if (auto* page = pluginModel.getCurrentPage())
    {
        // The paste runs while the page is silent, then the page gets back its own flag; a page
        // that was not silent is unsilenced again.
        const bool wasSilent = page->getSilent();
        page->setSilent (true);
        files.pastePageFromBuffer (*page, true);
        page->setSilent (wasSilent);
    }
    // The buffer and kept state are dropped only after the paste; then the receiver, the flag and
    // page selection are released.
    files.clearPageBuffer (true);
    pluginModel.getLoadSave().dropKeptState();
    receiver = nullptr;
    editing = false;
    pluginModel.setPageSelectionAllowed (true);
}

void PatternPageComponent::applyRowSettings (const PatternRowSettings& settings)
{
    // Works on the first pattern that is active and has an input source of 0 or more; with none,
    // nothing changes, including textBeforeEditing.
    auto* page = pluginModel.getCurrentPage();
    if (page == nullptr)
        return;
    PatternModel* target = nullptr;
    for (auto* candidate : page->getAllPatterns())
        if (candidate->isActive() != 0 && candidate->getInputSource() >= 0)
        {
            target = candidate;
            break;
        }
    if (target == nullptr)
        return;

    // Saved before any change; resetPattern returns to it and confirm compares against it.
    textBeforeEditing = target->toTextWhole();
    if (settings.patternText.isNotEmpty())
        target->setFromText (settings.patternText);
    if (settings.channel != 42)
        target->setChannel (settings.channel);
    target->getInputTransformer()->setFromText (settings.inputTransformer);

    PatternActions actions (&pluginModel, target, 42);
    actions.removeRepeatedStops();
    actions.normalizeVelocities();
    if (settings.octaveShift != 42)
        actions.shiftOctave (settings.octaveShift);
    // "2x" halves note lengths and "0.5x" doubles them; any other text leaves them as they are.
    if (settings.speed == "2x")
        actions.multiplyNoteLength (0.5);
    else if (settings.speed == "0.5x")
        actions.multiplyNoteLength (2.0);
    if (settings.velocityFactor != 1.0)
        actions.multiplyVelocities (settings.velocityFactor);

    // A non-zero repeat stores 0, and a zero repeat stores -1.
    if (settings.repeat != 42)
        target->setRepeat (settings.repeat != 0 ? 0 : -1);
    if (settings.pageTriggerType != 4242)
        page->setPatternTriggerType (settings.pageTriggerType);
    setPattern (target);
}

void PatternPageComponent::setPattern (PatternModel* newPattern)
{
    // A null pattern is ignored and the shown one stays.
    if (newPattern == nullptr)
        return;
    listenToPattern (false);
    const bool hadPattern = stepSequencer.getPattern() != nullptr;
    pattern = newPattern;
    stepSequencer.setPattern (pattern);
    stepSequencer.buildSteps();
    stepSequencer.showStepWindow();
    // The grid gets a layout pass only the first time it receives a pattern.
    if (! hadPattern)
        stepSequencer.resized();
    listenToPattern (true);
    // No notification, so the field does not write the length back.
    lengthField.setValue (pattern->getLength(), juce::dontSendNotification);
}

void PatternPageComponent::confirm()
{
    hideExtraDataComponentFor (&pluginModel);
    juce::String text;
    if (pattern != nullptr)
    {
        text = pattern->toTextWhole();
        // An unchanged pattern is reported as empty text.
        if (text == textBeforeEditing)
            text = {};
    }
    // Kept in a local because finishEditing clears receiver; the receiver gets the text first and
    // then "OK".
    auto* resultReceiver = receiver;
    finishEditing();
    if (resultReceiver != nullptr)
    {
        resultReceiver->receiveValue (text);
        resultReceiver->valueChanged ("OK");
    }
    setVisible (false);
}

void PatternPageComponent::cancel()
{
    hideExtraDataComponentFor (&pluginModel);
    // Ends editing without telling the receiver, so it gets neither text nor "OK".
    finishEditing();
    setVisible (false);
}

void PatternPageComponent::resetPattern()
{
    if (pattern != nullptr)
        pattern->setFromText (textBeforeEditing);
}

void PatternPageComponent::copyPattern()
{
    hideExtraDataComponentFor (&pluginModel);
    if (pattern == nullptr)
        return;
    // Every copy goes to the page buffer; only dev mode adds the clipboard menu.
    pluginModel.getPageFiles().copyPatternToBuffer (*pattern);
    if (! pluginModel.isDevMode())
        return;
    using MenuEntry = UserDialogs::MenuEntry;
    pluginModel.getDialogs().showMenu (
        { MenuEntry::item (1, "Pattern with velocity"), MenuEntry::item (2, "Pattern without velocity") },
        [safe = juce::Component::SafePointer<PatternPageComponent> (this), source = pattern] (int item)
        {
            // Does nothing if this component was deleted, the menu was dismissed, or another
            // pattern was shown since the menu opened.
            if (safe == nullptr || item <= 0 || safe->pattern != source)
                return;
            // Works on a copy built from the text, so removing velocities for item 2 leaves the
            // shown pattern as it is.
            PatternModel copy (source->toTextWhole(), nullptr);
            if (item == 2)
                PatternActions (&safe->pluginModel, &copy, 42).resetVelocities();
            // The ticks per step go in front, e.g. 24 gives "[[ticksPerStep24]] " before the
            // pattern text.
            safe->pluginModel.getDialogs().copyToClipboard ("[[ticksPerStep" + juce::String (source->getTicksPerStep()) + "]] "
                                                            + copy.toTextWhole());
        });
}

void PatternPageComponent::actionListenerCallback (const juce::String& message)
{
    if (pattern == nullptr)
        return;
    // Every message updates the hint, which is shown only while the pattern's page has content.
    if (auto* page = pattern->getPage())
        hintLabel.setVisible (page->hasContent());
    if (message == "displayStepOffsetChange")
        stepSequencer.showStepWindow();
    if (message == "activeChange" || message == "doReset" || message == "inputSourceChange")
        repaint();
    if (message == "lengthChange")
        lengthField.setValue (pattern->getLength(), juce::dontSendNotification);
}

bool PatternPageComponent::keyPressed (const juce::KeyPress& key)
{
    // Escape is "Cancel" only while the screen is shown and editing.
    if (key == juce::KeyPress::escapeKey && isShowing() && editing)
    {
        cancel();
        return true;
    }
    return false;
}

void PatternPageComponent::mouseDown (const juce::MouseEvent&)
{
    hideExtraDataComponentFor (&pluginModel);
}

void PatternPageComponent::paint (juce::Graphics& g)
{
    // Dims the whole area and draws a centred opaque panel at 70 % width and 65 % height; a 1000 ×
    // 800 component gets a 700 × 520 panel at (150, 140).
    g.fillAll (juce::Colour (0x99000000));
    const int w = (int)(0.7 * getWidth()), h = (int)(0.65 * getHeight());
    const juce::Rectangle<int> panel ((getWidth() - w) / 2, (getHeight() - h) / 2, w, h);
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).withAlpha (1.0f));
    g.fillRect (panel);
    g.setColour (juce::Colour (0x80808080));
    g.drawRect (panel, 1);
}

void PatternPageComponent::resized()
{
    // Everything centres on c: the grid spans c - 275 to c + 275, and the five buttons sit at a 70
    // px pitch from c - 273, so Import at c + 77 takes the sixth slot and the length field ends at
    // c + 275.
    const int c = getWidth() / 2, h = getHeight();
    stepSequencer.setBounds (c - 275, 120, 550, 167);
    hintLabel.setBounds (c - 275, 329, 550, 20);
    juce::TextButton* row[] = { &resetButton, &copyButton, &pasteButton, &loadButton, &saveButton };
    for (int i = 0; i < 5; ++i)
        row[i]->setBounds (c - 273 + 70 * i, 297, 60, 24);
    importButton.setBounds (c + 77, 297, 60, 24);
    lengthField.setBounds (c + 204, 297, 71, 24);
    cancelButton.setBounds (c - 105, (int)(0.7 * h), 100, 30);
    okButton.setBounds (c + 5, (int)(0.7 * h), 100, 30);
}
