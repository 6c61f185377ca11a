#pragma once

#include "generation/ChordEvent.h"
#include "generation/PatchPageScript.h"
#include "generation/SharedPatchLibrary.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>

class GeneratorHost;
class GeneratorModel;
class PageModel;

/**
    One generator patch: a script of the patch rule language with its properties, tags and page
    sections, the MIDI file its last generation produced, the preview sound and gain it plays
    with, and the flags that decide what is generated and shown.

    Properties are read from "Key: value" lines ("Name", "Tags", "Additional tags",
    "NumberOfBeats", "Type"); each "Page n:" line starts a page section (a PatchPageScript).
    Two one-line forms have no sections: "simple: " followed by page container text, and
    "FromFile: " followed by the path of a page file.

    Messages ("pmNewScript", "pmNewName", "pmNewMidiFile", "pmGeneratedDataChanged",
    "pmAvailabilityChanged", "pmShowingChanged") are sent only while the generator model
    notifies.

    Threads: script, name, tags and sound are set on the message thread while no generation
    runs. The flags are atomics. The properties are guarded by a lock of their own (a script run
    notes developer information while the tiles paint). The MIDI file is an immutable snapshot:
    the generating thread publishes a new one under the patch's lock, and readers keep the one
    they took for as long as they need it.
*/
class PatchModel : public juce::ActionBroadcaster
{
public:
    PatchModel (GeneratorHost& host, GeneratorModel& generatorModel);
    ~PatchModel() override;

    //==============================================================================
    /** Properties back to their defaults, gain 1.0, no page sections. Sends nothing. */
    void reset();
    /** Reads the patch text: properties, unique name, tags and page sections; "pmNewScript".
        The same text again changes nothing. */
    void setScript (const juce::String& text);
    const juce::String& getScript() const noexcept { return script; }

    /** What setScript read from the script, for the process's shared copy of the library. */
    SharedPatchLibrary::Patch makeLibraryEntry() const;
    /** The patch as setScript left it for the entry's script, without reading the script again
        (the name is taken as it is, not made unique). Sends nothing. */
    void setFromLibraryEntry (const SharedPatchLibrary::Patch& entry);

    /** Display name and base name (trailing digits and blanks removed); "pmNewName". */
    void setName (const juce::String& name);
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getBaseName() const noexcept { return baseName; }

    juce::String getProperty (const juce::String& key) const;
    void setProperty (const juce::String& key, const juce::String& value);
    /** "NumberOfBeats" as an integer; 1 when absent. */
    int getNumberOfBeats() const;

    //==============================================================================
    void addTag (const juce::String& tag);
    void addTags (const juce::StringArray& tags);
    void addTagsFromText (const juce::String& commaList);
    /** Replaces the tags while they are editable; editable false locks them. */
    void setTags (const juce::StringArray& tags, bool editable);
    juce::StringArray getTags() const { return tags; }
    bool areTagsEditable() const noexcept { return tagsEditable; }

    //==============================================================================
    void setAvailable (bool shouldBeAvailable);
    bool isAvailable() const noexcept { return available.load(); }
    void setShowing (bool shouldBeShowing);
    bool isShowing() const noexcept { return showing.load(); }
    /** Silent: no message. */
    void setGenerated (bool isUpToDate, bool silent);
    bool isGenerated() const noexcept { return generated.load(); }
    /** This patch is the generator model's active patch. */
    bool isActive() const;

    float getGain() const noexcept { return gain.load(); }
    void setGain (float newGain);
    const juce::String& getSoundName() const noexcept { return soundName; }
    void setSoundName (const juce::String& newSoundName);

    /** Cleared when the script reads chord events ("IfEvent"): the length is then not taken
        from the patterns. */
    bool mayCalculateNumberOfBeats() const noexcept { return mayCalculateBeats; }

    //==============================================================================
    /** Replaces the generated part; "pmNewMidiFile". Any thread. */
    void setMidiFile (const juce::MidiFile& file);
    void setMidiFile (juce::MidiFile&& file);
    /** Publishes a part that nobody changes any more; it may be shared with its maker. */
    void setMidiFile (std::shared_ptr<const juce::MidiFile> part);
    /** A copy of the generated part. Any thread. */
    juce::MidiFile getMidiFile() const;
    /** The generated part as it is now; a later setMidiFile publishes a new part and leaves this
        one as it is. Any thread; never null. */
    std::shared_ptr<const juce::MidiFile> getMidiFileSnapshot() const;
    /** Counts the parts set so far: a reader compares it to know whether its snapshot is old. */
    juce::uint32 getMidiFileVersion() const noexcept { return midiFileVersion.load(); }
    /** Replaces the file with the part as a format-1 standard MIDI file; false when it could not
        be written. */
    bool writeMidiFile (const juce::File& file) const;
    /** Writes the part to "midi-<hex>.mid" in the temporary folder; the path is kept in
        getLastTemporaryFile() on success. A file that could not be written is removed again and
        leaves getLastTemporaryFile() as it was. Every file written stays until the patch is
        deleted, which deletes them all. */
    bool exportMidiToTemporaryFile();
    juce::String getLastTemporaryFile() const;
    /** The paths of the temporary files this patch keeps, oldest first. */
    juce::StringArray getTemporaryFiles() const;
    /** Where temporary files go (the system's temporary folder unless set; tests). */
    void setTemporaryFolder (const juce::File& folder) { temporaryFolder = folder; }

    /** The input type of the only page section, else "chords". */
    juce::String getInput() const;
    /** The velocity setting of the only page section, else "fixed 100". */
    juce::String getVelocity() const;

    //==============================================================================
    /** Runs the page sections (or the "simple:" / "FromFile:" forms) and pastes their results
        onto the plug-in's pages, section i onto page i; page 0 is current afterwards. */
    void applyToPages();
    /** As applyToPages, adding the tags read from each resulting page. */
    void addTagsFromGeneratedPages();

    const juce::OwnedArray<PatchPageScript>& getPageScripts() const noexcept { return pageScripts; }
    GeneratorHost& getHost() const noexcept { return host; }
    GeneratorModel& getGeneratorModel() const noexcept { return generatorModel; }

    /** Broadcasts while the generator model notifies. */
    void sendActionMessageIfListening (const juce::String& message);

    //==============================================================================
    // Run data, written by the patch rendering before the page sections run and read by them.

    /** A page pitch has been applied during the current generation. */
    bool pitchApplied = false;
    /** Length of the generated run in ticks. */
    int eventRunLength = 0;
    /** Ticks per quarter note of the chord input. */
    int eventTicksPerQuarter = 0;
    /** The chord onsets of the run, in time order. */
    juce::Array<ChordEvent> chordEvents;

private:
    static juce::StringArray propertyKeys();
    /** Makes page i current, runs section i unless its result may be reused and pastes the
        result onto the page; returns the page (null when there is no such page or section). */
    PageModel* pasteSectionOntoPage (int index);

    bool tagsEditable = true;
    juce::String script;
    juce::String name;
    juce::String baseName;
    juce::StringArray tags;
    juce::String soundName;
    mutable std::mutex propertyLock;
    juce::StringPairArray properties;
    juce::OwnedArray<PatchPageScript> pageScripts;
    std::atomic<float> gain{ 1.0f };
    bool mayCalculateBeats = true;
    std::atomic<bool> available{ true };
    std::atomic<bool> generated{ true };
    std::atomic<bool> showing{ true };

    mutable std::mutex fileLock;
    std::shared_ptr<const juce::MidiFile> midiFile;
    std::atomic<juce::uint32> midiFileVersion{ 0 };
    juce::StringArray temporaryFiles;
    juce::String lastTemporaryFile;
    juce::File temporaryFolder;

    GeneratorHost& host;
    GeneratorModel& generatorModel;

    JUCE_DECLARE_NON_COPYABLE (PatchModel)
};
