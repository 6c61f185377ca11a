/*
 * Carries out page and pattern file and buffer operations on top of LoadSave. Files and buffers
 * are parsed into XML elements for LoadSave's readers, and LoadSave's writers give document text
 * that goes to a file or to one of three string buffers. Reading a page counts a change with the
 * host through countChange. Refusals from the readers are shown through reportLoadFailure, which
 * depends on LoadSave's last error and its dialogs. Saving a preset also moves the current preset
 * folder, tells the preset list and renames the page.
 */
#include "storage/PageFileService.h"

#include "base/ContainerText.h"
#include "base/TextUtilities.h"
#include "base/UserDialogs.h"
#include "base/UserFolders.h"
#include "patterns/PageHost.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"
#include "storage/PresetFolders.h"
#include "storage/StoredAttributes.h"

PageFileService::PageFileService (LoadSave& ls, PageHost& h, juce::ActionBroadcaster& b)
    : loadSave (ls),
      host (h),
      broadcaster (b)
{
}

void PageFileService::countChange()
{
    // Only when the host wants changes reported; the number wraps below 998, so 997 is followed by
    // 0.
    if (host.shouldReportChangeToHost())
        host.setInternalChangeNumber ((host.getInternalChangeNumber() + 1) % 998);
}

void PageFileService::reportLoadFailure()
{
    // Nothing is shown when the reader left no reason or no dialogs are available.
    const auto reason = loadSave.getLastError();
    if (reason.isNotEmpty())
        if (auto* dialogs = loadSave.getUserDialogs())
            dialogs->showMessage ("Attention", "Couldn't load file. Reason:\n" + reason);
}

bool PageFileService::loadPatternFile (PatternModel& pattern, const juce::File& file)
{
    auto element = parseStoredXmlFile (file);
    if (element == nullptr)
        return false;
    if (loadSave.readPatternXml (pattern, *element, true, true))
        return true;
    reportLoadFailure();
    return false;
}

bool PageFileService::savePatternFile (const PatternModel& pattern, const juce::File& file)
{
    // A default File has no path to write to.
    if (file == juce::File())
        return false;
    // Written as plain text, without Unicode header bytes, with "\r\n" line endings.
    return file.replaceWithText (LoadSave::toDocumentText (*loadSave.writePatternXml (pattern, 0)), false, false, "\r\n");
}

bool PageFileService::loadPresetFile (PageModel& page, const juce::File& file)
{
    auto element = parseStoredXmlFile (file);
    if (element == nullptr)
        return false;
    // A file that does not parse returned above, before any change was counted.
    const bool accepted = loadSave.readPageXml (page, *element, false, true);
    countChange();
    if (! accepted)
        reportLoadFailure();
    return accepted;
}

void PageFileService::loadContainerFile (PageModel& page, const juce::String& path)
{
    // Relative paths are passed over, so nothing is read relative to the working directory.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;
    const juce::File file (path);
    if (! file.existsAsFile())
        return;
    // A file larger than any container text is not read in: it answers as one without blocks.
    if (file.getSize() > maxContainerTextBytes)
    {
        if (auto* dialogs = loadSave.getUserDialogs())
            dialogs->showMessage ("No Data", "Sorry, no compatible data was found.");
        return;
    }
    // The read is bounded by the same limit as the size check, and empty text is not pasted.
    const auto text = readTextFile (file, maxContainerTextBytes);
    if (text.isNotEmpty())
        loadSave.pasteContainerText (page, text, true);
}

bool PageFileService::isContainerFileName (const juce::String& path)
{
    // Compared in lower case and without a dot, so "Set.WKQ" matches, as does any name that merely
    // ends in those letters.
    return path.toLowerCase().endsWith ("wkq");
}

void PageFileService::openPresetOrContainerFile (PageModel& page, const juce::String& path)
{
    if (path.isEmpty())
        return;
    // The container test does not look at the path's form; loadContainerFile then passes over
    // relative paths.
    if (isContainerFileName (path))
        loadContainerFile (page, path);
    else if (juce::File::isAbsolutePath (path))
        loadPresetFile (page, juce::File (path));
}

juce::File PageFileService::savePresetFile (PageModel& page, int pageIndex, const juce::String& chosenPath,
                                            PageModel* currentPage)
{
    // The document is made before the file name is looked at, as the dialog would.
    const auto text = LoadSave::toDocumentText (*loadSave.writePageXml (page, pageIndex, false));
    // An empty or relative choice returns a default File once the document has been made, and
    // nothing else happens.
    if (chosenPath.isEmpty() || ! juce::File::isAbsolutePath (chosenPath))
        return {};

    auto path = chosenPath;
    // The check ignores case: "Bass" becomes "Bass.pge", while "Bass.PGE" is kept as it is.
    if (! path.toLowerCase().endsWith (".pge"))
        path << ".pge";
    // Characters not allowed in a path are removed before the file is made.
    const juce::File file (juce::File::createLegalPathName (path));
    // When the write fails, nothing below runs: the folder, the preset list and the page's name
    // stay as they were.
    if (! file.replaceWithText (text, false, false, "\r\n"))
        return {};

    setCurrentPresetFolder (file.getParentDirectory());
    if (currentPage != nullptr)
        currentPage->sendGuarded ("thePresetListHasChanged");
    // Named relative to the presets folder without the extension: a file written as Pack/Bass.pge
    // inside it names the page "Pack/Bass"; a file elsewhere keeps its full path.
    page.setPresetName (presetFilePath (file.getFullPathName(), getPresetsFolder()));
    if (onPresetSaved)
        onPresetSaved();
    return file;
}

void PageFileService::copyPatternToBuffer (const PatternModel& pattern)
{
    // The buffer keeps document text, parsed again on each paste, so one copy can be pasted any
    // number of times.
    patternBuffer = LoadSave::toDocumentText (*loadSave.writePatternXml (pattern, 0));
    broadcaster.sendActionMessage ("pastePatternIsPossibleNow");
}

bool PageFileService::pastePatternFromBuffer (PatternModel& pattern)
{
    if (patternBuffer.isEmpty())
        return false;
    auto element = parseStoredXml (patternBuffer);
    return element != nullptr && loadSave.readPatternXml (pattern, *element, true, true);
}

void PageFileService::copyPageToBuffer (const PageModel& page, int pageIndex, bool secondBuffer)
{
    const auto text = LoadSave::toDocumentText (*loadSave.writePageXml (page, pageIndex, true));
    // A copy into the second buffer sends no message.
    if (secondBuffer)
    {
        secondPageBuffer = text;
        return;
    }
    pageBuffer = text;
    broadcaster.sendActionMessage ("pastePageIsPossibleNow");
}

bool PageFileService::pastePageFromBuffer (PageModel& page, bool secondBuffer)
{
    // A reference to the chosen buffer, not a copy of it.
    const auto& buffer = secondBuffer ? secondPageBuffer : pageBuffer;
    if (buffer.isEmpty())
        return false;
    auto element = parseStoredXml (buffer);
    if (element == nullptr)
        return false;
    const bool accepted = loadSave.readPageXml (page, *element, true, true);
    // Counted whether or not the reader accepts the page, but only once the buffer has parsed.
    countChange();
    return accepted;
}
