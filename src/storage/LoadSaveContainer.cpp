// Container text pasted into a page, and container blocks saved as preset files.
#include "base/ContainerText.h"
#include "base/UserDialogs.h"
#include "base/UserFolders.h"
#include "patterns/PageModel.h"
#include "storage/LoadSave.h"
#include "storage/StoredAttributes.h"

namespace
{
// How existing target files are treated during one save: notAsked until the first existing file
// raises the three-button question, whose answer then holds for the rest of the loop.
enum class OverwriteMode
{
    notAsked,
    always,
    never,
    askEach
};

/** A real file below the presets folder: a child by its path, reached through no linked folder. */
bool isWritablePresetTarget (const juce::File& target, const juce::File& presets)
{
    if (! isInsideFolder (target, presets))
        return false;
    // Every folder between the target and the presets folder is checked, so a link anywhere along
    // the path refuses the target, not only a link at its last step.
    for (auto folder = target.getParentDirectory(); folder != presets; folder = folder.getParentDirectory())
        if (folder.isSymbolicLink())
            return false;
    return ! target.isSymbolicLink();
}
} // namespace

namespace
{
std::unique_ptr<juce::XmlElement> parseEntry (const ContainerEntry& entry)
{
    // A block that does not decode yields null without an empty document being parsed.
    const auto document = decodeContainer (entry.getBlock());
    if (document.isEmpty())
        return {};
    return parseStoredXml (document);
}
} // namespace

std::unique_ptr<juce::XmlElement> LoadSave::parsePageBlock (const juce::String& text)
{
    const auto entries = filterContainerEntries (splitContainerText (text, getPresetsFolder()), getAcceptedContainerTags());
    // Zero or several accepted blocks give null: only a text with exactly one page block names one
    // page.
    if (entries.size() != 1)
        return {};
    return parseEntry (entries.getReference (0));
}

juce::String LoadSave::pasteContainerText (PageModel& page, const juce::String& text, bool showMessages)
{
    auto entries = filterContainerEntries (splitContainerText (text, getPresetsFolder()), getAcceptedContainerTags());

    if (entries.size() == 1)
    {
        // A single block that does not decode or parse returns quietly, with no message even when
        // showMessages is set.
        auto element = parseEntry (entries.getReference (0));
        if (element == nullptr)
            return {};

        if (! readPageXml (page, *element, false, false) && showMessages && userDialogs != nullptr)
            userDialogs->showMessage ("Error", "Couldn't load the data. Reason:\n" + getLastError());
    }
    else if (entries.size() > 1)
    {
        // Several blocks become preset files only when the first one is valid; this page announces
        // the new files.
        if (entries.getReference (0).isValid())
            saveContainerFiles (entries, &page, true);
    }
    else if (showMessages && userDialogs != nullptr)
    {
        userDialogs->showMessage ("No Data", "Sorry, no compatible data was found.");
    }

    return {};
}

juce::String LoadSave::saveContainerFiles (juce::Array<ContainerEntry> entries, PageModel* announceOn, bool askFirst)
{
    // The questions are modal: off the message thread (a page script, the patch generation)
    // they are not asked, and an unanswered save writes nothing.
    const bool canAsk = userDialogs != nullptr && juce::MessageManager::existsAndIsCurrentThread();

    // With askFirst, a missing dialog service or a call off the message thread counts as No:
    // nothing is written and an empty failure list comes back.
    if (askFirst
        && ! (canAsk
              && userDialogs->askTwoButtons (
                  "Saving files", "Several files were found inside the container. Save all these files to disc?", "Yes", "No")))
        return {};

    const auto presets = getPresetsFolder();
    auto mode = OverwriteMode::notAsked;
    juce::String failures;

    for (auto& entry : entries)
    {
        // Invalid entries are skipped without appearing in the failure list.
        if (! entry.isValid())
            continue;

        auto target = juce::File (entry.getTargetPath());
        if (! isWritablePresetTarget (target, presets))
        {
            // A refused target is listed by the path the block names, not a resolved one.
            failures << entry.getTargetPath() << "\n";
            continue;
        }

        if (target.existsAsFile())
        {
            if (mode == OverwriteMode::notAsked)
            {
                const auto answer =
                    canAsk ? userDialogs->askThreeButtons ("Overwriting files",
                                                           "At least one file was found that already exists. What should we do?",
                                                           "Always overwrite", "Never overwrite", "Ask me for each file")
                           : 2;
                // Without a way to ask, the answer is taken as 2, so no existing file is
                // overwritten; answer 1 replaces every later existing file without another
                // question.
                mode = answer == 1 ? OverwriteMode::always : answer == 2 ? OverwriteMode::never : OverwriteMode::askEach;
            }

            if (mode == OverwriteMode::never)
                continue;

            if (mode == OverwriteMode::askEach)
            {
                const auto extension = target.getFileExtension();
                const auto chosen =
                    canAsk ? userDialogs->chooseFileToSave ("Overwrite file", target, "*" + extension, true) : juce::File();
                // A cancelled chooser gives the default File, which skips this entry without
                // counting it as a failure.
                if (chosen == juce::File())
                    continue;
                // The chosen file keeps the block's extension: choosing "song" for a ".pge" target
                // gives "song.pge".
                target = chosen.hasFileExtension (extension) ? chosen : chosen.withFileExtension (extension);
            }
        }

        // Decoding comes after the target is settled, so an undecodable block is reported under
        // its final path, possibly the one the user chose.
        const auto document = decodeContainer (entry.getBlock());
        if (document.isEmpty())
        {
            failures << target.getFullPathName() << "\n";
            continue;
        }

        // create also makes missing parent folders; the document is written as plain text with CR
        // LF line ends, and either step failing lists the path.
        if (! target.create().wasOk() || ! target.replaceWithText (document, false, false, "\r\n"))
            failures << target.getFullPathName() << "\n";
    }

    // Only a given page tells the preset list and shows a summary; without one the caller gets
    // just the failure list.
    if (announceOn != nullptr)
    {
        announceOn->sendGuarded ("thePresetListHasChanged");
        if (userDialogs != nullptr)
        {
            // Success is claimed only when every block reached its file.
            if (failures.isEmpty())
                userDialogs->showMessage ("Success!", "You can find the new files in the preset list now.");
            else
                userDialogs->showMessage ("Attention", "These files could not be saved:\n" + failures.trimEnd());
        }
    }

    return failures;
}
