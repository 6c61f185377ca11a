#include "core/PluginModel.h"

#include "generation/GeneratorModel.h"

PluginModel::PluginModel()
{
    // The generator model is the last model built and the first deleted.
    generatorModel = std::make_unique<GeneratorModel> (*this);
}

PluginModel::~PluginModel()
{
    generatorModel.reset();
}
