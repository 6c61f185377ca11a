#pragma once

#include "storage/TagGenerator.h"

#include <juce_core/juce_core.h>

#include <memory>

class PageModel;
class PatternModel;
class PluginStateAccess;
class SettingsHost;
class SubProject;
class UserDialogs;
class ContainerEntry;

/** Creates the patterns folder, the shared folder and its "own chord progressions" folder
    when they are missing; failures are left to the folders' users. */
void createUserFolders();

/** The load/save service of one plug-in instance; the settings file reads and writes the
    instance's settings through its SettingsHost. It is the preset browser's tag generator. */
class LoadSave : public TagGenerator
{
public:
    LoadSave (SettingsHost& settings, const juce::String& productWord, const juce::String& versionText);

    /** Applies "settings.xml" of the settings folder on top of the variables store: the input
        transform (onto the instance's transformer), the four stored paths and the UI scale
        factor. A missing file, or one with a foreign root, leaves the variables as they are and
        the input transform neutral; an unreadable one changes nothing. Both of the latter
        leave "File format not compatible." as the last error. */
    void readSettings();

    /** Writes "settings.xml" (replacing it) and announces the change to every instance.
        Returns false when the file could not be written. */
    bool writeSettings();

    /** The reason of the last failed read on the calling thread; empty when there is nothing
        to say. Each thread sees only its own reasons, so a page script reading on the
        generation thread never changes the text a message box on the message thread shows. */
    const juce::String& getLastError() const noexcept { return lastError.get(); }

    static juce::File getSettingsFile();

    //==============================================================================
    // Pattern and page XML: element "pattern" (the content of a ".ptn" file) and element
    // "page" (a ".pge" file, the page data of container text and of the page copy buffers).

    static constexpr const char* incompatibleFormatText = "File format not compatible.";
    static constexpr const char* newerVersionText =
        "The file was saved with a newer version. Please do an update to be able to load the file.";

    /** A new "pattern" element; index is the slot position (0 … 29 inside a page). */
    std::unique_ptr<juce::XmlElement> writePatternXml (const PatternModel& pattern, int index) const;

    /** Resets the pattern and reads the element into it. stepsOnly keeps the pattern's settings;
        withChannel also takes over "channel" (the reset sets it to 1 first). A foreign element
        or a newer "versionCode" is refused before anything changes. Step elements whose index
        names no step of the pattern are ignored. */
    bool readPatternXml (PatternModel& pattern, const juce::XmlElement& element, bool stepsOnly, bool withChannel);
    /** Reads the pattern as readPatternXml (pattern, *writePatternXml (source, i), false, false)
        would, from the model itself; resetFirst false skips the reset for a pattern that has just
        been reset. */
    void readPatternFrom (PatternModel& pattern, const PatternModel& source, bool resetFirst);

    /** A new "page" element with one "pattern" child per slot; "presetName" is "" unless asked for. */
    std::unique_ptr<juce::XmlElement> writePageXml (const PageModel& page, int index, bool withPresetName) const;

    /** Resets the page and reads the element into it. fullSettings also takes over swing, swing
        type, speed, preset name, octave, deterministic factor and scale; withChannel is passed on
        to every pattern. A foreign root, or a pattern child with a newer "versionCode", is refused
        before anything changes; the page's own "versionCode" is not tested. */
    bool readPageXml (PageModel& page, const juce::XmlElement& element, bool fullSettings, bool withChannel);

    /** Reads the page as readPageXml (page, *writePageXml (source, 0, true), false, false) would,
        without building and parsing an element: the same state and the same messages, with one
        reset of each pattern instead of two while the page is silent (a second one changes
        nothing but sends). */
    void readPageFrom (PageModel& page, const PageModel& source);

    /** Parses the file and reads its root element with readPageXml; false when it does not parse. */
    bool loadPageFile (PageModel& page, const juce::File& file, bool fullSettings, bool withChannel);

    /** The XML document text of an element as files and buffers hold it: UTF-8 declaration,
        no document type, CR LF line ends. */
    static juce::String toDocumentText (const juce::XmlElement& element);

    //==============================================================================
    // Container text and container files.

    /** The tags of container blocks that hold page data, in order. */
    static juce::StringArray getAcceptedContainerTags() { return { "dwp1", "lyp1" }; }

    /** Message boxes, questions, file choosers and the clipboard of this service; without one,
        nothing is shown and every question is answered as if the user closed it. */
    void setUserDialogs (UserDialogs* dialogs) noexcept { userDialogs = dialogs; }
    UserDialogs* getUserDialogs() const noexcept { return userDialogs; }

    /** Reads the one page block of the text into the page (without its playback settings and
        channels), or offers several blocks to be saved as preset files. With showMessages a
        failed or empty paste is reported. Always returns an empty text. */
    juce::String pasteContainerText (PageModel& page, const juce::String& text, bool showMessages);

    /** The "page" element a paste of the text would read: the document of its one page block,
        parsed. Null when the text holds no block, several blocks, or one that does not decode or
        parse. Callers that paste the same text again and again parse it once and read the
        element with readPageXml (page, element, false, false), which gives the same page. */
    static std::unique_ptr<juce::XmlElement> parsePageBlock (const juce::String& text);

    /** Writes the documents of the entries to their target paths below the presets folder, asking
        first (askFirst) and how to treat existing files. Returns the target paths that were not
        written, each followed by "\n". announceOn, when given, is the page that tells the preset
        list about the new files. */
    juce::String saveContainerFiles (juce::Array<ContainerEntry> entries, PageModel* announceOn, bool askFirst);

    //==============================================================================
    // Tags of preset files (the preset browser's tag generator).

    /** Reads the file into a scratch page of its own (made and released within the call, with a
        pattern pool of its own, so the instance's pages, pool and page engine stay untouched) and
        returns the page's own tags followed by "Trigger:", "Patterns:", "Rhythm:" and "Melody:"
        tags and the package tag. Empty when the file cannot be read as a page. */
    juce::StringArray getTagsForFile (const juce::File& file, const juce::String& folder) override;

    /** The package a preset file (or a folder) belongs to, judged by the folder names above it:
        "Package:" + the name of the folder directly inside a folder named "presets" that holds it
        directly or one folder deeper; "" for anything else. */
    juce::String getPackageTag (const juce::File& file) const override;

    /** The "Trigger:" … "Melody:" tags of a page that holds at least one active pattern. */
    static juce::StringArray getContentTags (const PageModel& page);

    //==============================================================================
    // Plug-in state element: root named after the product word, a "general" child and one
    // "page" child per page of the plug-in.

    /** target becomes a copy of the kept state element, or a freshly built one when none is kept. */
    void writeState (juce::XmlElement& target, PluginStateAccess& plugin) const;

    /** Reads a state element whose root is the product word (letter case aside): the general
        settings first, then every "page" child that names a page. A current page number that
        names no page is ignored. Broadcasts "repaintEverything" once afterwards. Another root
        changes nothing. The kept state element is neither read nor changed. */
    void readState (const juce::XmlElement& state, PluginStateAccess& plugin);

    /** Keeps a freshly built state element: the state written while the page editor is open is
        the state from before the edit. */
    void rebuildStateXml (PluginStateAccess& plugin);
    /** Drops the kept element; writeState builds a fresh one again at each call. */
    void dropKeptState() { keptState.reset(); }
    bool hasKeptState() const noexcept { return keptState != nullptr; }

    //==============================================================================
    /** The sub-project whose element "subProject" the pages of the instance (0 … 11) carry; null
        (the product's case) writes pages as "3.0" without it. Not owned. */
    void setSubProject (SubProject* engine) noexcept { subProject = engine; }
    SubProject* getSubProject() const noexcept { return subProject; }

private:
    bool hasSubProject() const noexcept { return subProject != nullptr; }
    static bool isNewerPatternVersion (const juce::XmlElement& element);
    void setLastError (const juce::String& text) { lastError = text; }

    SettingsHost& settings;
    juce::String productWord;
    juce::String versionText;
    std::unique_ptr<juce::XmlElement> keptState;
    juce::ThreadLocalValue<juce::String> lastError;
    UserDialogs* userDialogs = nullptr;
    SubProject* subProject = nullptr;

    JUCE_DECLARE_NON_COPYABLE (LoadSave)
};
