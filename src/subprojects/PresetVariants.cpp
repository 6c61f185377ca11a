/*
 * Maps base names to preset files. The list is gathered recursively and strips a trailing number
 * word, while lookup searches only the folder itself. Lookup first tries the plain name, then
 * numbered names "NN", and pickPresetVariant chooses among the files it finds according to the
 * choice.
 */
#include "subprojects/PresetVariants.h"

#include "base/UserFolders.h"

juce::StringArray listPresetBaseNames (const juce::File& folder)
{
    juce::StringArray names;
    if (! folder.isDirectory())
        return names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*.pge", juce::File::FollowSymlinks::noCycles))
    {
        juce::StringArray words;
        // The double quote is the quote character here, so a quoted run of words counts as one
        // token.
        words.addTokens (file.getFileNameWithoutExtension(), " ", "\"");
        // "Pad 07" becomes "Pad", while "Pad 07b" stays as it is because its last word is not all
        // digits.
        if (! words.isEmpty() && words[words.size() - 1].isNotEmpty() && words[words.size() - 1].containsOnly ("0123456789"))
            words.remove (words.size() - 1);
        const auto name = words.joinIntoString (" ");
        if (! names.contains (name))
            names.add (name);
    }
    // false means a case-sensitive sort.
    names.sort (false);
    return names;
}

namespace
{
bool isPlainFileName (const juce::String& name)
{
    // Refuses separators, ".", ".." and NUL, so getChildFile cannot point outside the folder.
    return ! name.containsAnyOf ("/\\") && name != "." && name != ".." && ! name.containsChar (0);
}

// Stands for "no variant": callers turn it away through existsAsFile, yet it is still a path
// inside the folder.
juce::File missingPreset (const juce::File& folder)
{
    return folder.getChildFile ("skdjfghjksdfhgjksdhfg");
}
} // namespace

juce::Array<juce::File> presetVariantCandidates (const juce::File& folder, const juce::String& baseName)
{
    juce::Array<juce::File> candidates;
    if (! isPlainFileName (baseName) || ! folder.isDirectory())
        return candidates;

    auto consider = [&] (const juce::String& fileName)
    {
        const auto file = folder.getChildFile (fileName);
        // The parent check keeps only files that sit directly in the folder.
        if (file.existsAsFile() && file.getParentDirectory() == folder)
        {
            candidates.add (file);
            return true;
        }
        return false;
    };

    consider (baseName + ".pge");
    int misses = 0;
    // The search stops after three misses in a row. For example, with "01" and "02" present it
    // tries 03, 04 and 05 and then stops, so a "06" is never found. Numbers below 10 get a leading
    // zero.
    for (int k = 1; k <= 999 && misses <= 2; ++k)
    {
        const auto number = k < 10 ? "0" + juce::String (k) : juce::String (k);
        misses = consider (baseName + " " + number + ".pge") ? 0 : misses + 1;
    }
    return candidates;
}

juce::File pickPresetVariant (const juce::File& folder, const juce::String& baseName, PresetVariantChoice choice, int seed)
{
    const auto candidates = presetVariantCandidates (folder, baseName);
    if (candidates.isEmpty() || (choice == PresetVariantChoice::uniqueOnly && candidates.size() > 1))
        return missingPreset (folder);
    if (candidates.size() == 1)
        return candidates.getFirst();

    // A default-constructed juce::Random is seeded randomly. Only seeded replaces that seed, so
    // the same seed and the same candidates always give the same file.
    juce::Random random;
    if (choice == PresetVariantChoice::seeded)
        random.setSeed (seed);
    return candidates[random.nextInt (candidates.size())];
}
