#pragma once

#include "generation/GeneratorMidiPlayer.h"
#include "generation/GeneratorTask.h"
#include "generation/PatchModel.h"
#include "harmony/ChordProgressionHost.h"
#include "harmony/ChordProgressionModel.h"
#include "harmony/ScaleModel.h"
#include "playback/ClockTickSubscriber.h"
#include "playback/DawSyncedMidiFilePlayer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class GeneratorHost;
class UserDialogs;

/** A MIDI file handed to the DAW-synced player, with its length hint and preview sound name. */
struct MidiFileForDawPlay
{
    int lengthHint = -1;
    juce::String soundName;
    juce::MidiFile midiFile;
};

/** What one patch is generated from, copied on the message thread before a pass: the generator
    settings, the scale and the chord progression, with the input version they belong to. */
struct GenerationInputs
{
    int octaveShift = 0;
    double swing = 0.5;
    int swingType = 16;
    double speedModificator = 1.0;
    double bpm = 120.0;
    int scaleRoot = 0;
    int scaleNumber = 2;
    juce::String scaleName;
    juce::Array<int> scalePitches;
    int hashCodeForChordsAndScale = 0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    juce::MidiFile chordFile;
    juce::MidiMessageSequence chordSequence;
    juce::uint32 version = 0;
};

/**
    The patch-generation engine and the model behind the three generator pages: the generation
    settings (swing, swing type, speed, octave shift, scale, tempo), the chord progression, the
    patches with the active one, the tag filter and search text, the page index, the DAW-synced
    player that loops the active result to the host, and the background generation.

    Messages ("gm…") and those of the patches are sent only while notifyListeners is set.

    The model reaches the plug-in instance through its GeneratorHost (the plug-in model) and is
    the ChordProgressionHost of its chord progression.

    Threads. The message thread owns the model. A generation pass runs on the generation thread
    (or a progress window's thread, or synchronously on the message thread) and works only on
    inputs copied before it starts; every setting change bumps the input version, so a patch
    rendered from inputs that changed meanwhile is not marked generated, and the pass is run again
    when it ends. One generation at a time: generatePatch holds the generation lock, and callers
    on the message thread stop a running pass first. Hand-overs to the DAW-synced player are
    serialised between the message thread and the generation thread; the audio thread only
    picks them up.
*/
class GeneratorModel : public juce::ActionBroadcaster,
                       public juce::ActionListener,
                       public ClockTickSubscriber,
                       public ChordProgressionHost,
                       private juce::AsyncUpdater
{
public:
    explicit GeneratorModel (GeneratorHost& host);
    ~GeneratorModel() override;

    //==============================================================================
    // Settings and reset

    /** Defaults; without keepLibrary also clears the chord progression and loads the library. */
    void reset (bool keepLibrary);

    int getOctaveShift() const noexcept { return octaveShift.load(); }
    double getSwing() const noexcept { return swing.load(); }
    int getSwingType() const noexcept { return swingType.load(); }
    double getSpeedModificator() const noexcept { return speedModificator.load(); }
    double getBpm() const noexcept override { return bpm.load(); }
    int getHashCodeForChordsAndScale() const noexcept { return hashCodeForChordsAndScale.load(); }
    int getPageIndex() const noexcept { return pageIndex.load(); }

    /** Each: nothing when unchanged; else stop the preview player, empty the DAW loop, store,
        mark every patch out of date and send the setting's message. */
    void setOctaveShift (int shift);
    void setSwingType (int type);
    void setSwing (double amount);
    void setSpeedModificator (double factor);
    /** Stores the hash and marks every patch out of date; "gmHashCodeForChordsAndScaleChange". */
    void setHashCodeForChordsAndScale (int hash) override;

    /** 0 choose chords, 1 edit chords, 2 patches; "gmPageIndex" when it changes. */
    void setPageIndex (int index);

    ScaleModel& getScaleModel() noexcept override { return scale; }
    const ScaleModel& getScaleModel() const noexcept { return scale; }
    ChordProgressionModel& getChordProgressionModel() noexcept { return chordProgression; }
    DawSyncedMidiFilePlayer& getDawSyncedMidiFilePlayer() noexcept { return dawPlayer; }
    GeneratorMidiPlayer& getPreviewPlayer() noexcept { return *previewPlayer; }
    GeneratorHost& getHost() noexcept { return host; }

    /** Broadcasts while notifyListeners is set. */
    void sendActionMessageIfListening (const juce::String& message);
    void sendGuarded (const juce::String& message) { sendActionMessageIfListening (message); }

    /** Tempo of the offline renders, written into every chord-progression text. */
    std::atomic<double> bpm{ 120.0 };
    /** Hash of the chords and scale the patches are generated for (0: none). */
    std::atomic<int> hashCodeForChordsAndScale{ 0 };
    /** While false, this model, its patches and its chord progression send no messages. */
    std::atomic<bool> notifyListeners{ true };

    //==============================================================================
    // Patches and the patch library

    /** Builds the patch list from the patch library (or the page files of the folder named by
        "loadPatchesInWkqDirectory"), then sorts it by display name. The factory library is read
        once per process: later instances copy the patches the first one read (SharedPatchLibrary).
        Each instance owns its patches; a change to one (tags, sound, results) stays in it. */
    void loadPatchLibrary();
    /** Builds the patch list from the given library text (tests, the authoring tool). */
    void loadPatchLibraryFromText (const juce::String& libraryText);

    /** The most patches one library definition makes ("Spawn loop:", "Spawn collection:"). */
    static constexpr int maxSpawnCount = 256;
    /** The most entries a collection of the library holds. */
    static constexpr int maxCollectionEntries = 1024;
    /** What the last load of the library could not take as written, one line each. */
    juce::StringArray getLibraryProblems() const { return libraryProblems; }

    void deleteAllPatches();
    void sortPatchesByName();
    /** The base name on its first use, else "002 " + base name and so on. */
    juce::String makeUniqueName (const juce::String& baseName);
    int getNameCount (const juce::String& baseName) const;

    juce::Array<PatchModel*> getPatches() const;
    juce::Array<PatchModel*> getAvailablePatches() const;
    int getNumPatches() const noexcept { return patches.size(); }
    PatchModel* findPatchByName (const juce::String& displayName) const;
    PatchModel* getActivePatch() const noexcept { return activePatch.load(); }

    /** The entries of a collection of the library; null when there is no such collection. */
    const juce::StringArray* getCollection (const juce::String& name) const;
    /** The library line numbers of a collection text (developer mode only), else "". */
    juce::String getCollectionLineNumbers (const juce::String& text) const;
    juce::StringArray getCollectionNames() const;

    //==============================================================================
    // Tags, filter and automatic sounds

    void applyAutomaticTagsFromNames();
    void applyAutomaticSoundsFromNames();

    void filterPatches();
    void setSearchString (const juce::String& text);
    const juce::String& getSearchString() const noexcept { return searchString; }
    void toggleSelectedTag (const juce::String& tag, bool selected);
    /** Selects (or deselects) each non-empty tag of the list, then filters once. At most
        maxSelectedTags are selected: far more than the library's tags, so a state cannot make
        every filter pass over thousands of them. */
    void setSelectedTags (const juce::StringArray& tags, bool selected);
    static constexpr int maxSelectedTags = 256;
    void clearSelectedTags();
    /** The first cluster that lists the tag as a whole member; empty when none does. */
    juce::String getClusterOfTag (const juce::String& tag) const;
    /** Whether the cluster lists the tag as a whole member ("bass" is none of ", sub bass"). */
    bool clusterListsTag (const juce::String& cluster, const juce::String& tag) const;
    bool isFilterActive() const;
    bool isTagAvailable (const juce::String& tag) const { return availableTags.contains (tag); }
    bool isTagSelected (const juce::String& tag) const { return selectedTags.contains (tag); }
    juce::StringArray getAllTags() const { return allTags; }
    juce::StringArray getAvailableTags() const { return availableTags; }
    juce::StringArray getSelectedTags() const { return selectedTags; }
    juce::StringArray getClusterNames() const { return tagClusters.getAllKeys(); }
    juce::String getClusterMembers (const juce::String& cluster) const { return tagClusters[cluster]; }
    juce::Colour getTagColour (const juce::String& tag) const;
    juce::Colour getTagTextColour (const juce::String& tag) const;

    //==============================================================================
    // The hand-over to the host

    /** Selects the preview sound, replaces the DAW loop, sets the preview high-pass (2 Hz for
        sounds whose name holds "wkq_", else 71 Hz, Q 0.42) and gain; "gmSetMidiFileForDawPlay".
        Message or generation thread. */
    void setMidiFileForDawPlay (const MidiFileForDawPlay& file, float gain);
    /** Makes the patch the one that plays and hands its part over; "gmActivePatchModelChanged". */
    void setActivePatchModel (PatchModel* patch);
    void scrollToCurrentPatchIfPossible() { sendActionMessageIfListening ("gmScrollToCurrentPatchIfPossible"); }

    /** Clears the generated flag of every patch and the showing flag of all but the active one. */
    void resetGeneratedState();

    //==============================================================================
    // Rendering and generation

    /** Renders one patch against the chords into its MIDI file with the current settings, exactly
        as a pass would. Waits for a running pass of the generation thread to end first. */
    void generatePatch (PatchModel& patch, const juce::MidiFile& chordFile, const juce::MidiMessageSequence& chordSequence);
    /** Renders one patch from copied inputs; the generation lock is held by the caller. */
    bool renderPatch (PatchModel& patch, const GenerationInputs& inputs);
    /** The inputs of a generation as they are now (message thread); without the chords when the
        caller brings its own. */
    GenerationInputs captureInputs (bool withChords = true) const;

    /** The chords as note input for the note engine, by input type (see the source). */
    juce::MidiMessageSequence makeInputSequence (const juce::MidiMessageSequence& chords, const juce::String& inputType,
                                                 int length, const GenerationInputs& inputs) const;
    /** The chord onsets of a progression, their times scaled by the speed factor. */
    static juce::Array<ChordEvent> makeChordEvents (const juce::MidiMessageSequence& chords, double speed);
    static juce::MidiMessageSequence applyVelocitySetting (const juce::MidiMessageSequence& notes, const juce::String& velocity,
                                                           int length);

    /** Asks for a pass: debounced on the generation thread (async and invisible), behind a
        progress window (async, not invisible: the export), or at once on the calling thread. */
    void startGeneration (bool async, bool invisible, bool all, const juce::String& folder);
    /** Asks for a directory (when folder is empty) and whether to use subfolders, then exports
        every available patch as a MIDI file. */
    void startMidiExport (const juce::String& folder);
    /** One pass over the due patches (every available patch with all), now, on the thread that
        owns the model. */
    void generateAllPatches (bool all, GenerationProgress* progress, const juce::String& folder);
    /** Aborts a running pass and waits for its thread to end (message thread). An export
        stopped so reports, with the reason given, how many files it wrote. */
    void stopGeneration (const juce::String& reason = {}) override;
    bool isGenerationRunning() const noexcept { return generationRunning.load(); }
    /** A pass runs on the generation thread or behind the progress window (message thread). */
    bool isPassRunningInBackground() const;

    /** Renders the chords through the built-in voicing patch (one page playing every
        transformed input note) and returns the rendered notes; empty when nothing rendered. */
    juce::MidiMessageSequence renderDefaultVoicing (const juce::MidiMessageSequence& chords,
                                                    const juce::MidiFile& chordFile) override;

    /** Export option: subfolders per base name used more than once. */
    bool writeToSubfolders = true;
    /** The outcome of the last export: files written and files that failed. */
    int getLastExportWritten() const noexcept { return lastExportWritten.load(); }
    int getLastExportFailed() const noexcept { return lastExportFailed.load(); }
    /** The files the last export set out to write. */
    int getLastExportTotal() const noexcept { return lastExportTotal.load(); }
    /** The text of the box shown when an export ends. An export that ended before all of its
        total files were tried says how far it got and why (stopReason; cancelled says it was
        the user). */
    static juce::String makeExportReport (int written, const juce::StringArray& failures, const juce::String& folder,
                                          bool cancelled, int total = 0, const juce::String& stopReason = {});

    /** Tests: runs on the generating thread when a rendered patch's result is taken, between
        the check that its inputs are still current and its marking as generated. */
    std::function<void (PatchModel&)> resultCheckHook;

    GeneratorTaskTimer& getDebounceTimer() noexcept { return debounceTimer; }
    /** Number of passes run so far (tests, benchmarks). */
    int getNumPassesRun() const noexcept { return numPassesRun.load(); }
    /** The version of the generation inputs; bumped by every change that makes results stale. */
    juce::uint32 getInputVersion() const noexcept { return inputVersion.load(); }

    //==============================================================================
    // State

    /** A new "Generator" element describing the instance; the caller owns it. */
    std::unique_ptr<juce::XmlElement> createStateXml() const;
    /** Restores the instance from a "Generator" element; values out of range are clamped. */
    void setStateFromXml (const juce::XmlElement& xml);

    //==============================================================================
    void actionListenerCallback (const juce::String& message) override;
    const juce::Array<juce::MidiMessage>& onClockTick (juce::int64, juce::int64, bool, juce::MidiBuffer&, double, int) override;
    void reset() override {}

private:
    friend class GeneratorTaskTimer;
    friend class GeneratorTaskInvisible;
    friend class GeneratorTask;

    /** A pass over copied inputs; the starter of the pass has cleared the stop request. */
    void runPass (bool all, GenerationProgress* progress, const juce::String& folder, const GenerationInputs& inputs);

    /** The sequence of every generation setting: stop the preview, empty the DAW loop, store,
        mark every patch out of date, announce. Nothing when the value is unchanged. */
    template <typename Value> void changeSetting (std::atomic<Value>& setting, Value value, const char* message);
    void markInputsChanged();
    void handOverPatch (PatchModel& patch, const juce::MidiFile& chordFile);
    /** Stores the page index and gives the host what the page plays: nothing (choose chords),
        the chords (edit chords) or the active patch's part (patches). */
    void showPage (int index);
    bool isDue (const PatchModel& patch, bool all) const;
    /** Starts the generation thread for the request kept by the timer (message thread). */
    void startInvisiblePass();
    bool exportPatch (PatchModel& patch, const juce::File& folder);
    /** The name of a patch's export file (without ".mid") or subfolder; empty when it gets none. */
    static juce::String exportFileNameOf (const juce::String& name);
    /** The entry of that name right inside the folder. */
    static juce::File exportEntryIn (const juce::File& folder, const juce::String& entryName);
    /** The name as its count-th use is called: "002 " + name and so on. */
    static juce::String numberedName (int count, const juce::String& name);
    void copySettingsToPages (const GenerationInputs& inputs);
    /** Before each patch: the plug-in's input transform neutral, the settings on every page. */
    void preparePages (const GenerationInputs& inputs);
    /** Reports the export that ended and asks for the tiles in view again (message thread). */
    void finishExport (bool cancelled);
    void reportExport (bool cancelled);
    /** Keeps an export asked for during a pass until the pass has ended. */
    void deferExport (bool all, const juce::String& folder);
    void handleAsyncUpdate() override;

    // ChordProgressionHost: the instance's settings and dialogs, the notify flag, the hand-over.
    juce::String getStringVariable (const juce::String& name, const juce::String& defaultValue) const override;
    void setStringVariable (const juce::String& name, const juce::String& value) override;
    bool writeSettings() override;
    UserDialogs* getUserDialogs() const override;
    bool isNotifying() const override { return notifyListeners.load(); }
    void playProgression (const juce::MidiFile& progression) override;

    void readPatchLibraryText (const juce::String& text, bool tagGeneration);
    /** What this model read from the library, as the process's shared copy. */
    std::shared_ptr<const SharedPatchLibrary> makeSharedLibrary() const;
    /** The patches, collections and names of the shared copy, as if this model had read them. */
    void setFromSharedLibrary (const SharedPatchLibrary& library);
    /** Holds a spawn count to maxSpawnCount, noting the library line that asked for more. */
    void limitSpawnCount (int& count, const juce::String& line, int index);
    void noteCollectionCut (const juce::String& name);
    bool loadPatchFiles();

    GeneratorHost& host;

    /** The process's copy of the factory library this model's patches were made from (held, so
        that the next instance finds it); null for a library read otherwise. */
    std::shared_ptr<const SharedPatchLibrary> sharedLibrary;
    std::map<juce::String, juce::StringArray> collections;
    std::map<juce::String, juce::String> collectionLineNumbers;
    ChordProgressionModel chordProgression;
    juce::OwnedArray<PatchModel> patches;
    std::unique_ptr<GeneratorMidiPlayer> previewPlayer;
    DawSyncedMidiFilePlayer dawPlayer;
    std::atomic<PatchModel*> activePatch{ nullptr };

    std::atomic<int> pageIndex{ 0 };
    std::atomic<double> swing{ 0.5 };
    std::atomic<double> speedModificator{ 1.0 };
    std::atomic<int> swingType{ 16 };
    std::atomic<int> octaveShift{ 0 };
    ScaleModel scale;

    // Generation
    GeneratorTaskInvisible generationThread;
    GeneratorTaskTimer debounceTimer;
    std::atomic<bool> generationRunning{ false };
    std::atomic<bool> runAgain{ false };
    std::atomic<bool> exportWithoutWindow{ false };
    std::atomic<juce::uint32> inputVersion{ 0 };
    std::atomic<int> numPassesRun{ 0 };
    /** One generation at a time. */
    std::recursive_mutex generationLock;
    /** Serialises hand-overs to the DAW loop between the message thread and the generation
        thread, and makes each of these one step: a setter's change of the inputs with the
        clearing of the generated flags and of the loop; a pass's check that its inputs are
        current with the marking of a result, or with its hand-over. */
    std::recursive_mutex handOverLock;
    /** The inputs of the pass the thread will run (written before it starts). */
    GenerationInputs passInputs;
    std::atomic<int> lastExportWritten{ 0 };
    std::atomic<int> lastExportFailed{ 0 };
    std::atomic<int> lastExportTotal{ 0 };
    std::atomic<bool> exportRunning{ false };
    std::atomic<bool> exportCancelled{ false };
    /** Why an export was stopped (message thread). */
    juce::String exportStopReason;
    juce::StringArray lastExportFailures;
    /** The files the running export has written (generation thread). */
    juce::StringArray lastExportFiles;
    juce::String lastExportFolder;
    /** An export asked for while a pass ran; started when it ends. */
    struct ExportRequest
    {
        bool all = true;
        juce::String folder;
    };
    std::optional<ExportRequest> pendingExport;
    std::mutex pendingExportLock;
    std::unique_ptr<GeneratorTask> task;

    // Tags and filter
    juce::String searchString;
    juce::StringArray allTags;
    juce::StringArray availableTags;
    juce::StringArray selectedTags;
    juce::HashMap<juce::String, juce::StringArray> selectedTagsByCluster{ 101 };
    juce::StringPairArray tagClusters{ true };
    juce::HashMap<juce::String, juce::Colour> tagColours{ 101 };
    juce::HashMap<juce::String, juce::Colour> tagTextColours{ 101 };
    /** How often each base name was given out; read by an export on its thread. */
    juce::HashMap<juce::String, int> nameCounts{ 101 };
    mutable std::mutex nameCountsLock;
    juce::HashMap<juce::String, juce::StringArray> tagsForName{ 101 };
    juce::StringArray libraryProblems;

    const juce::Array<juce::MidiMessage> noMessages;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GeneratorModel)
    JUCE_DECLARE_NON_COPYABLE (GeneratorModel)
};
