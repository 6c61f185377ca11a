#include "ui/sequencer/MainScreenComponent.h"

#include "core/PluginModel.h"

MainScreenComponent::MainScreenComponent (PluginModel& model)
    : pluginModel (model)
{
    pluginModel.addActionListener (this);
}

MainScreenComponent::~MainScreenComponent()
{
    pluginModel.removeActionListener (this);
}

void MainScreenComponent::actionListenerCallback (const juce::String& message)
{
    if (message == "calledByFullscreenPaint")
        pluginModel.showFirstStartPage();
}
