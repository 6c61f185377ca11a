#include "ui/ChordProgressionEditComponent.h"

#include "core/PluginModel.h"

ChordProgressionEditComponent::ChordProgressionEditComponent (PluginModel& model)
    : pluginModel (model)
{
}

ChordProgressionEditComponent::~ChordProgressionEditComponent() = default;
