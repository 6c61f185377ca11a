// Applying a patch to the plug-in's pages.

#include "generation/PatchModel.h"

void PatchModel::applyToPages()
{
    // The page sections are pasted here.
}

void PatchModel::addTagsFromGeneratedPages() {}
