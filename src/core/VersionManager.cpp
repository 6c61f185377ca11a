#include "core/VersionManager.h"
#include "base/UserFolders.h"

#include "base/EmbeddedResources.h"
#include "base/FileLock.h"
#include "base/RegularFile.h"
#include "base/WholeFileWriter.h"

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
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

/** The folder an entry goes into, and how it went: 0, or the system's error number, or
    WholeFileWriter::sourceFailed. A refused entry has no folder. */
struct ArchiveEntryOutcome
{
    juce::File folder;
    int error = 0;
};

/** Makes the folder and those above it that are missing. Another process may make the same
    folder at the same moment: one that is there is fine. On failure, the folder it names is the
    one that could not be written (or the file in the way) and the error the system's. */
ArchiveEntryOutcome makeFolderIfMissing (const juce::File& folder)
{
    if (folder.isDirectory())
        return { folder, 0 };
    const auto parent = folder.getParentDirectory();
    if (parent == folder)
        return { folder, ENOENT };
    if (const auto above = makeFolderIfMissing (parent); above.error != 0)
        return above;
#if JUCE_WINDOWS
    return { folder, folder.createDirectory().wasOk() || folder.isDirectory() ? 0 : EACCES };
#else
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0)
        return { folder, 0 };
    const auto error = errno;
    if (error == EEXIST && folder.isDirectory())
        return { folder, 0 };
    // Something of the folder's name in the way, or a folder above that takes nothing new.
    return { error == EEXIST || error == ENOTDIR ? folder : parent, error };
#endif
}

ArchiveEntryOutcome installArchiveEntry (juce::ZipFile& zip, int index, const juce::File& targetFolder)
{
    const auto* entry = zip.getEntry (index);
    if (entry == nullptr || entry->isSymbolicLink || ! isSafeEntryName (entry->filename))
        return { {}, WholeFileWriter::sourceFailed };

    const auto name = entry->filename.replaceCharacter ('\\', '/');
    const auto target = targetFolder.getChildFile (name);
    if (! isInsideFolder (target, targetFolder))
        return { {}, WholeFileWriter::sourceFailed };

    const bool isFolder = name.endsWithChar ('/');
    const auto folder = isFolder ? target : target.getParentDirectory();
    // A link on the way could lead outside the target folder: checked before anything is made.
    if (leadsThroughLink (targetFolder, folder))
        return { {}, WholeFileWriter::sourceFailed };
    if (const auto made = makeFolderIfMissing (folder); made.error != 0)
        return made;
    if (isFolder)
        return { folder, 0 };

    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr)
        return { folder, WholeFileWriter::sourceFailed };
    return { folder, WholeFileWriter::write (*in, entry->uncompressedSize, entry->fileTime, target) };
}

/** The folder and those above it up to root, each once, the deepest first. */
void addFoldersUpTo (const juce::File& root, const juce::File& folder, juce::Array<juce::File>& folders)
{
    for (auto f = folder; f.isAChildOf (root) || f == root; f = f.getParentDirectory())
    {
        folders.addIfNotAlreadyThere (f);
        if (f == root)
            break;
    }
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

/** The factory archive's file entries with their sizes (folders left out), read once a process
    (the archive is embedded, and parsing its directory costs more than the stats of a start's look). */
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
            if (const auto* entry = zip.getEntry (i); entry != nullptr && ! entry->isSymbolicLink
                                                      && isSafeEntryName (entry->filename)
                                                      && ! entry->filename.replaceCharacter ('\\', '/').endsWithChar ('/'))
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
        if (file.size > 0 && juce::File::createFileWithoutCheckingPath (folder + file.name).getSize() == 2 * file.size)
            return true;
    return false;
}

/** The names an install writes in each folder (relative to the product folder): the factory
    archive's files, and the marker in the settings folder. Their part files are the installer's. */
const std::map<juce::String, juce::StringArray>& installedNamesByFolder()
{
    static const auto names = []
    {
        std::map<juce::String, juce::StringArray> byFolder;
        for (const auto& file : factoryFileSizes())
        {
            const auto slash = file.name.lastIndexOfChar ('/');
            byFolder[file.name.substring (0, juce::jmax (0, slash))].add (file.name.substring (slash + 1));
        }
        byFolder["settings"].add (versionMarkerName);
        return byFolder;
    }();
    return names;
}

/** True when a folder the install writes to holds a part file of one of its names (a listing of
    each folder). */
bool anyStalePartFile (const juce::File& root)
{
    for (const auto& [folder, names] : installedNamesByFolder())
        if (! WholeFileWriter::findPartFiles (folder.isEmpty() ? root : root.getChildFile (folder), names).isEmpty())
            return true;
    return false;
}

/** Removes the part files of the install's names from the folders it writes to. Only under the
    install lock: its holder is the only writer of part files there (but for a lockless install,
    whose part file, swept, makes its entry fail and nothing worse). Another file stays. */
void sweepStalePartFiles (const juce::File& root)
{
    for (const auto& [folder, names] : installedNamesByFolder())
        WholeFileWriter::sweepPartFiles (folder.isEmpty() ? root : root.getChildFile (folder), names);
}

/** Adds a failure where the caller collects them. False, the caller's outcome. */
bool recordFailure (std::vector<VersionManager::Failure>* failures, const juce::File& folder, int error)
{
    if (failures != nullptr)
        failures->push_back ({ folder, juce::jmax (0, error) });
    return false;
}

/** Syncs the folders that files were renamed into (each file was synced before its rename), so
    that the new names are on the disk too before anything vouches for them. False when one could
    not be; each such goes to failures. */
bool syncFoldersWritten (const juce::Array<juce::File>& folders, std::vector<VersionManager::Failure>* failures)
{
    bool allSynced = true;
    for (const auto& folder : folders)
        if (const auto error = WholeFileWriter::syncFolder (folder); error != WholeFileWriter::ok)
            allSynced = recordFailure (failures, folder, error);
    return allSynced;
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
    {
        lastFailure.reset();
        return Outcome::installed;
    }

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
    lastFailure.reset();
    if (versionMarker.exists())
        return Outcome::installed;
    return installNow (attempt == FileLock::Attempt::acquired, progressTask) ? Outcome::installed : Outcome::failed;
}

bool VersionManager::installNow (bool underLock, juce::ThreadWithProgressWindow* progressTask)
{
    int size = 0;
    const auto* data = getEmbeddedResource (factoryArchiveName, size);
    if (data == nullptr)
        return false;

    // What an install or a repair that a crash cut short left: nobody else writes part files
    // while this process holds the lock.
    if (underLock)
        sweepStalePartFiles (rootFolder);

    std::vector<Failure> failures;
    if (! extractArchive (data, static_cast<size_t> (size), rootFolder, progressTask, &failures))
    {
        // The settings folder is the settings' business: one that cannot be written is told as
        // such, and the content is there all the same. A thread asked to stop failed at nothing.
        if (juce::Thread::currentThreadShouldExit())
            return false;
        for (const auto& failure : failures)
            if (failure.folder != settingsFolder && ! failure.folder.isAChildOf (settingsFolder))
            {
                lastFailure = failure;
                break;
            }
        return false;
    }

    // Only a complete installation is recorded, once every file and folder it vouches for is on
    // the disk (extractArchive synced them); anything less is tried again next time. Without the
    // lock there is no settings folder to write it to.
    return writeVersionMarker();
}

bool VersionManager::writeVersionMarker()
{
    if (makeFolderIfMissing (settingsFolder).error != 0)
        return false;
    const juce::String text ("true");
    juce::MemoryInputStream in (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
    return WholeFileWriter::write (in, static_cast<juce::int64> (text.getNumBytesAsUTF8()), std::nullopt, versionMarker)
               == WholeFileWriter::ok
           && WholeFileWriter::syncFolder (settingsFolder) == WholeFileWriter::ok;
}

void VersionManager::extractFactoryContentIfNeeded (bool direct, std::function<void()> onDone)
{
    if (! needsFactoryContent() || isExtractionRunning())
        return;

    // A progress window needs a display to show on and the framework's message thread to be made
    // on: without a display (a host drawing the editor into a picture), or on another thread (a
    // VST3 host makes the editor on its own thread before it lends that thread to the plug-in's
    // messages), the install runs as a direct one.
    if (direct || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr
        || ! juce::MessageManager::existsAndIsCurrentThread())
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

    // Part files that an install or a repair cut short left behind go when the lock is free at
    // once; otherwise a later start removes them. A listing of each folder the install writes to.
    if (anyStalePartFile (rootFolder))
        if (FileLock lock (installLockFile); lock.tryAcquire() == FileLock::Attempt::acquired)
            sweepStalePartFiles (rootFolder);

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
    const auto attempt = lock.tryAcquire();
    if (attempt == FileLock::Attempt::heldElsewhere)
        return Outcome::lockHeldElsewhere;

    // Without the lock (a settings folder that cannot be written) the repair goes on, as the
    // install does: each file is replaced whole. Under it, the files are looked at again: another
    // process may have repaired them while this one waited, or the user changed them.
    lastFailure.reset();
    if (! versionMarker.exists())
        return Outcome::failed;
    if (attempt == FileLock::Attempt::acquired)
        sweepStalePartFiles (rootFolder);
    int size = 0;
    const auto* data = getEmbeddedResource (factoryArchiveName, size);
    std::vector<Failure> failures;
    repairDoubledFiles (data, static_cast<size_t> (juce::jmax (0, size)), rootFolder, &failures);
    if (! failures.empty())
    {
        lastFailure = failures.front();
        return Outcome::failed;
    }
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
                                     juce::ThreadWithProgressWindow* progressTask, std::vector<Failure>* failures)
{
    if (zipData == nullptr || zipSize == 0 || targetFolder.getFullPathName().isEmpty())
        return recordFailure (failures, targetFolder, 0);

    juce::ZipFile zip (new juce::MemoryInputStream (zipData, zipSize, false), true);
    const auto n = zip.getNumEntries();
    if (n == 0)
        return recordFailure (failures, targetFolder, 0);

    bool allExtracted = true;
    juce::Array<juce::File> foldersWritten;
    for (int i = 0; i < n; ++i)
    {
        // A thread asked to stop leaves the rest: the install is incomplete and tried again.
        if (juce::Thread::currentThreadShouldExit())
            return false;
        if (progressTask != nullptr)
            progressTask->setProgress (static_cast<double> (i) / n);
        // A failing entry does not stop the others.
        const auto outcome = installArchiveEntry (zip, i, targetFolder);
        if (outcome.error == WholeFileWriter::ok)
            addFoldersUpTo (targetFolder, outcome.folder, foldersWritten);
        else
            allExtracted =
                recordFailure (failures, outcome.folder != juce::File() ? outcome.folder : targetFolder, outcome.error);
    }

    // The folders' own names in the folders above them too: those were written to as well.
    return syncFoldersWritten (foldersWritten, failures) && allExtracted;
}

juce::StringArray VersionManager::findDoubledFiles (const void* zipData, size_t zipSize, const juce::File& targetFolder)
{
    juce::StringArray names;
    forEachDoubledEntry (zipData, zipSize, targetFolder,
                         [&names] (juce::ZipFile& zip, int index, const juce::MemoryBlock&)
                         { names.add (zip.getEntry (index)->filename); });
    return names;
}

juce::StringArray VersionManager::repairDoubledFiles (const void* zipData, size_t zipSize, const juce::File& targetFolder,
                                                      std::vector<Failure>* failures)
{
    juce::StringArray names;
    juce::Array<juce::File> foldersWritten;
    forEachDoubledEntry (zipData, zipSize, targetFolder,
                         [&] (juce::ZipFile& zip, int index, const juce::MemoryBlock& bytes)
                         {
                             const auto* entry = zip.getEntry (index);
                             const auto target = targetFolder.getChildFile (entry->filename.replaceCharacter ('\\', '/'));
                             juce::MemoryInputStream in (bytes, false);
                             const auto error = WholeFileWriter::write (in, entry->uncompressedSize, entry->fileTime, target);
                             if (error != WholeFileWriter::ok)
                             {
                                 recordFailure (failures, target.getParentDirectory(), error);
                                 return;
                             }
                             names.add (entry->filename);
                             foldersWritten.addIfNotAlreadyThere (target.getParentDirectory());
                         });
    syncFoldersWritten (foldersWritten, failures);
    return names;
}

juce::String VersionManager::describeReason (int error)
{
    switch (error)
    {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return "there is no space left on the device";
        case EACCES:
        case EPERM:
        case EROFS:
            return "the folder cannot be written";
        case ENOTDIR:
        case EISDIR:
        case EEXIST:
            return "a file or folder of the same name is in the way";
        case EIO:
            return "the device reported an error";
        default:
            return {};
    }
}

juce::String VersionManager::failureText (const Failure& failure)
{
    const auto reason = describeReason (failure.error);
    return "Error: The factory content could not be installed" + (reason.isEmpty() ? juce::String() : ": " + reason) + ".\n"
           + "The preview's piano and the factory chord progressions may be missing. The next start will try again."
           + "\n\nFolder:\n" + failure.folder.getFullPathName();
}

juce::String VersionManager::failureLine (const Failure& failure)
{
    const auto reason = describeReason (failure.error);
    return juce::String ("Corvalis: the factory content could not be installed in ") + failure.folder.getFullPathName()
           + (reason.isEmpty() ? juce::String() : ": " + reason) + "; the next start will try again.";
}
