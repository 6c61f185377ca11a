// Applying a patch to the plug-in's pages.

#include "core/PluginModel.h"
#include "generation/PatchModel.h"
#include "patterns/PageModel.h"
#include "storage/LoadSave.h"

void PatchModel::applyToPages()
{
    if (pageScripts.isEmpty() && script.containsIgnoreCase ("simple:"))
    {
        pluginModel.setCurrentPage (0, false);
        if (auto* page = pluginModel.getPage (0))
            pluginModel.getLoadSave().pasteContainerText (*page, script, false);
    }
}

void PatchModel::addTagsFromGeneratedPages() {}
