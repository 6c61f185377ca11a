#pragma once

#include <juce_events/juce_events.h>

#include <functional>

class LoadSave;
class PageHost;
class PageModel;
class PatternModel;

/**
    Pattern and page files and the copy buffers of one plug-in instance: ".ptn" pattern files,
    ".pge" preset files, container files ending in "wkq", one pattern buffer and two page
    buffers (the model's own, not the system clipboard). Message thread only.

    The file dialogs belong to the plug-in model; these are the operations they complete with.
    Messages on the broadcaster: "pastePatternIsPossibleNow" after every pattern copy,
    "pastePageIsPossibleNow" after every copy into the first page buffer.
*/
class PageFileService
{
public:
    PageFileService (LoadSave& loadSave, PageHost& host, juce::ActionBroadcaster& broadcaster);

    /** Reads a pattern file's steps (and its channel) into the pattern; a reader's refusal is
        shown as "Attention". A missing, empty or non-XML file changes nothing. */
    bool loadPatternFile (PatternModel& pattern, const juce::File& file);
    /** Replaces the file with the pattern's XML document (the name is taken as it is). */
    bool savePatternFile (const PatternModel& pattern, const juce::File& file);

    /** Reads a preset file into the page, keeping its playback settings and preset name; counts
        a change whether or not the reader accepts it. */
    bool loadPresetFile (PageModel& page, const juce::File& file);
    /** Hands a container file's text to the container paste with error reports. */
    void loadContainerFile (PageModel& page, const juce::String& path);
    /** The completion of the preset open dialog: container files by their name, else preset files. */
    void openPresetOrContainerFile (PageModel& page, const juce::String& path);
    static bool isContainerFileName (const juce::String& path);

    /** Writes the page (without its preset name) as a ".pge" file (appended unless present),
        makes the file's folder the current preset folder, tells the preset list through
        currentPage, names the page after the file and calls onPresetSaved. Returns the file
        written, or a default File when nothing was written. */
    juce::File savePresetFile (PageModel& page, int pageIndex, const juce::String& chosenPath, PageModel* currentPage);
    /** Called after a preset file was written (the instance rescans its preset index). */
    std::function<void()> onPresetSaved;

    void copyPatternToBuffer (const PatternModel& pattern);
    /** Silent when the buffer is empty, does not parse or is refused. */
    bool pastePatternFromBuffer (PatternModel& pattern);
    void copyPageToBuffer (const PageModel& page, int pageIndex, bool secondBuffer);
    /** Reads the chosen buffer with the page's playback settings and counts a change. */
    bool pastePageFromBuffer (PageModel& page, bool secondBuffer);

    /** Empties a page buffer (the second one once an edit has been handed back). */
    void clearPageBuffer (bool secondBuffer) { (secondBuffer ? secondPageBuffer : pageBuffer).clear(); }

    const juce::String& getPatternBuffer() const noexcept { return patternBuffer; }
    const juce::String& getPageBuffer (bool secondBuffer) const noexcept { return secondBuffer ? secondPageBuffer : pageBuffer; }

private:
    void countChange();
    void reportLoadFailure();

    LoadSave& loadSave;
    PageHost& host;
    juce::ActionBroadcaster& broadcaster;
    juce::String patternBuffer, pageBuffer, secondPageBuffer;

    JUCE_DECLARE_NON_COPYABLE (PageFileService)
};
