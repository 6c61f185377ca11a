#include "storage/PackageImport.h"

#include "base/RegularFile.h"
#include "base/UserFolders.h"
#include "storage/RealPaths.h"
#include "storage/TagBrowserDataModel.h"

namespace
{
/** The entry's path as "/"-separated parts, or none when it could name anything outside the folder. */
juce::StringArray safeParts (const juce::String& name)
{
    if (name.isEmpty() || name.containsChar (0) || juce::File::isAbsolutePath (name) || name.startsWithChar ('/')
        || name.startsWithChar ('\\'))
        return {};
    auto parts = juce::StringArray::fromTokens (name, "/\\", "");
    parts.removeEmptyStrings();
    if (parts.isEmpty() || parts.contains ("..") || parts.contains (".") || parts[0].containsChar (':'))
        return {};
    return parts;
}

/** True when writing to target stays inside the folder on disk: every part of the path that exists
    already resolves (links included) to a place inside the folder, and target is no link. */
bool staysInside (const juce::File& target, const juce::File& folder, const std::string& folderReal)
{
    if (! isInsideFolder (target, folder) || target.isSymbolicLink())
        return false;
    auto existing = target;
    while (! existing.exists() && existing != folder)
    {
        if (existing.isSymbolicLink()) // a link to nowhere: writing would create its target
            return false;
        existing = existing.getParentDirectory();
    }
    return isSameOrBelowRealPath (realPathOf (existing), folderReal);
}

enum class ReadOutcome
{
    read,
    failed,
    cancelled
};

ReadOutcome readEntry (juce::ZipFile& zip, int index, juce::int64 limit, juce::MemoryBlock& data,
                       const std::function<bool()>& keepGoing)
{
    const auto* entry = zip.getEntry (index);
    std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
    if (entry == nullptr || stream == nullptr)
        return ReadOutcome::failed;

    juce::MemoryOutputStream out (data, false);
    char buffer[16384];
    for (;;)
    {
        if (! keepGoing())
            return ReadOutcome::cancelled;
        const auto got = stream->read (buffer, (int)sizeof (buffer));
        if (got <= 0)
            break;
        if ((juce::int64)out.getDataSize() + got > limit)
            return ReadOutcome::failed;
        out.write (buffer, (size_t)got);
    }
    out.flush();
    // A cut or damaged entry gives fewer bytes than its header promised.
    return (juce::int64)data.getSize() == entry->uncompressedSize ? ReadOutcome::read : ReadOutcome::failed;
}

bool sameContent (const juce::File& file, const juce::MemoryBlock& data)
{
    if (file.getSize() != (juce::int64)data.getSize())
        return false;
    const auto existing = readRegularFile (file, (juce::int64)data.getSize());
    return existing && *existing == data;
}

/** Where an entry's data goes: the target itself when it is free, nowhere (a default File) when the
    target or one of its numbered siblings already holds the same bytes, else the first free
    numbered sibling ("Bass (2).pge"). */
juce::File chooseDestination (const juce::File& target, const juce::MemoryBlock& data)
{
    if (! target.exists() && ! target.isSymbolicLink())
        return target;
    if (sameContent (target, data))
        return {};
    for (int n = 2; n < 10000; ++n)
    {
        const auto sibling = target.getSiblingFile (target.getFileNameWithoutExtension() + " (" + juce::String (n) + ")"
                                                    + target.getFileExtension());
        if (! sibling.exists() && ! sibling.isSymbolicLink())
            return sibling;
        if (sameContent (sibling, data))
            return {};
    }
    return {};
}

/** Makes the folder and the missing ones above it, up to the presets folder, and adds each one
    made to made (top first). False, with nothing made, when one cannot be made. */
bool makeFolders (const juce::File& folder, const juce::File& presetsFolder, juce::Array<juce::File>& made)
{
    juce::Array<juce::File> missing;
    for (auto f = folder; f != presetsFolder && ! f.exists() && ! f.isSymbolicLink(); f = f.getParentDirectory())
        missing.insert (0, f);

    juce::Array<juce::File> madeNow;
    for (const auto& f : missing)
    {
        if (! f.createDirectory())
        {
            for (int i = madeNow.size(); --i >= 0;)
                madeNow[i].deleteFile();
            return false;
        }
        madeNow.add (f);
    }
    made.addArray (madeNow);
    return true;
}

/** Removes empty folders, the deepest first (the order they were made in, reversed). */
void removeFolders (const juce::Array<juce::File>& folders)
{
    for (int i = folders.size(); --i >= 0;)
        if (folders[i].isDirectory() && ! folders[i].isSymbolicLink())
            folders[i].deleteFile(); // only while empty
}

/** Writes the data under a short temporary name beside the destination, then gives it the
    destination's name: a file is there whole or not at all, and no temporary name is longer
    than the destination's. */
bool writeWhole (const juce::File& destination, const juce::MemoryBlock& data)
{
    const auto temporary = destination.getSiblingFile (".corvalis-import.tmp").getNonexistentSibling (false);
    bool written = false;
    {
        juce::FileOutputStream out (temporary);
        written = out.openedOk() && out.write (data.getData(), data.getSize());
        out.flush();
        written = written && out.getStatus().wasOk();
    }
    if (written && ! destination.exists() && ! destination.isSymbolicLink() && temporary.moveFileTo (destination))
        return true;
    temporary.deleteFile();
    return false;
}

juce::String shortened (const juce::String& name)
{
    return name.length() > 80 ? name.substring (0, 40) + "..." + name.substring (name.length() - 30) : name;
}

juce::String relativeName (const juce::File& file, const juce::File& folder)
{
    return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
}
} // namespace

PackageImportResult importPackageZip (const juce::File& zipFile, const juce::File& presetsFolder,
                                      const PackageImportLimits& limits, const PackageImportProgress& progress)
{
    PackageImportResult result;
    juce::Array<juce::File> writtenFiles, madeFolders; // what a cancel takes back
    juce::Array<juce::File> entryFolders;              // the folders made for the entry at hand

    const auto fail = [&] (const juce::String& text)
    {
        removeFolders (entryFolders);
        result.error = text;
        return result;
    };
    const auto refuseName = [&] (const char* reason, const juce::String& name)
    { return fail (juce::String (PackageImportTexts::cannotUncompress) + "\n\n" + reason + "\n" + shortened (name)); };
    const auto cancel = [&]
    {
        for (int i = writtenFiles.size(); --i >= 0;)
            writtenFiles[i].deleteFile();
        madeFolders.addArray (entryFolders);
        removeFolders (madeFolders);
        PackageImportResult cancelled;
        cancelled.cancelled = true;
        return cancelled;
    };

    // Only a regular file is opened: a FIFO chosen in its place would wait for a writer.
    if (! isRegularFile (zipFile))
        return fail (PackageImportTexts::emptyArchive);
    juce::ZipFile zip (zipFile);
    const auto count = zip.getNumEntries();
    if (count == 0)
        return fail (PackageImportTexts::emptyArchive);

    // Refused before anything is written: too many entries, or more data than allowed.
    if (count > limits.maxEntries)
        return fail (PackageImportTexts::cannotUncompress);
    juce::int64 declared = 0;
    for (int i = 0; i < count; ++i)
        declared += juce::jmax ((juce::int64)0, zip.getEntry (i)->uncompressedSize);
    if (declared > limits.maxTotalBytes)
        return fail (PackageImportTexts::cannotUncompress);

    if (! presetsFolder.createDirectory())
        return fail (PackageImportTexts::cannotUncompress);
    const auto folderReal = realPathOf (presetsFolder);
    if (folderReal.empty())
        return fail (PackageImportTexts::cannotUncompress);

    juce::int64 total = 0;
    for (int i = 0; i < count; ++i)
    {
        madeFolders.addArray (entryFolders);
        entryFolders.clearQuick();
        const auto share = (double)i / count;
        if (progress && ! progress (share))
            return cancel();

        const auto* entry = zip.getEntry (i);
        const auto parts = safeParts (entry->filename);
        if (entry->isSymbolicLink || parts.isEmpty() || entry->uncompressedSize > limits.maxEntryBytes)
            return fail (PackageImportTexts::cannotUncompress);

        // Names the file system would refuse, or folders nested deeper than any package needs, are
        // refused before anything is made for them.
        const bool isFolder = entry->filename.endsWithChar ('/') || entry->filename.endsWithChar ('\\');
        for (const auto& part : parts)
            if ((int)part.getNumBytesAsUTF8() > limits.maxNameBytes)
                return refuseName (PackageImportTexts::nameTooLong, part);
        if (parts.size() - (isFolder ? 0 : 1) > limits.maxFolderDepth)
            return refuseName (PackageImportTexts::nestedTooDeeply, entry->filename);
        const auto target = presetsFolder.getChildFile (parts.joinIntoString ("/"));
        if ((int)target.getFullPathName().getNumBytesAsUTF8() > limits.maxPathBytes)
            return refuseName (PackageImportTexts::nameTooLong, entry->filename);

        // The folder's own files are the plug-in's, not the package's.
        if (! isFolder && parts.size() == 1 && parts[0].equalsIgnoreCase (TagBrowserDataModel::cacheFileName))
            continue;

        if (! staysInside (target, presetsFolder, folderReal))
            return fail (PackageImportTexts::cannotUncompress);

        if (isFolder)
        {
            if (target.existsAsFile() || ! makeFolders (target, presetsFolder, entryFolders) || ! target.isDirectory())
                return fail (PackageImportTexts::cannotUncompress);
            continue;
        }

        juce::MemoryBlock data;
        const auto outcome = readEntry (zip, i, juce::jmin (limits.maxEntryBytes, limits.maxTotalBytes - total), data,
                                        [&] { return ! progress || progress (share); });
        if (outcome == ReadOutcome::cancelled)
            return cancel();
        if (outcome == ReadOutcome::failed)
            return fail (PackageImportTexts::cannotUncompress);
        total += (juce::int64)data.getSize();

        if (target.isDirectory() || ! makeFolders (target.getParentDirectory(), presetsFolder, entryFolders))
            return fail (PackageImportTexts::cannotUncompress);
        // The parent may have been made just now: check the path on disk once more.
        if (! staysInside (target, presetsFolder, folderReal))
            return fail (PackageImportTexts::cannotUncompress);

        // The user's file stays; the package's version goes beside it, once.
        const auto destination = chooseDestination (target, data);
        if (destination == juce::File())
            continue;
        if (! writeWhole (destination, data))
            return fail (PackageImportTexts::cannotUncompress);
        writtenFiles.add (destination);

        result.written.add (relativeName (destination, presetsFolder));
        if (destination != target)
            result.renamed.add (relativeName (destination, presetsFolder));
    }
    if (progress && ! progress (1.0))
        return cancel();
    return result;
}
