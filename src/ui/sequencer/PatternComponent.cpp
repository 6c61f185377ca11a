/*
 * Builds one pattern row: toggles for active, start-here, child link and chord effects, boxes for
 * mode and step size, sliders for weight, octave and length, three run-mode buttons, the pattern
 * clipboard and file buttons, and the step grid. Each control callback writes to the current
 * PatternModel only when a pattern is set, and most also skip unchanged values. The model's
 * broadcasts come back through actionListenerCallback, which refreshes the controls with
 * notifications off so nothing loops back. setPattern re-points the row and moves the model
 * listener without rebuilding any controls.
 */
#include "ui/sequencer/PatternComponent.h"

#include "base/EmbeddedResources.h"
#include "core/PluginModel.h"
#include "core/PluginWindow.h"
#include "patterns/InputTransformer.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/PageFileService.h"
#include "ui/SvgIcons.h"
#include "ui/sequencer/SequencerFileDialogs.h"

namespace
{
// Listed in mode order; item id i + 1 is stored directly as the pattern's mode value.
const char* const modeTexts[] = { "Input",         "Input (together)",     "Scale",           "Scale (safe)",
                                  "Input + scale", "Input + scale (safe)", "Input 1 + scale", "Input 1 + scale (safe)" };
// Each entry pairs a step length in ticks with its label, and the ticks double as the combo item
// ids, so the selected id equals the pattern's note length. The labels put a whole note at 384
// ticks, so 1/4 is 96 and the triplet 1/4 T is 64.
const std::pair<int, const char*> stepSizes[] = { { 384, "1" },   { 192, "1/2" },  { 96, "1/4" },  { 64, "1/4 T" },
                                                  { 48, "1/8" },  { 32, "1/8 T" }, { 24, "1/16" }, { 16, "1/16 T" },
                                                  { 12, "1/32" }, { 8, "1/32 T" }, { 6, "1/64" },  { 4, "1/64 T" } };
// The repeat value sent by each of the three run-mode buttons, by button index.
const int runModes[] = { 0, -1, -2 };

const juce::Colour iconGrey (0xFFDDDDDD);
const juce::Colour offGrey (0xFF959595);
const juce::Colour pressedBlue (0xFF5C87C5);

juce::Image embeddedImage (const char* name)
{
    // Returns a null image when no embedded resource has that name.
    int size = 0;
    const auto* data = getEmbeddedResource (name, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)) : juce::Image();
}

/** A toggle's icon: white when on, grey when off; the picture when the SVG does not parse. */
void setPatternIcon (juce::DrawableButton& button, const char* svgName, const char* pngName)
{
    // The parsed SVG's light grey turns white for the toggled-on image, and a copy with that white
    // turned to offGrey serves as the normal image; the over, down and disabled images stay unset.
    if (auto on = drawableFromSvg (iconSvgText (svgName)))
    {
        on->replaceColour (iconGrey, juce::Colours::white);
        auto off = on->createCopy();
        off->replaceColour (juce::Colours::white, offGrey);
        button.setImages (off.get(), nullptr, nullptr, nullptr, on.get());
        return;
    }
    // The fallback gives one picture for every state, so on and off look the same.
    juce::DrawableImage picture;
    picture.setImage (embeddedImage (pngName));
    button.setImages (&picture);
}

/** A small picture drawn grey, lighter under the mouse and blue while pressed or on. */
void setImageIcon (juce::ImageButton& button, const char* pngName)
{
    const auto image = embeddedImage (pngName);
    // The hover tint is offGrey made 20 percent brighter, capped at full brightness.
    const auto over = offGrey.withBrightness (juce::jmin (1.0f, offGrey.getBrightness() * 1.2f));
    button.setImages (false, true, true, image, 1.0f, offGrey, image, 1.0f, over, image, 1.0f, pressedBlue);
}
} // namespace

juce::Colour PatternComponent::rowColourFor (int patternIndex)
{
    static const juce::uint32 colours[] = { 0xFF6CBA7A, 0xFFD0635F, 0xFFBA6CAC, 0xFF4DB9BE };
    // Adding 4 before the second modulo keeps negative indices in range: -1 gives ((-1 % 4) + 4) %
    // 4 = 3.
    return juce::Colour (colours[((patternIndex % 4) + 4) % 4]);
}

PatternComponent::PatternComponent (PatternModel* p, bool first, PluginModel& model)
    : pattern (p),
      pluginModel (model),
      firstRow (first),
      stepRow (p, &model)
{
    int slot = 0;
    // The colour comes from the pattern's position among its page's ids; a pattern without a page,
    // or missing from the list (indexOf returns -1), uses slot 0.
    if (pattern != nullptr && pattern->getPage() != nullptr)
        slot = juce::jmax (0, pattern->getPage()->getPatternIds().indexOf (pattern->getId()));
    rowColour = rowColourFor (slot);
    setPatternIcon (activeButton, "poweroff_svg", "poweroff_png");
    setPatternIcon (startHereButton, "signoutalt_svg", "signoutalt_png");
    setImageIcon (linkButton, "link_1x_png");
    for (auto* button : { &activeButton, &startHereButton })
    {
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonOnColourId, rowColour);
    }
    cfxButton.setColour (juce::TextButton::buttonOnColourId, rowColour);
    linkButton.setClickingTogglesState (true);

    activeButton.onClick = [this] { toggleActive(); };
    resetButton.onClick = [this] { resetPattern(); };
    linkButton.onClick = [this] { toggleChildLink(); };
    startHereButton.onClick = [this] { toggleStartHere(); };
    cfxButton.onClick = [this] { editTransformer(); };

    for (int i = 0; i < 8; ++i)
        modeBox.addItem (modeTexts[i], i + 1);
    for (const auto& [ticks, text] : stepSizes)
        stepSizeBox.addItem (text, ticks);
    for (auto* box : { &modeBox, &stepSizeBox })
        box->setJustificationType (juce::Justification::centred);
    modeBox.onChange = [this] { chooseMode (modeBox.getSelectedId()); };
    stepSizeBox.onChange = [this] { chooseStepSize (stepSizeBox.getSelectedId()); };

    weightSlider.setSliderStyle (juce::Slider::LinearBar);
    weightSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    weightSlider.setRange (0.0, 50.0, 1.0);
    weightSlider.setTextValueSuffix (" relative weight");
    // A double-click sets the weight back to 10 on the 0 to 50 scale.
    weightSlider.setDoubleClickReturnValue (true, 10.0);
    weightSlider.onValueChange = [this] { setWeightFromSlider (weightSlider.getValue()); };
    octaveSlider.setSliderStyle (juce::Slider::LinearBar);
    octaveSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    octaveSlider.setRange (-4.0, 4.0, 1.0);
    octaveSlider.setLookAndFeel (&octaveLook);
    octaveSlider.onValueChange = [this] { setOctaveFromSlider (octaveSlider.getValue()); };
    for (auto* slider : { &weightSlider, &octaveSlider })
        slider->setColour (juce::Slider::trackColourId, juce::Colour (0xFF5C87C5));
    lengthSlider.setSliderStyle (juce::Slider::IncDecButtons);
    lengthSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 32, 24);
    lengthSlider.setRange (1.0, 512.0, 1.0);
    lengthSlider.setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_AutoDirection);
    lengthSlider.onValueChange = [this] { setLengthFromSlider (lengthSlider.getValue()); };

    for (int i = 0; i < 3; ++i)
    {
        runModeButtons[i].setRadioGroupId (22489);
        runModeButtons[i].setClickingTogglesState (true);
        setImageIcon (runModeButtons[i], i == 0 ? "arrowright_1x_png" : i == 1 ? "arrowright_stop_1x_png" : "exchangealt_1x_png");
        // Each button sends its fixed repeat value from runModes.
        runModeButtons[i].onClick = [this, i] { chooseRunMode (runModes[i]); };
    }

    copyButton.onClick = [this]
    {
        if (pattern != nullptr)
            pluginModel.getPageFiles().copyPatternToBuffer (*pattern);
    };
    pasteButton.onClick = [this]
    {
        if (pattern != nullptr)
            pluginModel.getPageFiles().pastePatternFromBuffer (*pattern);
    };
    loadButton.onClick = [this]
    {
        if (pattern != nullptr)
            SequencerFileDialogs::choosePatternFileToLoad (pluginModel, *pattern);
    };
    saveButton.onClick = [this]
    {
        if (pattern != nullptr)
            SequencerFileDialogs::choosePatternFileToSave (pluginModel, *pattern);
    };
    importButton.onClick = [this]
    {
        if (pattern != nullptr)
            pluginModel.showMidiConverterForPattern (*pattern);
    };

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &emptyLabel1,       &emptyLabel2,  &activeButton, &resetButton,  &linkButton,        &startHereButton,
             &cfxButton,         &weightLabel,  &octaveLabel,  &modeLabel,    &stepSizeLabel,     &runModeLabel,
             &modeBox,           &stepSizeBox,  &weightSlider, &octaveSlider, &runModeButtons[0], &runModeButtons[1],
             &runModeButtons[2], &lengthSlider, &stepRow,      &copyButton,   &pasteButton,       &saveButton,
             &loadButton,        &importButton })
        addAndMakeVisible (c);
    // Paste starts enabled only if a pattern is already in the buffer; the
    // pastePatternIsPossibleNow broadcast enables it later.
    pasteButton.setEnabled (pluginModel.getPageFiles().getPatternBuffer().isNotEmpty());

    if (pattern != nullptr)
        pattern->addActionListener (this);
    pluginModel.addActionListener (this);
    updateFromModel();
}

PatternComponent::~PatternComponent()
{
    if (pattern != nullptr)
        pattern->removeActionListener (this);
    pluginModel.removeActionListener (this);
    // Detached here so the slider keeps no pointer to octaveLook once this component's members are
    // destroyed.
    octaveSlider.setLookAndFeel (nullptr);
}

void PatternComponent::setPattern (PatternModel* newPattern)
{
    auto* old = pattern;
    // Worked out before the switch: a repaint is needed only when both patterns exist and differ
    // in active state or input source, the two model values that paint reads.
    const bool needsRepaint =
        old != nullptr && newPattern != nullptr
        && (old->isActive() != newPattern->isActive() || old->getInputSource() != newPattern->getInputSource());
    // Read before the step row takes the new pattern; a step row that had no pattern is laid out
    // once below.
    const bool stepRowHadPattern = stepRow.getPattern() != nullptr;
    if (old != nullptr)
        old->removeActionListener (this);
    pattern = newPattern;
    stepRow.setPattern (newPattern);
    // The step grid is rebuilt for the new pattern, and then its visible window and navigation are
    // refreshed.
    stepRow.buildSteps();
    stepRow.showStepWindow();
    stepRow.updateNavigation();
    if (! stepRowHadPattern)
        stepRow.resized();
    if (pattern != nullptr)
        pattern->addActionListener (this);
    updateFromModel();
    if (needsRepaint)
        repaint();
}

void PatternComponent::updateFromModel()
{
    if (pattern == nullptr)
        return;
    // Every control is set with dontSendNotification, so this refresh never runs the handlers that
    // write back to the model.
    activeButton.setToggleState (pattern->isActive() != 0, juce::dontSendNotification);
    startHereButton.setToggleState (pattern->getStartHere() != 0, juce::dontSendNotification);
    // The link toggle is on exactly when the input source is -1.
    linkButton.setToggleState (pattern->getInputSource() == -1, juce::dontSendNotification);
    cfxButton.setToggleState (pattern->getInputTransformer()->getText().isNotEmpty(), juce::dontSendNotification);
    modeBox.setSelectedId (pattern->getMode(), juce::dontSendNotification);
    stepSizeBox.setSelectedId (pattern->getNoteLength(), juce::dontSendNotification);
    weightSlider.setValue (pattern->getWeight(), juce::dontSendNotification);
    octaveSlider.setValue (pattern->getOctShift(), juce::dontSendNotification);
    lengthSlider.setValue (pattern->getLength(), juce::dontSendNotification);
    for (int i = 0; i < 3; ++i)
        runModeButtons[i].setToggleState (pattern->getRepeat() == runModes[i], juce::dontSendNotification);
}

void PatternComponent::sendGuarded (const juce::String& message)
{
    if (pattern != nullptr)
        pattern->sendGuarded (message);
}

void PatternComponent::toggleActive()
{
    if (pattern == nullptr)
        return;
    // Flips between 0 and 1; any nonzero active value counts as on.
    pattern->setActive (pattern->isActive() != 0 ? 0 : 1, true);
    resized();
}

void PatternComponent::toggleStartHere()
{
    if (pattern == nullptr)
        return;
    pattern->setStartHere (pattern->getStartHere() != 0 ? 0 : 1);
}

void PatternComponent::toggleChildLink()
{
    if (pattern == nullptr)
        return;
    // Any input source other than -1 becomes -1 (linked), and -1 goes back to 0.
    pattern->setInputSource (pattern->getInputSource() != -1 ? -1 : 0);
    resized();
}

void PatternComponent::chooseMode (int id)
{
    // Id 0 (no selection) and the current mode are both ignored.
    if (pattern != nullptr && id > 0 && id != pattern->getMode())
        pattern->setMode (id);
}

void PatternComponent::chooseStepSize (int ticks)
{
    if (pattern != nullptr && ticks > 0 && ticks != pattern->getNoteLength())
        pattern->setNoteLength (ticks);
}

void PatternComponent::chooseRunMode (int repeat)
{
    if (pattern != nullptr && repeat != pattern->getRepeat())
        pattern->setRepeat (repeat);
}

void PatternComponent::setWeightFromSlider (double value)
{
    // The slider value is truncated to int; with an interval of 1 it is already whole.
    if (pattern != nullptr && (int)value != pattern->getWeight())
        pattern->setWeight ((int)value);
}

void PatternComponent::setOctaveFromSlider (double value)
{
    if (pattern != nullptr && (int)value != pattern->getOctShift())
        pattern->setOctShift ((int)value);
}

void PatternComponent::resetPattern()
{
    if (pattern == nullptr)
        return;
    // After the reset the pattern is made active again, and doReset is broadcast so listeners,
    // this row included, repaint.
    pattern->reset (false, true);
    pattern->setActive (1, true);
    sendGuarded ("doReset");
}

void PatternComponent::setLengthFromSlider (double value)
{
    // Unlike the other setters, the length is written even when it is unchanged.
    if (pattern != nullptr)
        pattern->setLength ((int)value);
}

void PatternComponent::editTransformer()
{
    if (pattern == nullptr)
        return;
    auto* page = pluginModel.getCurrentPage();
    // Chord mode follows the plugin's current page having trigger type 2, not the pattern's own
    // page.
    const bool chordMode = page != nullptr && page->getPatternTriggerType() == 2;
    auto* parent = pluginModel.getWindow() != nullptr ? &pluginModel.getWindow()->getFullScreenComponent() : nullptr;
    InputTransformer::showMenu (
        pattern->getInputTransformer()->getText(), parent, &pluginModel, chordMode,
        [safe = juce::Component::SafePointer<PatternComponent> (this), target = pattern] (const juce::String& result)
        {
            // The result applies only if the row still exists, the menu was not cancelled, and the
            // row still shows the pattern it was opened for.
            if (safe == nullptr || result == "cancel" || safe->getPattern() != target)
                return;
            target->getInputTransformer()->setFromText (result);
        });
}

void PatternComponent::actionListenerCallback (const juce::String& message)
{
    // A step offset change only moves the grid's window and the paste broadcast only enables
    // paste; every other message refreshes all controls.
    if (message == "displayStepOffsetChange")
        stepRow.showStepWindow();
    else if (message == "pastePatternIsPossibleNow")
        pasteButton.setEnabled (true);
    else
        updateFromModel();

    // These messages change values that paint reads from the model.
    if (message == "activeChange" || message == "doReset" || message == "inputSourceChange" || message == "repaintEverything")
        repaint();
    // Mode and transformer changes are passed on to the plugin's current page and its listeners.
    if (message == "modeChange" || message == "setInputTransformerValues")
        if (auto* page = pluginModel.getCurrentPage())
            page->sendGuarded (message);
}

void PatternComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const bool active = pattern != nullptr && pattern->isActive() != 0;
    // The panel starts right of the 75-pixel left column and leaves 3 pixels at the bottom as a
    // gap between rows; inactive rows are drawn darker.
    const juce::Rectangle<int> area (75, 0, juce::jmax (0, w - 75), juce::jmax (0, h - 3));
    g.setColour (juce::Colour (active ? 0xFF353535 : 0xFF303030));
    g.fillRect (area);
    g.setColour (juce::Colour (0xFF3D3D3D));
    g.drawRect (area, 1);
    float x = 75.0f;
    // A linked row (input source -1) moves the coloured line from x 75 to x 85, and fills the
    // strip between them with dark grey only while active.
    if (pattern != nullptr && pattern->getInputSource() == -1)
    {
        g.setColour (juce::Colour (0xFF1D1D1D));
        if (active)
            g.fillRect (76, 1, 11, h - 5);
        x = 85.0f;
    }
    if (active)
    {
        g.setColour (rowColour);
        const float dashes[] = { 3.0f, 1.0f };
        // Dashes are 3 on and 1 off at a width of 1.5; the 0.75 offset is half that width.
        g.drawDashedLine (juce::Line<float> (x + 0.75f, 1.0f, x + 0.75f, (float)h - 5.0f), dashes, 2, 1.5f);
    }
}

void PatternComponent::resized()
{
    // Fixed positions; the rightmost column ends at x 1071, inside the 1097-pixel width the page
    // body gives each row.
    activeButton.setBounds (24, 62, 38, 38);
    cfxButton.setBounds (24, 104, 38, 22);
    startHereButton.setBounds (24, 130, 38, 22);
    linkButton.setBounds (117, 5, 24, 12);
    modeBox.setBounds (104, 57, 194, 29);
    stepSizeBox.setBounds (309, 57, 93, 29);
    runModeButtons[0].setBounds (316, 116, 22, 16);
    runModeButtons[1].setBounds (344, 118, 22, 12);
    runModeButtons[2].setBounds (373, 117, 22, 15);
    weightSlider.setBounds (168, 116, 102, 11);
    octaveSlider.setBounds (168, 130, 102, 11);
    stepRow.setBounds (426, 10, 550, 167);
    resetButton.setBounds (1000, 10, 71, 20);
    copyButton.setBounds (1000, 35, 71, 20);
    pasteButton.setBounds (1000, 54, 71, 20);
    loadButton.setBounds (1000, 73, 71, 20);
    saveButton.setBounds (1000, 92, 71, 20);
    importButton.setBounds (1000, 111, 71, 20);
    lengthSlider.setBounds (1000, 151, 71, 24);
    weightLabel.setBounds (110, 115, 53, 12);
    octaveLabel.setBounds (110, 130, 53, 12);
    modeLabel.setBounds (110, 83, 46, 15);
    stepSizeLabel.setBounds (325, 83, 61, 15);
    runModeLabel.setBounds (325, 133, 61, 15);
    emptyLabel1.setBounds (310, 113, 92, 22);
    emptyLabel2.setBounds (109, -3, 40, 26);
}
