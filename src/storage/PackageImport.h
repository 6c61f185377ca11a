#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Import of a package of presets from a zip archive into the presets folder. The archive is
    untrusted: nothing is written outside the folder (no "..", no absolute or drive paths, no link
    entries, no writing through links that already exist in the folder), entries and their total
    are bounded in size and number, names in length and folders in depth, and a file that exists
    with other content is never replaced: the imported file is written beside it under a free name
    ("Bass (2).pge"). The folder's own files (the tag cache "fileData.xml") are never written: a
    package's copy of them is passed over.

    Entries are extracted in archive order, each through a short temporary name beside it, so that
    a file is either whole or not there. The first entry refused stops the import: the ones
    extracted before it stay, and the refused one leaves nothing behind (no folder made for it).
    A cancelled import takes back everything it wrote.
*/
struct PackageImportLimits
{
    int maxEntries = 10000;
    juce::int64 maxEntryBytes = 16 * 1024 * 1024;
    /** What a package of presets with covers needs, with room to spare. */
    juce::int64 maxTotalBytes = 64 * 1024 * 1024;
    /** Folders an entry may lie in below the presets folder. */
    int maxFolderDepth = 8;
    /** One file or folder name, in UTF-8 bytes: room is left for a number (" (2)") and for the
        file system's limit of 255. */
    int maxNameBytes = 240;
    /** The whole path written, in UTF-8 bytes (the system's limit is 4096). */
    int maxPathBytes = 3000;
};

struct PackageImportResult
{
    /** "" when every entry was extracted or the import was cancelled, else "Zip file is empty.",
        "Couldn't uncompress the data." or that text with the reason a name was refused. */
    juce::String error;
    /** Paths (relative to the presets folder, "/" separated) of the files written. */
    juce::StringArray written;
    /** Paths of files written under a new name because a different file of the archive's name was there. */
    juce::StringArray renamed;
    /** Cancelled by the caller: nothing of the import is left. */
    bool cancelled = false;

    bool wasOk() const noexcept { return error.isEmpty() && ! cancelled; }
};

/** Called between entries and while an entry is read with the share done (0 … 1); returning
    false cancels the import. */
using PackageImportProgress = std::function<bool (double progress)>;

PackageImportResult importPackageZip (const juce::File& zipFile, const juce::File& presetsFolder,
                                      const PackageImportLimits& limits = {}, const PackageImportProgress& progress = {});

namespace PackageImportTexts
{
constexpr const char* emptyArchive = "Zip file is empty.";
constexpr const char* cannotUncompress = "Couldn't uncompress the data.";
constexpr const char* nameTooLong = "This name in the package is too long:";
constexpr const char* nestedTooDeeply = "This file of the package lies in too many folders:";
} // namespace PackageImportTexts
