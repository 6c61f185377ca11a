#include "storage/PackageImport.h"

#include "base/UserFolders.h"
#include "storage/RealPaths.h"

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

bool readEntry (juce::ZipFile& zip, int index, juce::int64 limit, juce::MemoryBlock& data)
{
    const auto* entry = zip.getEntry (index);
    std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
    if (entry == nullptr || stream == nullptr)
        return false;

    juce::MemoryOutputStream out (data, false);
    char buffer[16384];
    for (;;)
    {
        const auto got = stream->read (buffer, (int)sizeof (buffer));
        if (got <= 0)
            break;
        if ((juce::int64)out.getDataSize() + got > limit)
            return false;
        out.write (buffer, (size_t)got);
    }
    out.flush();
    // A cut or damaged entry gives fewer bytes than its header promised.
    return (juce::int64)data.getSize() == entry->uncompressedSize;
}

bool sameContent (const juce::File& file, const juce::MemoryBlock& data)
{
    if (file.getSize() != (juce::int64)data.getSize())
        return false;
    juce::MemoryBlock existing;
    return file.loadFileAsData (existing) && existing == data;
}

/** Where an entry's data goes: the target itself when it is free, nowhere (a default File) when the
    target or one of its numbered siblings already holds the same bytes, else the first free
    numbered sibling ("Bass (2).pge"). */
juce::File chooseDestination (const juce::File& target, const juce::MemoryBlock& data)
{
    if (! target.exists())
        return target;
    if (sameContent (target, data))
        return {};
    for (int n = 2; n < 10000; ++n)
    {
        const auto sibling = target.getSiblingFile (target.getFileNameWithoutExtension() + " (" + juce::String (n) + ")"
                                                    + target.getFileExtension());
        if (! sibling.exists())
            return sibling;
        if (sibling.existsAsFile() && sameContent (sibling, data))
            return {};
    }
    return {};
}

juce::String relativeName (const juce::File& file, const juce::File& folder)
{
    return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
}
} // namespace

PackageImportResult importPackageZip (const juce::File& zipFile, const juce::File& presetsFolder,
                                      const PackageImportLimits& limits)
{
    PackageImportResult result;
    const auto fail = [&result] (const char* text)
    {
        result.error = text;
        return result;
    };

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
        const auto* entry = zip.getEntry (i);
        const auto parts = safeParts (entry->filename);
        if (entry->isSymbolicLink || parts.isEmpty() || entry->uncompressedSize > limits.maxEntryBytes)
            return fail (PackageImportTexts::cannotUncompress);

        const auto target = presetsFolder.getChildFile (parts.joinIntoString ("/"));
        if (! staysInside (target, presetsFolder, folderReal))
            return fail (PackageImportTexts::cannotUncompress);

        if (entry->filename.endsWithChar ('/') || entry->filename.endsWithChar ('\\'))
        {
            if (target.existsAsFile() || ! target.createDirectory())
                return fail (PackageImportTexts::cannotUncompress);
            continue;
        }

        juce::MemoryBlock data;
        if (! readEntry (zip, i, juce::jmin (limits.maxEntryBytes, limits.maxTotalBytes - total), data))
            return fail (PackageImportTexts::cannotUncompress);
        total += (juce::int64)data.getSize();

        if (target.isDirectory() || ! target.getParentDirectory().createDirectory())
            return fail (PackageImportTexts::cannotUncompress);
        // The parent may have been made just now: check the path on disk once more.
        if (! staysInside (target, presetsFolder, folderReal))
            return fail (PackageImportTexts::cannotUncompress);

        // The user's file stays; the package's version goes beside it, once.
        const auto destination = chooseDestination (target, data);
        if (destination == juce::File())
            continue;

        juce::TemporaryFile temporary (destination);
        if (! temporary.getFile().replaceWithData (data.getData(), data.getSize())
            || ! temporary.overwriteTargetFileWithTemporary())
            return fail (PackageImportTexts::cannotUncompress);

        result.written.add (relativeName (destination, presetsFolder));
        if (destination != target)
            result.renamed.add (relativeName (destination, presetsFolder));
    }
    return result;
}
