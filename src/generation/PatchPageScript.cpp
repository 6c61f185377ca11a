#include "generation/PatchPageScript.h"

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "generation/PatchModel.h"
#include "patterns/PageModel.h"

PatchPageScript::PatchPageScript (PatchModel& owner, int index, const juce::String& text)
    : sectionIndex (index),
      scriptText (text),
      patch (owner),
      pluginModel (owner.getPluginModel()),
      generatorModel (owner.getGeneratorModel())
{
}

PatchPageScript::~PatchPageScript() = default;

void PatchPageScript::run()
{
    // The interpreter comes here.
}
