#include "generation/PatchModel.h"

#include "base/TextUtilities.h"
#include "generation/GeneratorHost.h"
#include "generation/GeneratorModel.h"

#include <array>
#include <string>
#include <string_view>

PatchModel::PatchModel (GeneratorHost& hostToUse, GeneratorModel& generatorModelToUse)
    : properties (false),
      midiFile (std::make_shared<const juce::MidiFile>()),
      host (hostToUse),
      generatorModel (generatorModelToUse)
{
    reset();
}

PatchModel::~PatchModel()
{
    for (const auto& path : temporaryFiles)
    {
        const juce::File file (path);
        if (file.existsAsFile())
            file.deleteFile();
    }
    pageScripts.clear();
}

juce::StringArray PatchModel::propertyKeys()
{
    return { "Name", "Tags", "Additional tags", "NumberOfBeats", "Type" };
}

//==============================================================================
void PatchModel::reset()
{
    {
        const std::lock_guard<std::mutex> lock (propertyLock);
        properties.clear();
        properties.set ("Name", name);
        properties.set ("Tags", {});
        properties.set ("Additional tags", {});
        properties.set ("NumberOfBeats", "1");
        properties.set ("Type", "simple");
    }
    gain = 1.0f;
    pageScripts.clear();
}

void PatchModel::setScript (const juce::String& text)
{
    if (text == script)
        return;

    reset();
    script = text;
    mayCalculateBeats = true;

    // The lines are read as bytes: for well-formed UTF-8 a search of the bytes finds what the
    // framework's search of the characters finds, many times faster on the long lines that page
    // templates make. Text that is not well-formed UTF-8 is read as its ASCII characters, as the
    // library loader reads it.
    const auto readable = withValidUtf8 (text);
    const auto lines = splitLineViews (readable.toRawUTF8());

    // The keys that reset() gives the properties. A line sets a key's property when it holds the
    // key followed by a colon: the colons are looked for, then the keys in front of them.
    static constexpr std::array<std::string_view, 5> keys{ "Name", "Tags", "Additional tags", "NumberOfBeats", "Type" };
    for (const auto line : lines)
    {
        if (line.find ("IfEvent") != std::string_view::npos)
            mayCalculateBeats = false;
        std::array<bool, keys.size()> marked{};
        bool anyMarked = false;
        for (auto colon = line.find (':'); colon != std::string_view::npos; colon = line.find (':', colon + 1))
            for (size_t k = 0; k < keys.size(); ++k)
                if (colon >= keys[k].size() && line.substr (colon - keys[k].size(), keys[k].size()) == keys[k])
                    marked[k] = anyMarked = true;
        if (! anyMarked)
            continue;
        const auto trimmed = juce::String::fromUTF8 (line.data(), (int)line.size()).trim();
        const auto value = trimmed.fromFirstOccurrenceOf (":", false, false).trim();
        const std::lock_guard<std::mutex> lock (propertyLock);
        for (size_t k = 0; k < keys.size(); ++k)
            if (marked[k])
                properties.set (juce::String (keys[k].data(), keys[k].size()), value);
    }

    baseName = getProperty ("Name");
    name = generatorModel.makeUniqueName (baseName);

    addTagsFromText (getProperty ("Tags"));
    addTagsFromText (getProperty ("Additional tags"));

    // Page sections: a section runs from its "Page " line up to and including the next one; the
    // last one ends with the text. Lines before the first "Page " line belong to no section.
    std::string collected;
    bool started = false;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i];
        collected.append (line).push_back ('\n');
        const bool startsSection = line.substr (0, 5) == "Page ";
        if (! startsSection && i + 1 < lines.size())
            continue;
        // Once started, a section starts with its own "Page " line.
        if (started)
            pageScripts.add (new PatchPageScript (*this, pageScripts.size(),
                                                  juce::String::fromUTF8 (collected.data(), (int)collected.size())));
        collected.assign (line).push_back ('\n');
        started = started || startsSection;
    }

    sendActionMessageIfListening ("pmNewScript");
}

SharedPatchLibrary::Patch PatchModel::makeLibraryEntry() const
{
    SharedPatchLibrary::Patch entry;
    entry.script = script;
    entry.name = name;
    entry.baseName = baseName;
    {
        const std::lock_guard<std::mutex> lock (propertyLock);
        entry.properties = properties;
    }
    entry.tags = tags;
    entry.tagsEditable = tagsEditable;
    entry.mayCalculateBeats = mayCalculateBeats;
    for (const auto* section : pageScripts)
        entry.sectionTexts.add (section->scriptText);
    return entry;
}

void PatchModel::setFromLibraryEntry (const SharedPatchLibrary::Patch& entry)
{
    reset();
    script = entry.script;
    name = entry.name;
    baseName = entry.baseName;
    {
        const std::lock_guard<std::mutex> lock (propertyLock);
        properties = entry.properties;
    }
    tags = entry.tags;
    tagsEditable = entry.tagsEditable;
    mayCalculateBeats = entry.mayCalculateBeats;
    for (const auto& text : entry.sectionTexts)
        pageScripts.add (new PatchPageScript (*this, pageScripts.size(), text));
}

void PatchModel::setName (const juce::String& newName)
{
    if (newName == name)
        return;
    name = newName;
    baseName = newName;
    while (baseName.isNotEmpty() && juce::CharacterFunctions::isDigit (baseName.getLastCharacter()))
        baseName = baseName.dropLastCharacters (1);
    baseName = baseName.trim();
    sendActionMessageIfListening ("pmNewName");
}

juce::String PatchModel::getProperty (const juce::String& key) const
{
    const std::lock_guard<std::mutex> lock (propertyLock);
    return properties.getAllKeys().contains (key) ? properties[key] : juce::String();
}

void PatchModel::setProperty (const juce::String& key, const juce::String& value)
{
    const std::lock_guard<std::mutex> lock (propertyLock);
    properties.set (key, value);
}

int PatchModel::getNumberOfBeats() const
{
    const std::lock_guard<std::mutex> lock (propertyLock);
    if (! properties.getAllKeys().contains ("NumberOfBeats"))
        return 1;
    return parseLenientInt (properties["NumberOfBeats"]);
}

//==============================================================================
void PatchModel::addTag (const juce::String& tag)
{
    if (! tagsEditable)
        return;
    const auto trimmed = tag.trim();
    if (! tags.contains (trimmed))
        tags.add (trimmed);
}

void PatchModel::addTags (const juce::StringArray& list)
{
    for (const auto& tag : list)
        addTag (tag);
}

void PatchModel::addTagsFromText (const juce::String& commaList)
{
    if (! tagsEditable)
        return;
    juce::StringArray list;
    list.addTokens (commaList, ",", {});
    // Empty items add nothing: a tag is a name.
    list.trim();
    list.removeEmptyStrings();
    addTags (list);
}

void PatchModel::setTags (const juce::StringArray& list, bool editable)
{
    if (! tagsEditable)
        return;
    tags.clear();
    for (const auto& tag : list)
        tags.add (tag.trim());
    tagsEditable = editable;
}

//==============================================================================
void PatchModel::setAvailable (bool shouldBeAvailable)
{
    if (available.exchange (shouldBeAvailable) != shouldBeAvailable)
        sendActionMessageIfListening ("pmAvailabilityChanged");
}

void PatchModel::setShowing (bool shouldBeShowing)
{
    if (showing.exchange (shouldBeShowing) != shouldBeShowing)
        sendActionMessageIfListening ("pmShowingChanged");
}

void PatchModel::setGenerated (bool isUpToDate, bool silent)
{
    if (generated.exchange (isUpToDate) != isUpToDate && ! silent)
        sendActionMessageIfListening ("pmGeneratedDataChanged");
}

bool PatchModel::isActive() const
{
    return generatorModel.getActivePatch() == this;
}

void PatchModel::setGain (float newGain)
{
    gain = newGain;
}

void PatchModel::setSoundName (const juce::String& newSoundName)
{
    soundName = newSoundName;
}

void PatchModel::sendActionMessageIfListening (const juce::String& message)
{
    if (generatorModel.notifyListeners.load())
        sendActionMessage (message);
}

//==============================================================================
void PatchModel::setMidiFile (const juce::MidiFile& file)
{
    setMidiFile (juce::MidiFile (file));
}

void PatchModel::setMidiFile (juce::MidiFile&& file)
{
    // Built before the lock.
    setMidiFile (std::make_shared<const juce::MidiFile> (std::move (file)));
}

void PatchModel::setMidiFile (std::shared_ptr<const juce::MidiFile> part)
{
    jassert (part != nullptr);
    if (part == nullptr)
        part = std::make_shared<const juce::MidiFile>();
    // The part it replaces goes when its last reader lets go of it.
    {
        const std::lock_guard<std::mutex> lock (fileLock);
        midiFile.swap (part);
        ++midiFileVersion;
    }
    part.reset();
    sendActionMessageIfListening ("pmNewMidiFile");
}

juce::MidiFile PatchModel::getMidiFile() const
{
    return *getMidiFileSnapshot();
}

std::shared_ptr<const juce::MidiFile> PatchModel::getMidiFileSnapshot() const
{
    const std::lock_guard<std::mutex> lock (fileLock);
    return midiFile;
}

bool PatchModel::writeMidiFile (const juce::File& file) const
{
    const auto snapshot = getMidiFileSnapshot();
    const auto& copy = *snapshot;
    if (file.isDirectory() || (file.exists() && ! file.deleteFile()))
        return false;

    // Made in memory and written at once: the file stream syncs to the disk on every flush, and
    // the MIDI writer flushes the stream it writes to.
    juce::MemoryOutputStream bytes;
    if (! copy.writeTo (bytes, 1))
        return false;
    juce::FileOutputStream out (file, 16384);
    if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getDataSize()))
        return false;
    out.flush();
    return out.getStatus().wasOk();
}

bool PatchModel::exportMidiToTemporaryFile()
{
    const auto folder =
        temporaryFolder == juce::File() ? juce::File::getSpecialLocation (juce::File::tempDirectory) : temporaryFolder;
    auto file =
        folder.getChildFile ("midi-" + juce::String::toHexString ((int)juce::Random::getSystemRandom().nextInt()) + ".mid");
    // Another program's file of that name is never replaced.
    for (int attempt = 0; attempt < 16 && file.exists(); ++attempt)
        file =
            folder.getChildFile ("midi-" + juce::String::toHexString ((int)juce::Random::getSystemRandom().nextInt()) + ".mid");
    if (file.exists())
        return false;

    {
        const std::lock_guard<std::mutex> lock (fileLock);
        temporaryFiles.add (file.getFullPathName());
    }
    if (! writeMidiFile (file))
    {
        // Nothing half-written stays behind, and nothing offers it.
        file.deleteFile();
        const std::lock_guard<std::mutex> lock (fileLock);
        temporaryFiles.removeString (file.getFullPathName());
        return false;
    }

    // Every file written stays until the patch goes: a host may read a drop at any time.
    const std::lock_guard<std::mutex> lock (fileLock);
    lastTemporaryFile = file.getFullPathName();
    return true;
}

juce::String PatchModel::getLastTemporaryFile() const
{
    const std::lock_guard<std::mutex> lock (fileLock);
    return lastTemporaryFile;
}

juce::StringArray PatchModel::getTemporaryFiles() const
{
    const std::lock_guard<std::mutex> lock (fileLock);
    return temporaryFiles;
}

juce::String PatchModel::getInput() const
{
    return pageScripts.size() == 1 ? pageScripts.getFirst()->input : juce::String ("chords");
}

juce::String PatchModel::getVelocity() const
{
    return pageScripts.size() == 1 ? pageScripts.getFirst()->velocity : juce::String ("fixed 100");
}
