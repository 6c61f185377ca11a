/*
 * Indexes the preset files below a folder by their tags and keeps the result in a cache file
 * inside that folder. The constructor starts a read-only job that loads the cache file on its own
 * thread. A later rescan, run by a ScanJob or directly by rescan, works only on the ScanInput copy
 * that makeScanInput takes, so it never touches the model while it runs. applyScanResult then
 * merges the ScanResult back into the model. The busy flag lets only one scan run at a time, and
 * cacheFileRead with cacheFileReadNumber decide which result of a cache-file read still counts.
 * The searches filter the cache by search text and selected tags, and every change is announced
 * through action messages.
 */
#include "storage/TagBrowserDataModel.h"

#include "base/RegularFile.h"
#include "base/TextUtilities.h"
#include "base/UserFolders.h"
#include "storage/RealPaths.h"
#include "storage/ScanTask.h"
#include "storage/StrictXml.h"
#include "storage/TagGenerator.h"

#include <filesystem>
#include <set>

namespace
{
// Each tag name's values are collected in a std::set, so names and values come out sorted and
// without duplicates. For example, entries tagged {type=bass} and {type=lead, type=bass} give
// names ["type"] and index["type"] = ["bass", "lead"]. Any previous content of names is replaced.
TagBrowserDataModel::TagIndex buildIndex (const TagBrowserDataModel::Cache& cache, juce::StringArray& names)
{
    std::map<juce::String, std::set<juce::String>> values;
    for (const auto& [key, entry] : cache)
        for (const auto& pair : entry.tags)
            values[pair.name].insert (pair.value);

    TagBrowserDataModel::TagIndex index;
    names.clear();
    for (const auto& [name, set] : values)
    {
        names.add (name);
        auto& list = index[name];
        for (const auto& value : set)
            list.add (value);
    }
    return index;
}
} // namespace

TagBrowserDataModel::TagBrowserDataModel (const juce::File& folderToIndex, const juce::String& wildcardToUse,
                                          const juce::String& selectionMessageToUse, TagGenerator* generator)
    : folder (folderToIndex),
      wildcard (wildcardToUse),
      selectionMessage (selectionMessageToUse),
      tagGenerator (generator)
{
    // Until this read's result is applied, the cache and the index stay empty.
    startCacheFileRead();
}

TagBrowserDataModel::~TagBrowserDataModel()
{
    // Per the ScanJob rule, deleting a job stops its scan and drops its result. Each job that
    // holds a reference to this model is therefore gone before the model is.
    scanTask.reset();
    endedScanTask.reset();
    cacheFileReader.reset();
}

//==============================================================================
juce::String TagBrowserDataModel::makeStamp (juce::Time modificationTime)
{
    // The modification time as text with date, time, seconds and milliseconds; scan compares such
    // texts, never times.
    return modificationTime.toString (true, true, true, true);
}

juce::String TagBrowserDataModel::getKey (const juce::File& file) const
{
    return makeKey (folder, file);
}

// The file's path relative to the folder, with one leading separator removed. For example, folder
// "/p" and file "/p/a/b.xml" give "a/b.xml".
juce::String TagBrowserDataModel::makeKey (const juce::File& folder, const juce::File& file)
{
    const auto folderPath = folder.getFullPathName();
    auto path = file.getFullPathName();
    if (folderPath.isNotEmpty() && path.startsWith (folderPath))
        path = path.substring (folderPath.length());
    if (path.startsWithChar ('/') || path.startsWithChar ('\\'))
        path = path.substring (1);
    return path;
}

// Refuses empty and absolute keys, a leading separator, a NUL, any "." or ".." part and a colon in
// the first part. The joined path must then lie inside the folder. For example, "a/../b" is
// refused.
bool TagBrowserDataModel::isValidKeyIn (const juce::File& folder, const juce::String& key)
{
    if (key.isEmpty() || juce::File::isAbsolutePath (key) || key.startsWithChar ('/') || key.startsWithChar ('\\')
        || key.containsChar (0))
        return false;
    const auto parts = juce::StringArray::fromTokens (key, "/\\", "");
    if (parts.contains ("..") || parts.contains (".") || parts[0].containsChar (':'))
        return false;
    return isInsideFolder (folder.getChildFile (key), folder);
}

//==============================================================================
TagBrowserDataModel::CacheFileRead TagBrowserDataModel::readCacheFile (const juce::File& folder, Cache& entries,
                                                                       const std::function<bool()>& shouldStop)
{
    const auto file = folder.getChildFile (cacheFileName);
    // A dangling link still counts as present, so it reads as unreadable, not as missing, and the
    // next scan rewrites it.
    if (! file.exists() && ! file.isSymbolicLink())
        return CacheFileRead::missing;
    // Read like any other stored XML: bounded before the framework's recursive parser sees it, and
    // only from a regular file (a FIFO of that name would wait for a writer for ever).
    const auto root = parseStrictXmlFile (file, XmlBounds::maxBytes);
    // A root of any other tag name also counts as unreadable, which makes the next scan rewrite
    // the file.
    if (root == nullptr || root->getTagName() != "files")
        return CacheFileRead::unreadable;

    Cache read;
    for (const auto* child : root->getChildIterator())
    {
        // Returns without touching entries; the caller checks shouldStop again and treats the read
        // as abandoned.
        if (shouldStop && shouldStop())
            return CacheFileRead::missing;
        // An entry that lacks one of the three attributes is skipped alone, and the rest of the
        // file still counts.
        if (child->getTagName() != "file" || ! child->hasAttribute ("fileName") || ! child->hasAttribute ("hashData")
            || ! child->hasAttribute ("tags"))
            continue;
        const auto key = child->getStringAttribute ("fileName");
        // A cache names files below the folder only; anything else is dropped, never followed.
        if (! isValidKeyIn (folder, key))
            continue;
        read[key] = { child->getStringAttribute ("hashData"), TagPair::parseTagList (child->getStringAttribute ("tags")) };
    }
    // Entries are replaced only after a complete read, so a failed or stopped read leaves the
    // caller's cache as it was.
    entries = std::move (read);
    return CacheFileRead::read;
}

// Reads the cache file on the calling thread and applies it at once.
void TagBrowserDataModel::loadFileData()
{
    Cache entries;
    const auto state = readCacheFile (folder, entries);
    applyCacheFileRead (state, std::move (entries));
    // A read still running on its thread started before this one: its result is older.
    cacheFileRead = true;
    ++cacheFileReadNumber;
}

// A missing file leaves both the cache and the flag alone. An unreadable file sets the flag but
// keeps the cache. Only a good read replaces the cache and rebuilds the index.
void TagBrowserDataModel::applyCacheFileRead (CacheFileRead state, Cache&& entries)
{
    if (state == CacheFileRead::unreadable)
        cacheFileUnreadable = true;
    if (state != CacheFileRead::read)
        return;
    cacheFileUnreadable = false;
    cache = std::move (entries);
    tagIndex = buildIndex (cache, tagNames);
}

void TagBrowserDataModel::startCacheFileRead()
{
    auto input = makeScanInput();
    // With readOnly, scan only reads the cache file and never walks the folder or writes anything.
    input.readOnly = true;
    cacheFileReader = ScanJob::create (*this, std::move (input), {}, false, nullptr);
    cacheFileReader->launch();
}

// Reads nothing here. It marks the file as unread so the next scan input asks for a read, and the
// new number makes any read still in flight stale.
void TagBrowserDataModel::readCacheFileAgain()
{
    cacheFileRead = false;
    ++cacheFileReadNumber;
}

bool TagBrowserDataModel::writeCacheFile (const juce::File& file, const Cache& entries)
{
    juce::XmlElement root ("files");
    for (const auto& [key, entry] : entries)
    {
        auto* child = root.createNewChildElement ("file");
        child->setAttribute ("fileName", key);
        child->setAttribute ("hashData", entry.stamp);
        child->setAttribute ("tags", TagPair::joinTagList (entry.tags));
    }
    // Writes without a byte-order mark, with "\r\n" line ends; the result tells whether the write
    // succeeded.
    return file.replaceWithText (root.toString (juce::XmlElement::TextFormat()), false, false, "\r\n");
}

bool TagBrowserDataModel::saveFileData() const
{
    return writeCacheFile (getCacheFile(), cache);
}

//==============================================================================
std::vector<std::pair<juce::File, juce::Time>> TagBrowserDataModel::findPresetFiles (const juce::File& root,
                                                                                     const juce::String& pattern,
                                                                                     const std::function<bool()>& shouldStop)
{
    namespace fs = std::filesystem;
    std::vector<std::pair<juce::File, juce::Time>> found;
    const auto rootReal = realPathOf (root);
    // A root whose real path cannot be found, or that is no directory, yields an empty list.
    if (rootReal.empty() || ! root.isDirectory())
        return found;

    struct Folder
    {
        juce::File file;
        std::string real; // its path with every link resolved
        int depth = 0;
    };
    // The real path of a folder reached without a link is its parent's and its name: only links
    // are resolved. Every folder is walked once: real folders first, then links to folders.
    std::set<std::string> visited{ rootReal };
    // A stack, so folders are walked depth first; each folder enters visited when it is pushed, so
    // it is listed at most once.
    std::vector<Folder> pending{ { root, rootReal, 0 } };
    // Links to folders wait here until every folder reached without a link has been walked.
    std::vector<Folder> linked;
    const auto ignoreCase = ! juce::File::areFileNamesCaseSensitive();

    // shouldStop is checked once per folder, not per entry.
    while ((! pending.empty() || ! linked.empty()) && ! (shouldStop && shouldStop()))
    {
        Folder dir;
        if (! pending.empty())
        {
            dir = std::move (pending.back());
            pending.pop_back();
        }
        else
        {
            dir = std::move (linked.back());
            linked.pop_back();
            // The link is resolved only when its turn comes. It is skipped when it leads outside
            // the root or to a folder already walked.
            dir.real = realPathOf (dir.file);
            if (! isSameOrBelowRealPath (dir.real, rootReal) || ! visited.insert (dir.real).second)
                continue;
        }

        std::error_code error;
        const auto dirPath = dir.file.getFullPathName();
        // With skip_permission_denied, a folder that may not be read gives an empty listing; any
        // other error just ends this folder's listing.
        fs::directory_iterator it (fs::path (dirPath.toStdString()), fs::directory_options::skip_permission_denied, error);
        for (; ! error && it != fs::directory_iterator(); it.increment (error))
        {
            const auto name = it->path().filename().string();
            // A name that is no UTF-8 text is left out: the framework would read it as another
            // name (an overlong "." as a dot, an overlong "/" as a separator).
            if (name.empty() || ! isWellFormedUtf8 (name.data(), name.size()))
                continue;

            std::error_code typeError;
            const bool isLink = it->is_symlink (typeError);
            // status follows the link, so a dangling link or any error makes typeError set and the
            // entry is skipped.
            const auto status = it->status (typeError); // what a link points at
            if (typeError)
                continue;
            const juce::File file (dirPath + "/" + juce::String::fromUTF8 (name.data(), (int)name.size()));

            if (fs::is_directory (status))
            {
                // The root has depth 0, so a folder at maxFolderDepth is listed but its subfolders
                // are not.
                if (dir.depth >= maxFolderDepth)
                    continue;
                if (isLink)
                {
                    linked.push_back ({ file, {}, dir.depth + 1 });
                    continue;
                }
                // A subfolder reached without a link gets its real path with no system call, by
                // appending its name.
                auto real = dir.real + "/" + name;
                if (visited.insert (real).second)
                    pending.push_back ({ file, std::move (real), dir.depth + 1 });
                continue;
            }

            // Only regular files are ever opened: no FIFO, socket or device.
            if (! fs::is_regular_file (status) || ! file.getFileName().matchesWildcard (pattern, ignoreCase))
                continue;
            // A linked file counts only when what it points at lies inside the root as well.
            if (isLink && ! isSameOrBelowRealPath (realPathOf (file), rootReal))
                continue;
            // Found files pass the same key check as cache-file entries, so a scan stores no key
            // that a later read would drop.
            if (! isValidKeyIn (root, makeKey (root, file)))
                continue;
            found.emplace_back (file, file.getLastModificationTime());
        }
    }

    // Sorting by full path makes the order independent of the walk order, in which the stack and
    // the deferred links are visited.
    std::sort (found.begin(), found.end(),
               [] (const auto& a, const auto& b) { return a.first.getFullPathName() < b.first.getFullPathName(); });
    return found;
}

TagBrowserDataModel::ScanInput TagBrowserDataModel::makeScanInput() const
{
    // Copies of the cache and the index, so a scan on another thread never reads the model's own
    // members.
    ScanInput input{ folder, wildcard, selectionMessage, tagGenerator, cache, tagNames, tagIndex, cacheFileUnreadable };
    input.readCacheFile = ! cacheFileRead;
    input.readNumber = cacheFileReadNumber;
    return input;
}

TagBrowserDataModel::ScanResult TagBrowserDataModel::scan (ScanInput input, ProgressSink* progress,
                                                           const std::function<bool()>& shouldStop)
{
    ScanResult result;
    // What the model holds is compared with what the scan finds; what the file holds (when it is
    // read here) decides whether the file is written.
    auto fileTagNames = input.tagNames;
    auto fileTagIndex = input.tagIndex;
    // A readOnly input always reads the file; a full scan reads it only while it is still unread.
    if (input.readCacheFile || input.readOnly)
    {
        result.readCacheFile = true;
        result.readNumber = input.readNumber;
        Cache entries;
        result.cacheFileState = readCacheFile (input.folder, entries, shouldStop);
        if (shouldStop && shouldStop())
        {
            result.abandoned = true;
            return result;
        }
        if (result.cacheFileState == CacheFileRead::read)
        {
            input.cache = std::move (entries);
            input.rewriteCacheFile = false;
            // The file's entries become the baseline for comparison, and a file that was just read
            // in full needs no rewrite.
            fileTagIndex = buildIndex (input.cache, fileTagNames);
        }
        else if (result.cacheFileState == CacheFileRead::unreadable)
        {
            // A missing file leaves rewriteCacheFile as the input gave it; only an unreadable one
            // forces the rewrite.
            input.rewriteCacheFile = true;
        }
    }
    if (input.readOnly)
    {
        result.readOnly = true;
        result.cache = std::move (input.cache);
        result.tagNames = std::move (fileTagNames);
        result.tagIndex = std::move (fileTagIndex);
        return result;
    }

    const auto files = findPresetFiles (input.folder, input.wildcard, shouldStop);
    const auto n = (int)files.size();
    Cache next;
    for (int i = 0; i < n; ++i)
    {
        if (shouldStop && shouldStop())
        {
            result.abandoned = true;
            return result;
        }
        if (progress != nullptr)
            progress->setScanProgress ((double)i / n);

        const auto& [file, modified] = files[(size_t)i];
        const auto key = makeKey (input.folder, file);
        const auto stamp = makeStamp (modified);

        if (auto old = input.cache.find (key); old != input.cache.end())
        {
            const auto& oldStamp = old->second.stamp;
            // A stored stamp one second earlier or later than the file's time still counts as
            // unchanged, so its tags are not generated again.
            if (oldStamp == stamp || oldStamp == makeStamp (modified - juce::RelativeTime::seconds (1.0))
                || oldStamp == makeStamp (modified + juce::RelativeTime::seconds (1.0)))
            {
                next[key] = std::move (old->second);
                // Erasing the entry leaves in input.cache only the files this walk did not find.
                input.cache.erase (old);
                continue;
            }
        }

        result.changed = true;
        // A new or changed file gets freshly generated tags; without a generator its tag list
        // stays empty.
        CacheEntry entry{ stamp, {} };
        if (input.generator != nullptr)
            for (const auto& text : input.generator->getTagsForFile (file, input.selectionMessage))
                entry.tags.add (TagPair::parseTag (text));
        next[key] = std::move (entry);
        input.cache.erase (key);
    }

    // What the walk did not find is gone (deleted, moved, or no longer reachable inside the folder).
    if (! input.cache.empty())
        result.changed = true;

    result.tagIndex = buildIndex (next, result.tagNames);
    // Compared with the file's index when this scan read the file, otherwise with the model's
    // index.
    result.indexChanged = result.tagNames != fileTagNames || result.tagIndex != fileTagIndex;
    result.cache = std::move (next);

    // A cache file that was no cache of ours is replaced even when nothing else changed.
    if (result.changed || result.indexChanged || input.rewriteCacheFile)
        writeCacheFile (input.folder.getChildFile (cacheFileName), result.cache);
    return result;
}

void TagBrowserDataModel::applyScanResult (ScanResult&& result)
{
    // Only the latest read of the cache file counts: a later one, or a scan's, may have come in.
    const bool latestRead = result.readCacheFile && ! result.abandoned && result.readNumber == cacheFileReadNumber;
    // A read-only result counts only if it is the latest read and the file has not already been
    // read another way (loadFileData or a scan).
    if (result.readOnly)
    {
        if (! latestRead || cacheFileRead)
            return;
        cacheFileRead = true;
        applyCacheFileRead (result.cacheFileState, std::move (result.cache));
        if (result.cacheFileState == CacheFileRead::read)
            sendActionMessage ("tagDataChange");
        return;
    }

    // Set even for an abandoned scan.
    scanned = true;
    if (! result.abandoned)
    {
        if (latestRead)
            cacheFileRead = true;
        // A finished scan's cache covers the whole folder, and a file that had to be rewritten was
        // written by scan.
        cacheFileUnreadable = false;
        cache = std::move (result.cache);
        // When the scan read the file, the index the model held may differ from the file's.
        const bool indexDiffers = result.tagNames != tagNames || result.tagIndex != tagIndex;
        if (indexDiffers)
        {
            tagNames = std::move (result.tagNames);
            tagIndex = std::move (result.tagIndex);
        }
        if (result.changed || result.indexChanged || indexDiffers)
            sendActionMessage ("tagDataChange");
    }
    // Released even when the scan was abandoned, so the next launchScan or rescan can start.
    busy = false;
}

// Scans on the calling thread. It returns false when another scan is busy, and otherwise whether
// the cache or the index changed.
bool TagBrowserDataModel::rescan (ProgressSink* progress)
{
    if (busy.exchange (true))
        return false;
    scanStarted = true;
    auto result = scan (makeScanInput(), progress, {});
    const bool changed = result.changed || result.indexChanged;
    applyScanResult (std::move (result));
    return changed;
}

bool TagBrowserDataModel::launchScan (bool withWindow, std::function<void()> onDone, juce::Component* centreAround)
{
    // The exchange both tests and sets busy, so two callers can never start scans at the same
    // time.
    if (busy.exchange (true))
        return false;
    scanStarted = true;
    // This scan covers every change requested so far; requestRescan sets the flag again only while
    // the scan runs.
    rescanRequested = false;
    auto whenDone = [this, done = std::move (onDone)]
    {
        if (done)
            done();
        // Files changed while the scan ran: one more, quietly.
        if (rescanRequested)
            launchScan (false, {}, nullptr);
    };
    // The job that ended stays until the next one has started: this may run inside its callback.
    endedScanTask = std::move (scanTask);
    scanTask = ScanJob::create (*this, makeScanInput(), std::move (whenDone), withWindow, centreAround);
    scanTask->launch();
    return true;
}

bool TagBrowserDataModel::startRescan (bool withWindow, std::function<void()> onDone, juce::Component* centreAround)
{
    return launchScan (withWindow, std::move (onDone), centreAround);
}

void TagBrowserDataModel::requestRescan()
{
    // While a scan is busy, the request is remembered and whenDone starts one more quiet scan
    // after it.
    if (! launchScan (false, {}, nullptr))
        rescanRequested = true;
}

void TagBrowserDataModel::rescanOnce (std::function<void()> onDone)
{
    // Runs only when no scan has been started yet by rescan or launchScan.
    if (! scanStarted)
        startRescan (false, std::move (onDone));
}

//==============================================================================
juce::StringArray TagBrowserDataModel::getTagValues (const juce::String& name) const
{
    const auto it = tagIndex.find (name);
    // A name the index does not know gives an empty array.
    return it != tagIndex.end() ? it->second : juce::StringArray();
}

// The search text matches any part of the key, case-insensitively. Every selected pair whose name
// the index knows must be among the entry's tags. For example, selected type=bass and type=lead
// match only files that carry both, and a pair whose name the index lacks is ignored.
void TagBrowserDataModel::updateFoundFiles()
{
    foundFiles.clearQuick();
    const auto search = searchString.toLowerCase();

    // The selected pairs grouped by name, for the names the index knows.
    std::map<juce::String, juce::Array<TagPair>> required;
    for (const auto& pair : selectedTags)
        if (tagIndex.count (pair.name) > 0)
            required[pair.name].add (pair);

    for (const auto& [key, entry] : cache)
    {
        if (search.isNotEmpty() && ! key.toLowerCase().contains (search))
            continue;
        bool matches = true;
        for (const auto& [name, pairs] : required)
        {
            for (const auto& pair : pairs)
                if (! entry.tags.contains (pair))
                {
                    matches = false;
                    break;
                }
            if (! matches)
                break;
        }
        if (matches)
            foundFiles.add (getFile (key));
    }
}

juce::Array<juce::File> TagBrowserDataModel::getFoundFiles()
{
    // The list is rebuilt on every call from the current cache and selection.
    updateFoundFiles();
    return foundFiles;
}

void TagBrowserDataModel::toggleTag (const TagPair& pair)
{
    if (selectedTags.contains (pair))
        selectedTags.removeAllInstancesOf (pair);
    else
        selectedTags.add (pair);
    sendActionMessage ("searchTagChange");
}

bool TagBrowserDataModel::isTagSelected (const TagPair& pair) const
{
    return selectedTags.contains (pair);
}

juce::Array<TagPair> TagBrowserDataModel::getSelectedTagsOfName (const juce::String& name) const
{
    juce::Array<TagPair> result;
    for (const auto& pair : selectedTags)
        if (pair.name == name)
            result.add (pair);
    return result;
}

void TagBrowserDataModel::setSearchString (const juce::String& text)
{
    // An unchanged text sends no message.
    if (text == searchString)
        return;
    searchString = text;
    sendActionMessage ("searchStringChange");
}

void TagBrowserDataModel::clearSelection()
{
    // Sends searchStringChange only if the text was not empty, while searchTagChange is always
    // sent.
    setSearchString ({});
    selectedTags.clearQuick();
    sendActionMessage ("searchTagChange");
}
