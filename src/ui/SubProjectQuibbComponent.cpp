/*
 * Builds the editor that the SubProjectQuibb engine owns. attachTo moves the editor into the
 * engine, adds the engine's parameter widgets, and then sizes the editor so that resized() can
 * place them. The Generate button and the engine's changed message both go through generate(),
 * which shows the busy bar before the engine runs; the bar then polls isGenerating to hide itself.
 */
#include "ui/SubProjectQuibbComponent.h"

#include "subprojects/SubProjectQuibb.h"
#include "ui/SubProjectParameterViews.h"

SubProjectQuibbComponent& SubProjectQuibbComponent::attachTo (SubProjectQuibb& engine)
{
    auto component = std::make_unique<SubProjectQuibbComponent> (engine);
    auto& result = *component;
    engine.setComponent (std::move (component));
    engine.addParameterComponents (makeSubProjectParameterView);
    result.setSize (engine.getWidth(), engine.getHeight());
    return result;
}

SubProjectQuibbComponent::SubProjectQuibbComponent (SubProjectQuibb& engineToUse)
    : engine (engineToUse),
      busyBar ([this] { return engine.isGenerating(); })
{
    generateButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff5187ad));
    generateButton.onClick = [this] { generate(); };
    addAndMakeVisible (generateButton);
    addChildComponent (busyBar);
    engine.addActionListener (this);
}

SubProjectQuibbComponent::~SubProjectQuibbComponent()
{
    engine.removeActionListener (this);
}

void SubProjectQuibbComponent::generate()
{
    busyBar.start();
    engine.generate();
}

void SubProjectQuibbComponent::actionListenerCallback (const juce::String& message)
{
    if (message == SubProject::changedMessage)
        generate();
}

void SubProjectQuibbComponent::resized()
{
    engine.layOutComponents();
    generateButton.setBounds (652, 278, 200, 50);
    // The busy bar sits right under the button: 278 + 50 = 328.
    busyBar.setBounds (652, 328, 200, 7);
}

void SubProjectQuibbComponent::paint (juce::Graphics& g)
{
    paintSubProjectBackground (g, *this);
}
