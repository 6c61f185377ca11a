#include "ui/ChordProgressionChooseComponent.h"

#include "core/PluginModel.h"

ChordProgressionChooseComponent::ChordProgressionChooseComponent (PluginModel& model)
    : pluginModel (model)
{
}

ChordProgressionChooseComponent::~ChordProgressionChooseComponent() = default;

void ChordProgressionChooseComponent::refresh() {}
