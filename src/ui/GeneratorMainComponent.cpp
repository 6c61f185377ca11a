#include "ui/GeneratorMainComponent.h"

#include "core/PluginModel.h"

GeneratorMainComponent::GeneratorMainComponent (PluginModel& model)
    : pluginModel (model),
      sidePanel (model)
{
    addAndMakeVisible (sidePanel);
    sidePanel.setSize (200, 400);
}

GeneratorMainComponent::~GeneratorMainComponent() = default;

void GeneratorMainComponent::setViewArea (int top, int height)
{
    viewTop = top;
    viewHeight = height;
}

void GeneratorMainComponent::updateShowingFlags() {}

std::optional<int> GeneratorMainComponent::getTileTop (const PatchModel*) const
{
    return std::nullopt;
}

void GeneratorMainComponent::paint (juce::Graphics&) {}

void GeneratorMainComponent::resized() {}
