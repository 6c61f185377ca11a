#include "subprojects/ScratchPageHolder.h"

#include "patterns/PageModel.h"

ScratchPageHolder::ScratchPageHolder (PageHost& model)
    : pluginModel (model),
      page (std::make_unique<PageModel> (model, scratchPageIndex))
{
}

ScratchPageHolder::~ScratchPageHolder()
{
    page.reset();
}
