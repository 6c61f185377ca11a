/*
 * Builds the editor that the SubProjectLyrandel engine owns, and keeps it in step with that engine
 * through action messages. attachTo creates the editor, moves ownership into the engine, lets the
 * engine drive the generate button and add its parameter widgets, and then sizes the editor.
 * Generating, whether from the button or from a changed message, starts the busy bar before the
 * engine runs and then refreshes the twelve placeholder labels, whose visibility per row comes
 * from the engine. paint draws the window's chosen theme picture when there is one.
 */
#include "ui/SubProjectLyrandelComponent.h"

#include "core/PluginModel.h"
#include "core/PluginTheme.h"
#include "core/PluginWindow.h"
#include "subprojects/SubProjectLyrandel.h"
#include "ui/SubProjectParameterViews.h"

namespace
{
// Row names passed to the engine's isPlaceholderShown, indexed by row 0..3 in the same order
// getPlaceholder uses.
const char* const rowNames[] = { "top", "chords", "bottom", "extra" };
// Vertical base line of each row, indexed like rowNames; resized() places that row's labels 10 px
// below it.
constexpr int rowBaseLines[] = { 100, 31, 169, 238 };
} // namespace

SubProjectLyrandelComponent& SubProjectLyrandelComponent::attachTo (SubProjectLyrandel& engine)
{
    auto component = std::make_unique<SubProjectLyrandelComponent> (engine);
    auto& result = *component;
    // result stays valid after the move, because the engine now owns the very object it refers to.
    engine.setComponent (std::move (component));
    engine.setGenerateButton (&result.generateButton);
    engine.addParameterComponents (makeSubProjectParameterView);
    // Sized only after the parameter widgets are added, so that the resized() this triggers can
    // have engine.layOutComponents place them.
    result.setSize (engine.getWidth(), engine.getHeight());
    engine.updateGenerateButton();
    result.showPlaceholders();
    return result;
}

SubProjectLyrandelComponent::SubProjectLyrandelComponent (SubProjectLyrandel& engineToUse)
    : engine (engineToUse),
      busyBar ([this] { return engine.isGenerating(); })
{
    generateButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff5187ad));
    generateButton.onClick = [this]
    {
        // The button takes a fresh seed first, so each click yields a different variation; a
        // changed message from the engine regenerates with the current seed.
        engine.newRandomSeed();
        generateNewVariation();
    };
    addAndMakeVisible (generateButton);
    addChildComponent (busyBar);

    // Dummy texts of increasing length for the three columns; i % 3 equals the column because
    // labels are stored as row * 3 + column, so column 0 (57 px wide) always gets the shortest.
    const juce::String texts[] = { "xxxxxx", "xxxxxxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxx" };
    for (size_t i = 0; i < placeholders.size(); ++i)
    {
        auto& label = placeholders[i];
        label.setText (texts[i % 3], juce::dontSendNotification);
        label.setFont (juce::Font (14.0f));
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colours::black.withAlpha (0.5f));
        addChildComponent (label);
    }
    // Paired with removeActionListener in the destructor, so the engine never calls back into a
    // destroyed editor.
    engine.addActionListener (this);
}

SubProjectLyrandelComponent::~SubProjectLyrandelComponent()
{
    engine.removeActionListener (this);
}

void SubProjectLyrandelComponent::generateNewVariation()
{
    busyBar.start();
    engine.generate();
    showPlaceholders();
}

void SubProjectLyrandelComponent::actionListenerCallback (const juce::String& message)
{
    // Every message refreshes the chords-repeat visibility and the placeholders; only
    // changedMessage also regenerates.
    if (message == SubProject::changedMessage)
        generateNewVariation();
    engine.updateChordsRepeatVisibility();
    showPlaceholders();
}

void SubProjectLyrandelComponent::showPlaceholders()
{
    // The three labels of a row always share one visibility, looked up by the row's name.
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 3; ++i)
            getPlaceholder (row, i).setVisible (engine.isPlaceholderShown (rowNames[row]));
}

void SubProjectLyrandelComponent::resized()
{
    engine.layOutComponents();
    for (int row = 0; row < 4; ++row)
    {
        const int y = rowBaseLines[row] + 10;
        getPlaceholder (row, 0).setBounds (93, y, 57, 25);
        getPlaceholder (row, 1).setBounds (437, y, 175, 25);
        getPlaceholder (row, 2).setBounds (654, y, 219, 25);
    }
    generateButton.setBounds (676, 345, 198, 31);
    // The busy bar sits directly under the button: 345 + 31 = 376.
    busyBar.setBounds (676, 376, 198, 7);
}

const PluginTheme* SubProjectLyrandelComponent::chosenTheme() const
{
    // A host that is not a PluginModel, a model without a window, and the theme name "noTheme" all
    // give null, which paint() takes to mean the built-in background.
    const auto* model = dynamic_cast<PluginModel*> (&engine.getHost());
    auto* window = model != nullptr ? model->getWindow() : nullptr;
    if (window == nullptr || window->getTheme().getCurrentThemeName() == "noTheme")
        return nullptr;
    return &window->getTheme();
}

void SubProjectLyrandelComponent::paint (juce::Graphics& g)
{
    // The user's theme picture replaces the built-in background (a theme without a picture
    // leaves the plain fill).
    if (const auto* theme = chosenTheme())
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
        if (theme->getThemeImage().isValid())
            g.drawImageAt (theme->getThemeImage(), 0, 0);
        return;
    }
    paintSubProjectBackground (g, *this);
}
