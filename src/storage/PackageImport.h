#pragma once

#include <juce_core/juce_core.h>

/**
    Import of a package of presets from a zip archive into the presets folder. The archive is
    untrusted: nothing is written outside the folder (no "..", no absolute or drive paths, no link
    entries, no writing through links that already exist in the folder), entries and their total
    are bounded in size and number, and a file that exists with other content is never replaced:
    the imported file is written beside it under a free name ("Bass (2).pge").

    Entries are extracted in archive order; the first one refused stops the import and the ones
    extracted before it stay.
*/
struct PackageImportLimits
{
    int maxEntries = 10000;
    juce::int64 maxEntryBytes = 64 * 1024 * 1024;
    juce::int64 maxTotalBytes = 512 * 1024 * 1024;
};

struct PackageImportResult
{
    /** "" when every entry was extracted, else "Zip file is empty." or "Couldn't uncompress the data.". */
    juce::String error;
    /** Paths (relative to the presets folder, "/" separated) of the files written. */
    juce::StringArray written;
    /** Paths of files written under a new name because a different file of the archive's name was there. */
    juce::StringArray renamed;

    bool wasOk() const noexcept { return error.isEmpty(); }
};

PackageImportResult importPackageZip (const juce::File& zipFile, const juce::File& presetsFolder,
                                      const PackageImportLimits& limits = {});

namespace PackageImportTexts
{
constexpr const char* emptyArchive = "Zip file is empty.";
constexpr const char* cannotUncompress = "Couldn't uncompress the data.";
} // namespace PackageImportTexts
