#include "core/VersionManager.h"
#include "base/UserFolders.h"

#include "base/EmbeddedResources.h"

namespace
{
constexpr const char* factoryArchiveName = "factorydataCorvalis_zip";
constexpr const char* versionMarkerName = "1.0.0";

bool isSafeEntryName (const juce::String& name)
{
    if (name.isEmpty() || juce::File::isAbsolutePath (name) || name.startsWithChar ('/') || name.startsWithChar ('\\'))
        return false;

    // No step upwards in either separator style, and no drive letter.
    const auto parts = juce::StringArray::fromTokens (name, "/\\", "");
    return ! parts.contains ("..") && ! parts[0].containsChar (':');
}

bool extractEntry (juce::ZipFile& zip, int index, const juce::File& targetFolder)
{
    const auto* entry = zip.getEntry (index);
    if (entry == nullptr || entry->isSymbolicLink || ! isSafeEntryName (entry->filename))
        return false;

    const auto target = targetFolder.getChildFile (entry->filename);
    if (! isInsideFolder (target, targetFolder))
        return false;

    return zip.uncompressEntry (index, targetFolder, juce::ZipFile::OverwriteFiles::yes, juce::ZipFile::FollowSymlinks::no)
        .wasOk();
}
} // namespace

WorkerTask::WorkerTask (VersionManager& manager, std::function<void()> whenDone)
    : juce::ThreadWithProgressWindow (juce::String ("Corvalis") + ": Extracting new content...", true, false, 10000),
      versionManager (manager),
      onDone (std::move (whenDone))
{
}

void WorkerTask::run()
{
    setProgress (2.0);
    versionManager.extractFactoryContent (this);
    sleep (400);
}

void WorkerTask::threadComplete (bool)
{
    if (onDone)
        onDone();
}

VersionManager::VersionManager (const juce::File& root, juce::ActionListener* listenerToUse)
    : rootFolder (root),
      settingsFolder (root.getChildFile ("settings")),
      versionMarker (settingsFolder.getChildFile (versionMarkerName)),
      listener (listenerToUse)
{
    if (listener != nullptr)
        addActionListener (listener);
}

VersionManager::~VersionManager()
{
    if (task != nullptr)
        task->stopThread (10000);
    task.reset();
    if (listener != nullptr)
        removeActionListener (listener);
}

bool VersionManager::needsFactoryContent() const
{
    int size = 0;
    return ! versionMarker.exists() && getEmbeddedResource (factoryArchiveName, size) != nullptr;
}

bool VersionManager::extractFactoryContent (juce::ThreadWithProgressWindow* task)
{
    if (versionMarker.getFullPathName().isNotEmpty() && versionMarker.exists())
        return true;

    int size = 0;
    const auto* data = getEmbeddedResource (factoryArchiveName, size);
    if (data == nullptr)
        return false;

    if (! extractArchive (data, static_cast<size_t> (size), rootFolder, task))
        return false;

    // Only a complete installation is recorded; anything less is tried again next time.
    settingsFolder.createDirectory();
    return versionMarker.replaceWithText ("true", false, false, "\r\n");
}

void VersionManager::extractFactoryContentIfNeeded (bool direct, std::function<void()> onDone)
{
    if (! needsFactoryContent() || isExtractionRunning())
        return;

    if (direct)
    {
        extractFactoryContent (nullptr);
        if (onDone)
            onDone();
        return;
    }

    // The message thread goes on while the window shows the progress.
    task = std::make_unique<WorkerTask> (*this, std::move (onDone));
    task->launchThread();
}

bool VersionManager::extractArchive (const void* zipData, size_t zipSize, const juce::File& targetFolder,
                                     juce::ThreadWithProgressWindow* task)
{
    if (zipData == nullptr || zipSize == 0 || targetFolder.getFullPathName().isEmpty())
        return false;

    juce::ZipFile zip (new juce::MemoryInputStream (zipData, zipSize, false), true);
    const auto n = zip.getNumEntries();
    if (n == 0)
        return false;

    bool allExtracted = true;
    for (int i = 0; i < n; ++i)
    {
        if (task != nullptr)
            task->setProgress (static_cast<double> (i) / n);
        // A failing entry does not stop the others.
        allExtracted = extractEntry (zip, i, targetFolder) && allExtracted;
    }
    return allExtracted;
}
