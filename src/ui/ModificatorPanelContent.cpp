/*
 * Base for panel contents: it takes the generator and chord progression models from the plug-in
 * model once, for subclasses to use.
 */
#include "ui/ModificatorPanelContent.h"

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"

ModificatorPanelContent::ModificatorPanelContent (PluginModel& model)
    : pluginModel (model),
      generatorModel (model.getGeneratorModel()),
      chordProgressionModel (generatorModel.getChordProgressionModel())
{
}

ModificatorPanelContent::~ModificatorPanelContent() = default;
