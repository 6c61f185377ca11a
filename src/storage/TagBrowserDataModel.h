#pragma once

#include "storage/TagPair.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class ScanJob;
class QuietScanTask;
class ScanTask;
class TagGenerator;

namespace juce
{
class Component;
}

/**
    The searchable index of the preset files below a folder: each file's tags, derived once by the
    tag generator and cached in "fileData.xml" in the folder with a stamp of the file's modification
    time, so that a rescan analyses only new and changed files. On top of the cache: the tag index
    (names with their sorted values), the user's tag selection and search text, and the files that
    match them.

    Threads: everything but the scan itself belongs to the message thread. A rescan works on a copy
    of the cache on a thread of its own (behind a progress window when the user asked for it,
    quietly otherwise) and the result replaces the cache on the message thread, so views read the
    cache and the index at any time without seeing a half-done scan, and no walk of the folder
    ever holds up the message thread. A rescan asked for while one runs is refused.

    The cache file is read the same way: the constructor starts its read on a scan thread and
    returns at once, and the cache and its tags come in on the message thread when the read ends
    ("tagDataChange"). A scan that starts before that reads the file itself first.

    Only regular files below the folder are ever listed or read, at most maxFolderDepth folders
    deep, and only those whose path is UTF-8 text: links are followed while they lead to folders
    inside it, each folder at most once; cache entries that name anything else are dropped. The
    cache is read as strictly as every other stored XML: a cache that is no regular file or no
    cache of ours counts as none, and the next scan writes it anew.

    Messages: "tagDataChange" after a rescan that changed the cache or the index, "searchTagChange",
    "searchStringChange".
*/
class TagBrowserDataModel : public juce::ActionBroadcaster
{
public:
    struct CacheEntry
    {
        juce::String stamp;
        juce::Array<TagPair> tags;
    };
    using Cache = std::map<juce::String, CacheEntry>;
    using TagIndex = std::map<juce::String, juce::StringArray>;

    /** Where a running scan reports how far it is (0 … 1). */
    class ProgressSink
    {
    public:
        virtual ~ProgressSink() = default;
        virtual void setScanProgress (double progress) = 0;
    };

    /** generator may be null (files then get entries without tags). Starts reading "fileData.xml"
        on a thread of its own. */
    TagBrowserDataModel (const juce::File& folder, const juce::String& wildcard, const juce::String& selectionMessage,
                         TagGenerator* generator);
    /** Waits for a running scan or read thread to stop (it is told to stop at its next entry). */
    ~TagBrowserDataModel() override;

    //==============================================================================
    /** Replaces the cache with the file's entries, on the calling thread; a missing file, one that
        is no regular file, does not parse or has a root other than "files" leaves the cache as it
        is (and the next scan writes the file anew). Entries without "fileName", "hashData" or
        "tags", or naming a path outside the folder, are skipped. A read still running on its
        thread is overtaken: its result is dropped. */
    void loadFileData();
    /** The cache file changed on disk (new factory content): the next scan reads it again first,
        on its own thread. */
    void readCacheFileAgain();
    /** True once the cache file's read has come in (or a scan or loadFileData has read it). */
    bool hasReadCacheFile() const noexcept { return cacheFileRead; }

    /** What reading a cache file found. */
    enum class CacheFileRead
    {
        missing,    // no file of that name: the cache stays as it is
        unreadable, // no regular file or no cache of ours: it counts as none and is written anew
        read        // the entries read
    };
    /** Reads the cache file of a folder into entries (replaced only when it is read) as
        loadFileData does; stops early, reading nothing, when shouldStop says so. Any thread. */
    static CacheFileRead readCacheFile (const juce::File& folder, Cache& entries, const std::function<bool()>& shouldStop = {});
    /** Writes the cache to "fileData.xml", replacing it; false when that failed. */
    bool saveFileData() const;
    juce::File getCacheFile() const { return folder.getChildFile (cacheFileName); }

    /** Rescans on the calling thread; returns true when the cache or the index changed. Refused
        (false) while a scan runs. */
    bool rescan (ProgressSink* progress = nullptr);

    /** Starts a scan on a thread of its own and returns at once; onDone (message thread) follows
        when the result is in place. With the window (for a scan the user asked for) the scan runs
        behind the progress window "Corvalis: Updating preset database...", centred on
        centreAround when given; without it (or without a display) it runs quietly. Returns false,
        without calling onDone, when a scan is already running. Either way the scanned flag is set
        once the result is in place. */
    bool startRescan (bool withWindow, std::function<void()> onDone = {}, juce::Component* centreAround = nullptr);
    /** A quiet scan now, or once the running one has ended (files changed after it began). */
    void requestRescan();
    /** A quiet startRescan unless a rescan has been started before. */
    void rescanOnce (std::function<void()> onDone = {});
    bool hasScanned() const noexcept { return scanned; }
    bool hasStartedScan() const noexcept { return scanStarted; }
    bool isBusy() const noexcept { return busy.load(); }

    //==============================================================================
    void updateFoundFiles();
    /** updateFoundFiles, then a copy of the found files. */
    juce::Array<juce::File> getFoundFiles();

    /** Adds the pair to the selection or removes it; sends "searchTagChange". */
    void toggleTag (const TagPair& pair);
    bool isTagSelected (const TagPair& pair) const;
    juce::Array<TagPair> getSelectedTagsOfName (const juce::String& name) const;
    const juce::Array<TagPair>& getSelectedTags() const noexcept { return selectedTags; }

    /** Stores the text and sends "searchStringChange" when it differs. */
    void setSearchString (const juce::String& text);
    const juce::String& getSearchString() const noexcept { return searchString; }
    /** Empty search text (as setSearchString does), no selected tags, then "searchTagChange". */
    void clearSelection();

    /** The full path of the preset the user chose in the browser. */
    void setSelectedPreset (const juce::String& path) { selectedPreset = path; }
    const juce::String& getSelectedPreset() const noexcept { return selectedPreset; }

    //==============================================================================
    const juce::File& getFolder() const noexcept { return folder; }
    const juce::String& getWildcard() const noexcept { return wildcard; }
    const juce::String& getSelectionMessage() const noexcept { return selectionMessage; }
    TagGenerator* getTagGenerator() const noexcept { return tagGenerator; }

    const juce::StringArray& getTagNames() const noexcept { return tagNames; }
    juce::StringArray getTagValues (const juce::String& name) const;
    const Cache& getCache() const noexcept { return cache; }

    /** The path of the file relative to the folder (the folder's path and one separator removed). */
    juce::String getKey (const juce::File& file) const;
    static juce::String makeKey (const juce::File& folder, const juce::File& file);
    juce::File getFile (const juce::String& key) const { return folder.getChildFile (key); }
    /** A key names a file below the folder: relative, no "..", no drive, root or home. */
    bool isValidKey (const juce::String& key) const { return isValidKeyIn (folder, key); }
    static bool isValidKeyIn (const juce::File& folder, const juce::String& key);

    /** The stamp of a modification time: "5 Mar 2024 14:03:07" in local time. */
    static juce::String makeStamp (juce::Time modificationTime);

    static constexpr const char* cacheFileName = "fileData.xml";
    /** Folders deeper below the folder than this are not walked. */
    static constexpr int maxFolderDepth = 16;

    //==============================================================================
    /** What a scan finds; made off the message thread, put in place on it. */
    struct ScanResult
    {
        Cache cache;
        juce::StringArray tagNames;
        TagIndex tagIndex;
        bool changed = false;
        bool indexChanged = false;
        bool abandoned = false;
        /** A read of the cache file without a walk: the entries read, not a scan. */
        bool readOnly = false;
        /** The cache file was read first (the read's number, and what it found). */
        bool readCacheFile = false;
        juce::uint32 readNumber = 0;
        CacheFileRead cacheFileState = CacheFileRead::missing;
    };

    /** The regular files matching the wildcard below the folder, at most maxFolderDepth folders
        deep, whose names are UTF-8 text and whose keys are valid (links followed while they stay
        inside, each folder once, real folders before links to them), sorted, each with its
        modification time. Each folder's real path is resolved once, and only for links. Stops
        before its next folder, with what it found so far, when shouldStop says so. */
    static std::vector<std::pair<juce::File, juce::Time>> findPresetFiles (const juce::File& folder, const juce::String& wildcard,
                                                                           const std::function<bool()>& shouldStop = {});

private:
    friend class ScanJob;
    friend class ScanTask;
    friend class QuietScanTask;

    struct ScanInput
    {
        juce::File folder;
        juce::String wildcard;
        juce::String selectionMessage;
        TagGenerator* generator = nullptr;
        Cache cache;
        juce::StringArray tagNames;
        TagIndex tagIndex;
        bool rewriteCacheFile = false;
        /** Read the cache file first and start from its entries; with readOnly, nothing else. */
        bool readCacheFile = false;
        bool readOnly = false;
        juce::uint32 readNumber = 0;
    };

    ScanInput makeScanInput() const;
    void startCacheFileRead();
    void applyCacheFileRead (CacheFileRead state, Cache&& entries);
    bool launchScan (bool withWindow, std::function<void()> onDone, juce::Component* centreAround);
    static ScanResult scan (ScanInput input, ProgressSink* progress, const std::function<bool()>& shouldStop);
    static bool writeCacheFile (const juce::File& file, const Cache& cache);
    void applyScanResult (ScanResult&& result);

    juce::File folder;
    juce::String wildcard;
    juce::String selectionMessage;
    TagGenerator* tagGenerator = nullptr;

    Cache cache;
    juce::StringArray tagNames;
    TagIndex tagIndex;

    std::atomic<bool> busy{ false };
    juce::String searchString;
    juce::Array<TagPair> selectedTags;
    juce::Array<juce::File> foundFiles;
    juce::String selectedPreset;
    bool scanned = false;
    bool scanStarted = false;
    bool rescanRequested = false;
    /** The cache file on disk is no cache of ours (or no file): the next scan writes it. */
    bool cacheFileUnreadable = false;
    /** The cache file has been read since construction or readCacheFileAgain; reads are numbered,
        and only the latest one counts. */
    bool cacheFileRead = false;
    juce::uint32 cacheFileReadNumber = 0;

    std::unique_ptr<ScanJob> scanTask;
    std::unique_ptr<ScanJob> endedScanTask;
    std::unique_ptr<ScanJob> cacheFileReader;

    JUCE_DECLARE_NON_COPYABLE (TagBrowserDataModel)
};
