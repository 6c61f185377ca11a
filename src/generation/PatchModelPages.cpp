// Applying a patch to the plug-in's pages.

#include "base/TextUtilities.h"
#include "core/PluginModel.h"
#include "generation/PatchModel.h"
#include "patterns/ClampedMath.h"
#include "patterns/PageModel.h"
#include "patterns/PatternActions.h"
#include "storage/LoadSave.h"

namespace
{
/** The page's octave shift grows by the pitch, kept within the octave limit of pattern edits
    ("octShiftChange" when it changed). */
void addPitch (PageModel& page, int pitch)
{
    page.setOctShift (ClampedMath::limitedSum (page.getOctShift(), pitch, PatternActions::octaveLimit));
}

/** Pastes the one page block of the text (the last one that decodes) onto the page, with no
    messages. Never more than one block: several would be offered as preset files. */
void pastePageData (PluginModel& pluginModel, PageModel& page, const juce::String& text)
{
    if (const auto block = PatchPageScript::findPageBlock (text); block.isNotEmpty())
        pluginModel.getLoadSave().pasteContainerText (page, block, false);
}

int numSectionsApplied (int numSections)
{
    return juce::jmin (numSections, PluginModel::numPages);
}
} // namespace

PageModel* PatchModel::pasteSectionOntoPage (int index)
{
    auto* section = pageScripts[index];
    auto* page = pluginModel.getPage (index);
    if (section == nullptr || page == nullptr)
        return nullptr;

    pluginModel.setCurrentPage (index, false);
    section->run(); // nothing when the result may be reused
    pastePageData (pluginModel, *page, section->resultText);
    return page;
}

void PatchModel::applyToPages()
{
    if (! pageScripts.isEmpty())
    {
        for (int i = 0; i < numSectionsApplied (pageScripts.size()); ++i)
        {
            auto* page = pasteSectionOntoPage (i);
            const int pitch = pageScripts[i]->pitch;
            if (page != nullptr && pitch != 0 && ! pitchApplied)
            {
                addPitch (*page, pitch);
                pitchApplied = true;
            }
        }
        pluginModel.setCurrentPage (0, false);
        return;
    }

    auto* firstPage = pluginModel.getPage (0);
    if (firstPage == nullptr)
        return;

    if (script.containsIgnoreCase ("simple:"))
    {
        pluginModel.setCurrentPage (0, false);
        pastePageData (pluginModel, *firstPage, script);
    }
    else if (script.contains ("FromFile:"))
    {
        pluginModel.setCurrentPage (0, false);
        juce::String path;
        for (const auto& line : splitLines (script))
            if (line.contains ("FromFile:"))
                path = line.replace ("FromFile:", "").trim();
        // Only a full path names a file; a relative one would depend on the host's working folder.
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
            pluginModel.getLoadSave().loadPageFile (*firstPage, juce::File (path), false, true);
    }
}

void PatchModel::addTagsFromGeneratedPages()
{
    for (int i = 0; i < numSectionsApplied (pageScripts.size()); ++i)
    {
        auto* page = pasteSectionOntoPage (i);
        if (page == nullptr)
            continue;
        if (const int pitch = pageScripts[i]->pitch; pitch != 0)
            addPitch (*page, pitch);
        // The page's own tags stand in for the tags a tag generator would derive from it.
        addTagsFromText (page->getTags());
    }
    pluginModel.setCurrentPage (0, false);
}
