#include "storage/TagBrowserDataModel.h"

#include "base/UserFolders.h"
#include "storage/RealPaths.h"
#include "storage/ScanTask.h"
#include "storage/TagGenerator.h"

#include <set>

namespace
{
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
    loadFileData();
}

TagBrowserDataModel::~TagBrowserDataModel()
{
    scanTask.reset();
}

//==============================================================================
juce::String TagBrowserDataModel::makeStamp (juce::Time modificationTime)
{
    return modificationTime.toString (true, true, true, true);
}

juce::String TagBrowserDataModel::getKey (const juce::File& file) const
{
    return makeKey (folder, file);
}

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

bool TagBrowserDataModel::isValidKey (const juce::String& key) const
{
    if (key.isEmpty() || juce::File::isAbsolutePath (key) || key.startsWithChar ('/') || key.startsWithChar ('\\')
        || key.containsChar (0))
        return false;
    const auto parts = juce::StringArray::fromTokens (key, "/\\", "");
    if (parts.contains ("..") || parts.contains (".") || parts[0].containsChar (':'))
        return false;
    return isInsideFolder (getFile (key), folder);
}

//==============================================================================
void TagBrowserDataModel::loadFileData()
{
    const auto file = getCacheFile();
    if (! file.existsAsFile())
        return;
    const auto root = juce::parseXML (file);
    if (root == nullptr || ! root->hasTagName ("files"))
        return;

    cache.clear();
    for (const auto* child : root->getChildWithTagNameIterator ("file"))
    {
        if (! child->hasAttribute ("fileName") || ! child->hasAttribute ("hashData") || ! child->hasAttribute ("tags"))
            continue;
        const auto key = child->getStringAttribute ("fileName");
        // A cache names files below the folder only; anything else is dropped, never followed.
        if (! isValidKey (key))
            continue;
        cache[key] = { child->getStringAttribute ("hashData"), TagPair::parseTagList (child->getStringAttribute ("tags")) };
    }
    tagIndex = buildIndex (cache, tagNames);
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
    return file.replaceWithText (root.toString (juce::XmlElement::TextFormat()), false, false, "\r\n");
}

bool TagBrowserDataModel::saveFileData() const
{
    return writeCacheFile (getCacheFile(), cache);
}

//==============================================================================
std::vector<std::pair<juce::File, juce::Time>> TagBrowserDataModel::findPresetFiles (const juce::File& root,
                                                                                     const juce::String& pattern)
{
    std::vector<std::pair<juce::File, juce::Time>> found;
    const auto rootReal = realPathOf (root);
    if (rootReal.empty() || ! root.isDirectory())
        return found;

    std::set<std::string> visited;
    std::vector<juce::File> pending{ root };
    while (! pending.empty())
    {
        const auto dir = pending.back();
        pending.pop_back();

        // Each real folder once (no circles through links), and only folders inside the root.
        const auto dirReal = realPathOf (dir);
        if (! isSameOrBelowRealPath (dirReal, rootReal) || ! visited.insert (dirReal).second)
            continue;

        for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto& file = entry.getFile();
            if (entry.isDirectory())
            {
                pending.push_back (file);
                continue;
            }
            if (! file.getFileName().matchesWildcard (pattern, ! juce::File::areFileNamesCaseSensitive()))
                continue;
            // A linked file counts only when what it points at lies inside the root as well.
            if (file.isSymbolicLink() && ! isSameOrBelowRealPath (realPathOf (file), rootReal))
                continue;
            found.emplace_back (file, entry.getModificationTime());
        }
    }

    std::sort (found.begin(), found.end(),
               [] (const auto& a, const auto& b) { return a.first.getFullPathName() < b.first.getFullPathName(); });
    return found;
}

TagBrowserDataModel::ScanInput TagBrowserDataModel::makeScanInput() const
{
    return { folder, wildcard, selectionMessage, tagGenerator, cache, tagNames, tagIndex };
}

TagBrowserDataModel::ScanResult TagBrowserDataModel::scan (ScanInput input, ProgressSink* progress,
                                                           const std::function<bool()>& shouldStop)
{
    ScanResult result;
    const auto files = findPresetFiles (input.folder, input.wildcard);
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
            if (oldStamp == stamp || oldStamp == makeStamp (modified - juce::RelativeTime::seconds (1.0))
                || oldStamp == makeStamp (modified + juce::RelativeTime::seconds (1.0)))
            {
                next[key] = std::move (old->second);
                input.cache.erase (old);
                continue;
            }
        }

        result.changed = true;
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
    result.indexChanged = result.tagNames != input.tagNames || result.tagIndex != input.tagIndex;
    result.cache = std::move (next);

    if (result.changed || result.indexChanged)
        writeCacheFile (input.folder.getChildFile (cacheFileName), result.cache);
    return result;
}

void TagBrowserDataModel::applyScanResult (ScanResult&& result)
{
    scanned = true;
    if (! result.abandoned)
    {
        cache = std::move (result.cache);
        if (result.indexChanged)
        {
            tagNames = std::move (result.tagNames);
            tagIndex = std::move (result.tagIndex);
        }
        if (result.changed || result.indexChanged)
            sendActionMessage ("tagDataChange");
    }
    busy = false;
}

bool TagBrowserDataModel::rescan (ProgressSink* progress)
{
    if (busy.exchange (true))
        return false;
    auto result = scan (makeScanInput(), progress, {});
    const bool changed = result.changed || result.indexChanged;
    applyScanResult (std::move (result));
    return changed;
}

bool TagBrowserDataModel::startRescan (bool withWindow, std::function<void()> onDone)
{
    if (! withWindow)
    {
        if (busy.load())
            return false;
        rescan (nullptr);
        if (onDone)
            onDone();
        return true;
    }

    if (busy.exchange (true))
        return false;
    scanTask = ScanJob::create (*this, makeScanInput(), std::move (onDone));
    scanTask->launch();
    return true;
}

void TagBrowserDataModel::rescanOnce (std::function<void()> onDone)
{
    if (! scanned)
        startRescan (true, std::move (onDone));
}

//==============================================================================
juce::StringArray TagBrowserDataModel::getTagValues (const juce::String& name) const
{
    const auto it = tagIndex.find (name);
    return it != tagIndex.end() ? it->second : juce::StringArray();
}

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
    if (text == searchString)
        return;
    searchString = text;
    sendActionMessage ("searchStringChange");
}

void TagBrowserDataModel::clearSelection()
{
    setSearchString ({});
    selectedTags.clearQuick();
    sendActionMessage ("searchTagChange");
}
