/*
 * Holds the generator's settings, patches and page state, and hands what should be heard to the
 * DAW-synced player. Each setting change goes through one locked step that bumps the input
 * version, empties the DAW loop and clears every patch's generated flag, so a running pass can
 * tell its results are stale. Page switches and active-patch changes replace the loop inside the
 * same hand-over lock. Chord-progression messages drive the page index. Unique patch names are
 * counted under their own mutex because an export thread reads them.
 */
#include "generation/GeneratorModel.h"

#include "generation/GeneratorHost.h"
#include "generation/PreviewSound.h"
#include "storage/LoadSave.h"

GeneratorModel::GeneratorModel (GeneratorHost& instance)
    : host (instance),
      chordProgression (*this),
      dawPlayer(),
      generationThread (*this),
      debounceTimer (*this)
{
    // The preview player is created after the member initialisers. reset (false) then clears the
    // progression and loads the patch library.
    chordProgression.addActionListener (this);
    previewPlayer = std::make_unique<GeneratorMidiPlayer> (*this);
    reset (false);
    host.updateTempo (false);
}

GeneratorModel::~GeneratorModel()
{
    // The listener is removed first so no chord-progression message reaches a model being torn
    // down.
    chordProgression.removeActionListener (this);
    previewPlayer.reset();
    // The debounce timer is stopped before stopping the generation, so it cannot start a new pass
    // while the model is destroyed.
    debounceTimer.stopTimer();
    // Stopping sets the abort flag first, so a running render ends at its next tick.
    stopGeneration();
    cancelPendingUpdate();
    task.reset();
    // The active pointer is cleared before the owned patches are deleted, so it never points at a
    // freed patch.
    activePatch = nullptr;
    patches.clear();
}

//==============================================================================
void GeneratorModel::reset (bool keepLibrary)
{
    bpm = 120.0;
    swing = 0.5;
    pageIndex = 0;
    swingType = 16;
    speedModificator = 1.0;
    // A hash of 0 means no chords and scale.
    hashCodeForChordsAndScale = 0;
    octaveShift = 0;
    scale.setRootNote (0);
    scale.setScaleNumber (2);
    scale.updateText();
    // Bumping the version marks any running pass's inputs as stale.
    markInputsChanged();

    searchString.clear();
    selectedTags.clear();
    selectedTagsByCluster.clear();
    activePatch = nullptr;

    if (! keepLibrary)
    {
        chordProgression.clear();
        loadPatchLibrary();
        applyAutomaticTagsFromNames();
        applyAutomaticSoundsFromNames();
    }
}

void GeneratorModel::sendActionMessageIfListening (const juce::String& message)
{
    if (notifyListeners.load())
        sendActionMessage (message);
}

void GeneratorModel::markInputsChanged()
{
    // The counter is unsigned, so it wraps instead of overflowing.
    ++inputVersion;
}

template <typename Value> void GeneratorModel::changeSetting (std::atomic<Value>& setting, Value value, const char* message)
{
    // Values are compared exactly (doubles included), and an equal value changes nothing, not even
    // the preview.
    if (value == setting.load())
        return;
    if (previewPlayer != nullptr)
        previewPlayer->stop();
    {
        // One step against a pass taking its results: it sees either the old inputs with its
        // results still to be taken, or the new ones.
        const std::lock_guard<std::recursive_mutex> lock (handOverLock);
        dawPlayer.setLoopSequence (-1, juce::MidiFile());
        setting = value;
        resetGeneratedState();
    }
    // The message is sent after the lock is released.
    sendActionMessageIfListening (message);
}

void GeneratorModel::setOctaveShift (int shift)
{
    changeSetting (octaveShift, shift, "gmOctShiftChange");
}

void GeneratorModel::setSwingType (int type)
{
    changeSetting (swingType, type, "gmSwingTypeChange");
}

void GeneratorModel::setSwing (double amount)
{
    changeSetting (swing, amount, "gmSwingChange");
}

void GeneratorModel::setSpeedModificator (double factor)
{
    changeSetting (speedModificator, factor, "gmSpeedModificatorChange");
}

void GeneratorModel::setHashCodeForChordsAndScale (int hash)
{
    // Unlike changeSetting, this stops neither the preview nor the DAW loop.
    if (hash == hashCodeForChordsAndScale.load())
        return;
    hashCodeForChordsAndScale = hash;
    resetGeneratedState();
    sendActionMessageIfListening ("gmHashCodeForChordsAndScaleChange");
}

void GeneratorModel::resetGeneratedState()
{
    // Whatever a running pass renders now belongs to inputs that are out of date; it checks that
    // and marks its results under the same lock.
    const std::lock_guard<std::recursive_mutex> lock (handOverLock);
    markInputsChanged();
    auto* active = activePatch.load();
    for (auto* patch : patches)
    {
        if (patch->isGenerated())
            patch->setGenerated (false, false);
        // The active patch keeps showing.
        if (patch != active && patch->isShowing())
            patch->setShowing (false);
    }
}

void GeneratorModel::setPageIndex (int index)
{
    if (index == pageIndex.load())
        return;
    if (previewPlayer != nullptr)
        previewPlayer->stop();
    showPage (index);
    sendActionMessageIfListening ("gmPageIndex");
}

void GeneratorModel::showPage (int index)
{
    // The page and what the host hears change in one step, and the loop is replaced once: an
    // empty loop in between would cut the notes that sound.
    const std::lock_guard<std::recursive_mutex> lock (handOverLock);
    pageIndex = index;
    auto* patch = activePatch.load();
    // Page 1 loops the chords (no length hint, no sound, gain 1). Page 2 loops the active patch's
    // part. Page 0, or page 2 without an active patch, empties the loop.
    if (index == 1)
        setMidiFileForDawPlay ({ -1, {}, chordProgression.getCurrentSequence() }, 1.0f);
    else if (index == 2 && patch != nullptr)
        handOverPatch (*patch, chordProgression.getCurrentSequence());
    else
        dawPlayer.setLoopSequence (-1, juce::MidiFile());
}

void GeneratorModel::actionListenerCallback (const juce::String& message)
{
    if (message == "cpmChordProgressionAvailable")
    {
        setPageIndex (1);
    }
    else if (message == "cpmTransformedChordProgressionIsOK")
    {
        // The filter runs before the flags are cleared, and the page switch comes last. Any other
        // message is ignored.
        filterPatches();
        resetGeneratedState();
        setPageIndex (2);
    }
}

const juce::Array<juce::MidiMessage>& GeneratorModel::onClockTick (juce::int64, juce::int64, bool, juce::MidiBuffer&, double, int)
{
    // The model sends nothing on clock ticks: the reply is always the same empty array.
    return noMessages;
}

//==============================================================================
void GeneratorModel::setMidiFileForDawPlay (const MidiFileForDawPlay& file, float gain)
{
    {
        // The lock is recursive, so showPage and setActivePatchModel can call this while holding
        // it.
        const std::lock_guard<std::recursive_mutex> lock (handOverLock);
        auto& preview = host.getPreviewSound();
        preview.setSoundName (file.soundName);
        dawPlayer.setLoopSequence (file.lengthHint, file.midiFile);
        preview.setHighPass (file.soundName.toLowerCase().contains ("wkq_") ? 2.0 : 71.0, 0.42);
        preview.setSoundGain (gain);
    }
    sendActionMessageIfListening ("gmSetMidiFileForDawPlay");
}

void GeneratorModel::handOverPatch (PatchModel& patch, const juce::MidiFile& chordFile)
{
    // The length hint is the chord file's last timestamp, truncated to an int.
    setMidiFileForDawPlay ({ (int)chordFile.getLastTimestamp(), patch.getSoundName(), patch.getMidiFile() }, patch.getGain());
}

void GeneratorModel::setActivePatchModel (PatchModel* patch)
{
    // The same pointer, null included, does nothing. Setting null clears the active patch but
    // leaves the loop as it is.
    if (patch == activePatch.load())
        return;
    {
        // Against the end of a pass, which may make its first patch active and hand it over.
        const std::lock_guard<std::recursive_mutex> lock (handOverLock);
        activePatch = patch;
        if (patch != nullptr)
            handOverPatch (*patch, chordProgression.getCurrentSequence());
    }
    sendActionMessageIfListening ("gmActivePatchModelChanged");
}

//==============================================================================
void GeneratorModel::deleteAllPatches()
{
    patches.clear();
}

void GeneratorModel::sortPatchesByName()
{
    struct ByDisplayName
    {
        static int compareElements (const PatchModel* a, const PatchModel* b) { return a->getName().compare (b->getName()); }
    };
    ByDisplayName comparator;
    // String::compare is case-sensitive. Passing true keeps patches with equal names in their
    // previous order.
    patches.sort (comparator, true);
}

juce::String GeneratorModel::makeUniqueName (const juce::String& baseName)
{
    // A patch made on the message thread (the chord page's own) counts its name while an export
    // on its thread reads the counts.
    int count = 0;
    {
        const std::lock_guard<std::mutex> lock (nameCountsLock);
        // A name never given out reads as 0, so its first use gets count 1 and keeps the bare
        // name. The second use of "Bass" becomes "002 Bass".
        count = nameCounts[baseName] + 1;
        nameCounts.set (baseName, count);
    }
    return count == 1 ? baseName : numberedName (count, baseName);
}

juce::String GeneratorModel::numberedName (int count, const juce::String& name)
{
    // Counts are padded to three digits: 7 gives "007", 42 gives "042", and 123 stays "123".
    const auto number = count <= 9    ? "00" + juce::String (count)
                        : count <= 99 ? "0" + juce::String (count)
                                      : juce::String (count);
    return number + " " + name;
}

int GeneratorModel::getNameCount (const juce::String& baseName) const
{
    const std::lock_guard<std::mutex> lock (nameCountsLock);
    // 0 for a name never handed out.
    return nameCounts[baseName];
}

juce::Array<PatchModel*> GeneratorModel::getPatches() const
{
    // The pointers are owned by patches and become invalid when the list is cleared or reloaded.
    juce::Array<PatchModel*> list;
    for (auto* patch : patches)
        list.add (patch);
    return list;
}

juce::Array<PatchModel*> GeneratorModel::getAvailablePatches() const
{
    juce::Array<PatchModel*> list;
    for (auto* patch : patches)
        if (patch->isAvailable())
            list.add (patch);
    return list;
}

PatchModel* GeneratorModel::findPatchByName (const juce::String& displayName) const
{
    for (auto* patch : patches)
        if (patch->getName() == displayName)
            return patch;
    return nullptr;
}

const juce::StringArray* GeneratorModel::getCollection (const juce::String& name) const
{
    const auto it = collections.find (name);
    // The pointer points into the map and stays valid until the collections are rebuilt.
    return it != collections.end() ? &it->second : nullptr;
}

juce::String GeneratorModel::getCollectionLineNumbers (const juce::String& text) const
{
    const auto it = collectionLineNumbers.find (text);
    return it != collectionLineNumbers.end() ? it->second : juce::String();
}

juce::StringArray GeneratorModel::getCollectionNames() const
{
    juce::StringArray names;
    for (const auto& entry : collections)
        names.add (entry.first);
    return names;
}

//==============================================================================
juce::String GeneratorModel::getStringVariable (const juce::String& name, const juce::String& defaultValue) const
{
    return host.getStringVariable (name, defaultValue);
}

void GeneratorModel::setStringVariable (const juce::String& name, const juce::String& value)
{
    host.setStringVariable (name, value);
}

bool GeneratorModel::writeSettings()
{
    return host.getLoadSave().writeSettings();
}

UserDialogs* GeneratorModel::getUserDialogs() const
{
    return host.getLoadSave().getUserDialogs();
}

void GeneratorModel::playProgression (const juce::MidiFile& progression)
{
    // The progression loops with no length hint, no sound name and gain 1, without stopping the
    // preview or touching the page index.
    setMidiFileForDawPlay ({ -1, {}, progression }, 1.0f);
}
