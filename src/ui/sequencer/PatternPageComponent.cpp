#include "ui/sequencer/PatternPageComponent.h"

PatternPageComponent::PatternPageComponent (PluginModel&) {}

PatternPageComponent::~PatternPageComponent() = default;

void PatternPageComponent::finishEditing() {}
