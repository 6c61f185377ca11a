// Applying a patch to the plug-in's pages.

#include "base/TextUtilities.h"
#include "generation/GeneratorHost.h"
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
void pastePageData (GeneratorHost& host, PageModel& page, const juce::String& text)
{
    if (const auto block = PatchPageScript::findPageBlock (text); block.isNotEmpty())
        host.getLoadSave().pasteContainerText (page, block, false);
}

int numSectionsApplied (const GeneratorHost& host, int numSections)
{
    return juce::jmin (numSections, host.getNumPages());
}
} // namespace

PageModel* PatchModel::pasteSectionOntoPage (int index)
{
    auto* section = pageScripts[index];
    auto* page = host.getPage (index);
    if (section == nullptr || page == nullptr)
        return nullptr;

    host.setCurrentPage (index, false);
    section->run(); // nothing when the result may be reused
    section->pasteResultOnto (*page);
    return page;
}

void PatchModel::applyToPages()
{
    if (! pageScripts.isEmpty())
    {
        for (int i = 0; i < numSectionsApplied (host, pageScripts.size()); ++i)
        {
            auto* page = pasteSectionOntoPage (i);
            const int pitch = pageScripts[i]->pitch;
            if (page != nullptr && pitch != 0 && ! pitchApplied)
            {
                addPitch (*page, pitch);
                pitchApplied = true;
            }
        }
        host.setCurrentPage (0, false);
        return;
    }

    auto* firstPage = host.getPage (0);
    if (firstPage == nullptr)
        return;

    if (script.containsIgnoreCase ("simple:"))
    {
        host.setCurrentPage (0, false);
        pastePageData (host, *firstPage, script);
    }
    else if (script.contains ("FromFile:"))
    {
        host.setCurrentPage (0, false);
        juce::String path;
        for (const auto& line : splitLines (script))
            if (line.contains ("FromFile:"))
                path = line.replace ("FromFile:", "").trim();
        // Only a full path names a file; a relative one would depend on the host's working folder.
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
            host.getLoadSave().loadPageFile (*firstPage, juce::File (path), false, true);
    }
}

void PatchModel::addTagsFromGeneratedPages()
{
    for (int i = 0; i < numSectionsApplied (host, pageScripts.size()); ++i)
    {
        auto* page = pasteSectionOntoPage (i);
        if (page == nullptr)
            continue;
        if (const int pitch = pageScripts[i]->pitch; pitch != 0)
            addPitch (*page, pitch);
        // The words the tag generator derives from what the scripts made of the page.
        addTags (TagGenerator::generateTags (*page));
    }
    host.setCurrentPage (0, false);
}
