#include "ui/SubProjectQuibbComponent.h"

#include "base/EmbeddedResources.h"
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
    : engine (engineToUse)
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
    busyBar.setVisible (true);
    progress = 2.0; // the bar's indeterminate display
    startTimer (700);
    busyBar.repaint();
    engine.generate();
}

void SubProjectQuibbComponent::actionListenerCallback (const juce::String& message)
{
    if (message == SubProject::changedMessage)
        generate();
}

void SubProjectQuibbComponent::timerCallback()
{
    if (engine.isGenerating())
    {
        startTimer (100);
        return;
    }
    progress = 0.0;
    stopTimer();
    busyBar.setVisible (false);
}

void SubProjectQuibbComponent::resized()
{
    engine.layOutComponents();
    generateButton.setBounds (652, 278, 200, 50);
    busyBar.setBounds (652, 328, 200, 7);
}

void SubProjectQuibbComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    // A background of the product's own, when one is embedded under this name.
    int size = 0;
    if (const auto* data = getEmbeddedResource ("backgroundSubProjectCorvalis_png", size); data != nullptr && size > 0)
        g.drawImageAt (juce::ImageCache::getFromMemory (data, size), 0, 0);
}
