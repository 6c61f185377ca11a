#include "core/VersionManager.h"
#include "base/UserFolders.h"

#include "base/EmbeddedResources.h"
#include "base/FileLock.h"
#include "base/RegularFile.h"

#if ! JUCE_WINDOWS
#include <unistd.h>
#endif

#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace
{
constexpr const char* factoryArchiveName = "factorydataCorvalis_zip";
constexpr const char* versionMarkerName = "1.0.0";
constexpr const char* installLockName = "install.lock";
// How long a worker thread waits between two looks at an install lock held elsewhere.
constexpr int installLockWaitStepMs = 20;

bool isSafeEntryName (const juce::String& name)
{
    if (name.isEmpty() || juce::File::isAbsolutePath (name) || name.startsWithChar ('/') || name.startsWithChar ('\\'))
        return false;

    // No step upwards in either separator style, and no drive letter.
    const auto parts = juce::StringArray::fromTokens (name, "/\\", "");
    return ! parts.contains ("..") && ! parts[0].containsChar (':');
}

/** True when the folder, or a folder between it and root, is a link. The folder lies inside root. */
bool leadsThroughLink (const juce::File& root, const juce::File& folder)
{
    for (auto part = folder; part != root; part = part.getParentDirectory())
        if (part.isSymbolicLink() || part == part.getParentDirectory())
            return true;
    return false;
}

/** Another process may make the same folder at the same moment: one that is there is fine. */
bool makeFolderIfMissing (const juce::File& folder)
{
    return folder.isDirectory() || folder.createDirectory().wasOk() || folder.isDirectory();
}

juce::String installProcessId()
{
#if JUCE_WINDOWS
    return juce::String::toHexString (juce::Time::getHighResolutionTicks());
#else
    return juce::String (static_cast<int> (::getpid()));
#endif
}

/** A name beside the target that no other process or entry uses: hidden, and with an ending that
    no scan of the product folder looks for (SoundFonts, progressions, presets). */
juce::File partFileBeside (const juce::File& target)
{
    static std::atomic<int> counter{ 0 };
    return target.getSiblingFile ("." + target.getFileName() + "." + installProcessId() + "-" + juce::String (++counter)
                                  + ".part");
}

/** rename(2): the target is replaced in one step, so that a reader opens the old file or the new
    one. (File::moveFileTo removes the target first, and copies when the rename fails.) */
bool renameOver (const juce::File& from, const juce::File& to)
{
    std::error_code error;
    std::filesystem::rename (std::filesystem::path (from.getFullPathName().toStdString()),
                             std::filesystem::path (to.getFullPathName().toStdString()), error);
    return ! error;
}

/** Removes a part file on every way out but the rename. */
struct PartFileRemover
{
    juce::File file;
    bool armed = true;
    ~PartFileRemover()
    {
        if (armed)
            file.deleteFile();
    }
};

/** Writes the stream whole into a part file beside the target, to the disk, then renames it over
    the target. On failure the target is as it was and the part file is gone. */
bool writeWholeFileOver (juce::InputStream& in, juce::int64 expectedSize, juce::Time fileTime, const juce::File& target)
{
    const auto part = partFileBeside (target);
    if (part.exists())
        return false; // somebody else's: left alone

    PartFileRemover remover{ part };
    {
        juce::FileOutputStream out (part);
        if (out.failedToOpen() || out.getPosition() != 0)
            return false;
        const auto written = out.writeFromInputStream (in, -1);
        out.flush();
        if (written != expectedSize || ! in.isExhausted() || out.getStatus().failed())
            return false;
    }
    // The times the archive gives, as the framework's extraction set them.
    part.setLastModificationTime (fileTime);
    part.setLastAccessTime (fileTime);

    if (! renameOver (part, target))
        return false;
    remover.armed = false;
    return true;
}

bool installArchiveEntry (juce::ZipFile& zip, int index, const juce::File& targetFolder)
{
    const auto* entry = zip.getEntry (index);
    if (entry == nullptr || entry->isSymbolicLink || ! isSafeEntryName (entry->filename))
        return false;

    const auto name = entry->filename.replaceCharacter ('\\', '/');
    const auto target = targetFolder.getChildFile (name);
    if (! isInsideFolder (target, targetFolder))
        return false;

    const bool isFolder = name.endsWithChar ('/');
    const auto folder = isFolder ? target : target.getParentDirectory();
    // A link on the way could lead outside the target folder: checked before anything is made.
    if (leadsThroughLink (targetFolder, folder) || ! makeFolderIfMissing (folder))
        return false;
    if (isFolder)
        return true;

    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    return in != nullptr && writeWholeFileOver (*in, entry->uncompressedSize, entry->fileTime, target);
}

/** The entry's bytes when its file in the folder holds them exactly twice, one copy after the
    other; nothing otherwise. Every file entry costs a stat; only a file of exactly twice the
    entry's size is read, and only then is the entry unpacked. */
std::optional<juce::MemoryBlock> doubledEntryBytes (juce::ZipFile& zip, int index, const juce::File& targetFolder)
{
    const auto* entry = zip.getEntry (index);
    if (entry == nullptr || entry->isSymbolicLink || entry->uncompressedSize <= 0 || ! isSafeEntryName (entry->filename))
        return {};
    const auto name = entry->filename.replaceCharacter ('\\', '/');
    if (name.endsWithChar ('/'))
        return {};

    const auto size = entry->uncompressedSize;
    const auto file = targetFolder.getChildFile (name);
    if (file.getSize() != 2 * size)
        return {};
    // A link is the user's own arrangement, and one on the way could lead outside the folder.
    if (! isInsideFolder (file, targetFolder) || file.isSymbolicLink()
        || leadsThroughLink (targetFolder, file.getParentDirectory()))
        return {};

    const auto installed = readRegularFile (file, 2 * size);
    if (! installed || static_cast<juce::int64> (installed->getSize()) != 2 * size)
        return {};
    juce::MemoryBlock bytes;
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr || static_cast<juce::int64> (in->readIntoMemoryBlock (bytes)) != size
        || static_cast<juce::int64> (bytes.getSize()) != size)
        return {};

    const auto* data = static_cast<const char*> (installed->getData());
    const auto length = static_cast<size_t> (size);
    if (std::memcmp (data, bytes.getData(), length) != 0 || std::memcmp (data + length, bytes.getData(), length) != 0)
        return {};
    return bytes;
}

/** The factory archive's file entries with their sizes, read once a process (the archive is
    embedded, and parsing its directory costs more than the stats of a start's look). */
struct FactoryFileSize
{
    juce::String name;
    juce::int64 size;
};

const std::vector<FactoryFileSize>& factoryFileSizes()
{
    static const auto sizes = []
    {
        std::vector<FactoryFileSize> list;
        int size = 0;
        const auto* data = getEmbeddedResource (factoryArchiveName, size);
        if (data == nullptr || size <= 0)
            return list;
        juce::ZipFile zip (new juce::MemoryInputStream (data, static_cast<size_t> (size), false), true);
        for (int i = 0; i < zip.getNumEntries(); ++i)
            if (const auto* entry = zip.getEntry (i);
                entry != nullptr && entry->uncompressedSize > 0 && ! entry->isSymbolicLink && isSafeEntryName (entry->filename))
                list.push_back ({ entry->filename.replaceCharacter ('\\', '/'), entry->uncompressedSize });
        return list;
    }();
    return sizes;
}

/** The look a start makes: a stat for each factory file, and whether any is twice its entry's size. */
bool anyFactoryFileOfTwiceItsSize (const juce::File& root)
{
    // The names are the archive's own, checked above: joined to the folder's path as they are,
    // without the framework's clean-up of a path, which costs as much as the stat.
    const auto folder = juce::File::addTrailingSeparator (root.getFullPathName());
    for (const auto& file : factoryFileSizes())
        if (juce::File::createFileWithoutCheckingPath (folder + file.name).getSize() == 2 * file.size)
            return true;
    return false;
}

/** Calls found (index, entry bytes) for every file entry whose file holds it twice over. */
void forEachDoubledEntry (const void* zipData, size_t zipSize, const juce::File& targetFolder,
                          const std::function<void (juce::ZipFile&, int, const juce::MemoryBlock&)>& found)
{
    if (zipData == nullptr || zipSize == 0 || targetFolder.getFullPathName().isEmpty())
        return;
    juce::ZipFile zip (new juce::MemoryInputStream (zipData, zipSize, false), true);
    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (const auto bytes = doubledEntryBytes (zip, i, targetFolder))
            found (zip, i, *bytes);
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
      installLockFile (settingsFolder.getChildFile (installLockName)),
      listener (listenerToUse)
{
    if (listener != nullptr)
        addActionListener (listener);
}

VersionManager::~VersionManager()
{
    stopTimer();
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

bool VersionManager::isExtractionRunning() const
{
    return (task != nullptr && task->isThreadRunning()) || isTimerRunning();
}

bool VersionManager::extractFactoryContent (juce::ThreadWithProgressWindow* progressTask)
{
    const bool mayWait = ! juce::MessageManager::existsAndIsCurrentThread();
    return installUnderLock (mayWait, progressTask) == Outcome::installed;
}

VersionManager::Outcome VersionManager::installUnderLock (bool waitForLock, juce::ThreadWithProgressWindow* progressTask)
{
    if (versionMarker.getFullPathName().isEmpty())
        return Outcome::failed;
    if (versionMarker.exists())
        return Outcome::installed;

    makeFolderIfMissing (settingsFolder);
    FileLock lock (installLockFile);
    auto attempt = lock.tryAcquire();
    while (attempt == FileLock::Attempt::heldElsewhere)
    {
        if (! waitForLock || juce::Thread::currentThreadShouldExit())
            return Outcome::lockHeldElsewhere;
        if (auto* thread = juce::Thread::getCurrentThread())
            thread->wait (installLockWaitStepMs);
        else
            juce::Thread::sleep (installLockWaitStepMs);
        attempt = lock.tryAcquire();
    }

    // Without the lock (a settings folder that cannot be written) the install goes on: every file
    // still arrives whole. With it, the marker is looked at again: another process may have
    // installed the content while this one waited.
    if (versionMarker.exists())
        return Outcome::installed;
    return installNow (progressTask) ? Outcome::installed : Outcome::failed;
}

bool VersionManager::installNow (juce::ThreadWithProgressWindow* progressTask)
{
    int size = 0;
    const auto* data = getEmbeddedResource (factoryArchiveName, size);
    if (data == nullptr)
        return false;

    if (! extractArchive (data, static_cast<size_t> (size), rootFolder, progressTask))
        return false;

    // Only a complete installation is recorded; anything less is tried again next time.
    makeFolderIfMissing (settingsFolder);
    return versionMarker.replaceWithText ("true", false, false, "\r\n");
}

void VersionManager::extractFactoryContentIfNeeded (bool direct, std::function<void()> onDone)
{
    if (! needsFactoryContent() || isExtractionRunning())
        return;

    if (direct)
    {
        if (installUnderLock (false, nullptr) == Outcome::lockHeldElsewhere)
        {
            // Another process (or instance) installs right now. This thread never waits for it:
            // the timer looks at the lock again, and the marker once it is free.
            waitOnTimer (Waiting::install, std::move (onDone));
            return;
        }
        if (onDone)
            onDone();
        return;
    }

    // The message thread goes on while the window shows the progress.
    task = std::make_unique<WorkerTask> (*this, std::move (onDone));
    task->launchThread();
}

VersionManager::Repair VersionManager::repairFactoryContentIfNeeded (std::function<void()> onDone)
{
    int size = 0;
    const auto* data = getEmbeddedResource (factoryArchiveName, size);
    if (data == nullptr || isExtractionRunning() || ! versionMarker.exists())
        return Repair::nothingFound;
    // The look every start makes: a stat for each file of the archive, nothing more while every
    // file has another size than twice its entry's.
    if (! anyFactoryFileOfTwiceItsSize (rootFolder) || findDoubledFiles (data, static_cast<size_t> (size), rootFolder).isEmpty())
        return Repair::nothingFound;

    if (repairUnderLock() == Outcome::lockHeldElsewhere)
    {
        waitOnTimer (Waiting::repair, std::move (onDone));
        return Repair::waitingForLock;
    }
    if (onDone)
        onDone();
    return Repair::done;
}

VersionManager::Outcome VersionManager::repairUnderLock()
{
    FileLock lock (installLockFile);
    if (lock.tryAcquire() == FileLock::Attempt::heldElsewhere)
        return Outcome::lockHeldElsewhere;

    // Without the lock (a settings folder that cannot be written) the repair goes on, as the
    // install does: each file is replaced whole. Under it, the files are looked at again: another
    // process may have repaired them while this one waited, or the user changed them.
    if (! versionMarker.exists())
        return Outcome::failed;
    int size = 0;
    const auto* data = getEmbeddedResource (factoryArchiveName, size);
    repairDoubledFiles (data, static_cast<size_t> (juce::jmax (0, size)), rootFolder);
    return Outcome::installed;
}

void VersionManager::waitOnTimer (Waiting work, std::function<void()> onDone)
{
    waiting = work;
    onDoneAfterWait = std::move (onDone);
    startTimer (lockRetryMs);
}

void VersionManager::timerCallback()
{
    const auto outcome = waiting == Waiting::repair ? repairUnderLock() : installUnderLock (false, nullptr);
    if (outcome == Outcome::lockHeldElsewhere)
        return;

    stopTimer();
    waiting = Waiting::nothing;
    const auto onDone = std::move (onDoneAfterWait);
    onDoneAfterWait = nullptr;
    if (onDone)
        onDone();
}

bool VersionManager::extractArchive (const void* zipData, size_t zipSize, const juce::File& targetFolder,
                                     juce::ThreadWithProgressWindow* progressTask)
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
        // A thread asked to stop leaves the rest: the install is incomplete and tried again.
        if (juce::Thread::currentThreadShouldExit())
            return false;
        if (progressTask != nullptr)
            progressTask->setProgress (static_cast<double> (i) / n);
        // A failing entry does not stop the others.
        allExtracted = installArchiveEntry (zip, i, targetFolder) && allExtracted;
    }
    return allExtracted;
}

juce::StringArray VersionManager::findDoubledFiles (const void* zipData, size_t zipSize, const juce::File& targetFolder)
{
    juce::StringArray names;
    forEachDoubledEntry (zipData, zipSize, targetFolder,
                         [&names] (juce::ZipFile& zip, int index, const juce::MemoryBlock&)
                         { names.add (zip.getEntry (index)->filename); });
    return names;
}

juce::StringArray VersionManager::repairDoubledFiles (const void* zipData, size_t zipSize, const juce::File& targetFolder)
{
    juce::StringArray names;
    forEachDoubledEntry (zipData, zipSize, targetFolder,
                         [&names, &targetFolder] (juce::ZipFile& zip, int index, const juce::MemoryBlock& bytes)
                         {
                             const auto* entry = zip.getEntry (index);
                             const auto target = targetFolder.getChildFile (entry->filename.replaceCharacter ('\\', '/'));
                             juce::MemoryInputStream in (bytes, false);
                             if (writeWholeFileOver (in, entry->uncompressedSize, entry->fileTime, target))
                                 names.add (entry->filename);
                         });
    return names;
}
