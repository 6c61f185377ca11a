#pragma once

#include "core/SynthAudioSource.h"
#include "core/VariablesStore.h"
#include "generation/GeneratorHost.h"
#include "patterns/InputTransformer.h"
#include "patterns/PatternPlayerHost.h"
#include "patterns/PatternPool.h"
#include "playback/TransportPosition.h"
#include "storage/SettingsHost.h"
#include "subprojects/SubProjectHost.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class FrameworkDialogs;
class GeneratorModel;
class LoadSave;
class MidiConverterModel;
class MidiFileRecorder;
class PageModel;
class PatternModel;
class PatternPlayer;
class PageFileService;
class PluginWindow;
class PluginStateAccess;
struct PlayerOutput;
class ScratchPageHolder;
class TagBrowserDataModel;
class SubProject;
class VersionManager;

/**
    The central model of one plug-in instance: builds and owns every other model, the pattern pool,
    the twelve pages and the scratch page, and runs the page engine that renders a page's patterns
    against chord notes into the MIDI file recorder.

    Threads: construction and destruction on the message thread. A render may run on a generation
    thread; it holds the engine lock for its whole length, and every page-engine entry point (the
    resets pages call, page selection) takes the same lock, so a message-thread setter waits for the
    running render rather than racing it. One render runs at a time per model.

    The models below reach it through narrow interfaces of their own layers: the pages through
    PageHost, the generator through GeneratorHost (which extends PageHost), the note engine's
    players through PatternPlayerHost, the settings file through SettingsHost.
*/
class PluginModel : public juce::ActionBroadcaster,
                    public juce::ActionListener,
                    public GeneratorHost,
                    public PatternPlayerHost,
                    public SettingsHost,
                    public SubProjectHost
{
public:
    static constexpr int numPages = 12;

    PluginModel();
    ~PluginModel() override;

    SynthAudioSource& getSynthAudioSource() noexcept { return synthAudioSource; }
    PreviewSound& getPreviewSound() noexcept override { return synthAudioSource; }
    GeneratorModel& getGeneratorModel() noexcept { return *generatorModel; }

    void actionListenerCallback (const juce::String& message) override;

    // Settings store ------------------------------------------------------------------------

    /** Fills the store from the built-in and the embedded "variables" texts (once, at construction). */
    void parseUiVariables();

    int getIntVariable (const juce::String& name, int defaultValue) const override
    {
        return uiVariables.getInt (name, defaultValue);
    }
    double getDoubleVariable (const juce::String& name, double defaultValue) const override
    {
        return uiVariables.getDouble (name, defaultValue);
    }
    juce::String getStringVariable (const juce::String& name, const juce::String& defaultValue) const override
    {
        return uiVariables.getString (name, defaultValue);
    }
    juce::Colour getColourVariable (const juce::String& name) const { return uiVariables.getColour (name); }
    void setStringVariable (const juce::String& name, const juce::String& value) override { uiVariables.setString (name, value); }
    void setDoubleVariable (const juce::String& name, double value) override { uiVariables.setDouble (name, value); }
    void setIntVariable (const juce::String& name, int value) { uiVariables.setInt (name, value); }

    /** Makes every instance of the process re-read "settings.xml" ("updateSettingsInAllInstances"). */
    static void broadcastSettingsChange();
    void announceSettingsChange() override { broadcastSettingsChange(); }

    /** The global input transform stored in "settings.xml" (empty: no transformation). */
    const juce::String& getInputTransformText() const noexcept override { return inputTransformText; }
    /** Stores the global input transform and sets the instance's transformer from it (once a
        running generation pass has ended: a pass renders with the transformer neutral). */
    void setInputTransformText (const juce::String& text) override;
    /** The global input transform back on the instance's transformer, unless a pass runs. */
    void restoreInputTransform() override;

    LoadSave& getLoadSave() noexcept override { return *loadSave; }
    /** The message boxes, choosers and menus of this instance; the open editor is their parent. */
    FrameworkDialogs& getDialogs() noexcept { return *dialogs; }
    VersionManager& getVersionManager() noexcept { return *versionManager; }
    bool isDevMode() const noexcept override { return devMode; }
    /** Tests: as if "devMode.txt" had been there when the model was built. */
    void setDevModeForTesting (bool enabled) { devMode = enabled; }

    /** Writes "testWrite" into the settings folder and deletes it again; sets the fatal error
        when it cannot be written. A "testWrite" with content (not ours) is left alone and taken
        as proof. Called once by the constructor. */
    void checkSettingsFolderWritable();
    bool hasFatalSettingsError() const noexcept { return fatalSettingsError; }
    const juce::String& getFatalSettingsErrorText() const noexcept { return fatalSettingsErrorText; }

    /** What the window says when the last factory install (or repair) failed: what, why, where,
        and that the next start tries again (VersionManager::failureText); empty otherwise. The
        window shows it over the pages until the user closes it (dismissFactoryInstallError). */
    const juce::String& getFactoryInstallErrorText() const noexcept { return factoryInstallErrorText; }
    /** The user has read it: the window shows it no more, until an install fails again. */
    void dismissFactoryInstallError();

    /** Once per model (when an editor opens): installs missing factory content in a progress window,
        then rescans the preset database quietly in the background (after reading the cache again
        when new content came in) and sends "rescanPackageBrowser" through the tag browser model
        once the result is in. Nothing here waits for the scan. */
    void refreshFactoryContentAndPackages();

    /** The index of the preset folder's tags behind the preset browser. */
    TagBrowserDataModel& getTagBrowserDataModel() noexcept { return *tagBrowserDataModel; }

    // The open window ------------------------------------------------------------------------

    /** Set by the editor while it exists (null when it goes). Boxes and choosers open over it. */
    void setWindow (PluginWindow* window);
    PluginWindow* getWindow() const noexcept { return window; }

    /** The window's size at scale 1: "uiWidth" × "uiHeight" when both are above 10, else 1100 × 660. */
    juce::Point<int> getUiBaseSize() const;
    /** The user's scale ("uiScaleFactor"), kept within 0.5 … 2.0. */
    double getUiScaleFactor() const;
    /** Resizes the open window for the scale, stores "uiScaleFactor" and writes the settings file. */
    void applyUiScaleFactor (double scale);

    /** Set when the first editor ever shown on this machine shows on a display; the boarding
        window is shown at the next layout of the window. */
    void setBoardingWindowDue (bool due) { boardingWindowDue = due; }
    bool isBoardingWindowDue() const noexcept { return boardingWindowDue; }
    /** Run at every layout of the window: scrolls the patches page to the active patch and shows
        the boarding window when it is due. */
    void showFirstStartPage();

    /** The text shown when the settings folder cannot be written. */
    static juce::String settingsFolderErrorText (const juce::File& settingsFolder);

    // Patterns, pages and the change number ----------------------------------------------------

    PatternPool& getPatternPool() override { return patternPool; }
    /** A new pattern of this instance, read from text (the pool hands out the next id). */
    PatternModel* createPattern (const juce::String& text);
    PatternModel* getPatternById (int id) const override;
    /** The page of index 0 … 11; null outside. */
    PageModel* getPage (int index) const override;
    PageModel* getCurrentPage() const override { return getPage (currentPageIndex.load()); }
    int getNumPages() const override { return numPages; }
    int getCurrentPageIndex() const noexcept { return currentPageIndex.load(); }
    ScratchPageHolder& getScratchPageHolder() noexcept { return *scratchPageHolder; }
    MidiConverterModel& getMidiConverterModel() noexcept { return *midiConverterModel; }

    // Sub-project ------------------------------------------------------------------------------

    /** The installed sub-project engine; the product installs none, so this stays null and every
        use is guarded. */
    SubProject* getSubProject() const noexcept { return subProject.get(); }
    /** Tests: installs an engine the way an instance would: its element goes into the pages, it
        shows page 0 (forced) and its page view follows the current page. */
    void installSubProjectForTesting (std::unique_ptr<SubProject> engine);
    /** After the state was read: the sub-project's page view and generate button follow. */
    void refreshSubProject();
    /** Before the sub-project writes the current page: a running generation pass ends first. */
    void stopPageGeneration() override;

    /** The sub-project's page view: the sequencer screens' page header with its preset list. */
    std::unique_ptr<juce::Component> createPageView() override;
    void showCurrentPageIn (juce::Component& pageView) override;
    /** A row edit goes to the open window's pattern page screen; false without a window or while
        an edit is open there. */
    bool keepStateBeforeRowEdit() override;
    void showPatternPageEditor (const RowEditRequest* request, CallBackReceiver* receiver) override;
    /** The input transformer's chain window over the open window (or centred without one). */
    void chooseInputTransform (const juce::String& current, bool fullChordVariant,
                               std::function<void (const juce::String&)> onChosen) override;

    /** The pages, current page, change number and preview sound as the plug-in state element reads
        and writes them. */
    PluginStateAccess& getStateAccess() noexcept { return *stateAccess; }

    PageHost& getPageHost() override { return *this; }
    bool loadPageFile (PageModel& page, const juce::File& file, bool fullSettings, bool withChannel) override;
    UserDialogs* getUserDialogs() override;
    MidiFileRecorder& getMidiFileRecorder() noexcept { return *midiFileRecorder; }
    InputTransformer* getInputTransformer() override { return &inputTransformer; }

    bool isLoading() const override { return loading.load() != 0; }
    /** Set by the patch generation for the length of a run; returns the previous value. */
    int setLoading (int shouldLoad) override { return loading.exchange (shouldLoad); }
    juce::Component* getEditorComponent() const override;
    bool isDestroying() const noexcept override { return destroying.load(); }

    bool shouldReportChangeToHost() const override;
    int getInternalChangeNumber() const override { return internalChangeNumber.load(); }
    void setInternalChangeNumber (int number) override;
    /** Counts one host-visible change when the gate is open: (n + 1) modulo 998. */
    void bumpChangeNumber();
    /** Tests: moves the instance's birth back, so that the change gate can open at once. */
    void setCreationTimeForTesting (double milliseconds) { creationTime = milliseconds; }

    int getMainScreenPage() const noexcept { return mainScreenPage; }
    /** Selects the page of the sequencer screens ("mainScreenPageChange"); the first visit of the
        preset browser (page 1) starts the first scan of the preset database, quietly. */
    void setMainScreenPage (int page);

    /** Pattern and page files and the copy buffers of this instance (the sequencer screens' menus). */
    PageFileService& getPageFiles() noexcept { return *pageFiles; }
    /** Opens a conversion of a MIDI file into the pattern (the sequencer screens' "Import"): the
        converter takes the pattern as its target (remembering its text) and its step length,
        writes its current group into it, and the window shows the converter screen. Nothing while
        no window is open: without the screen the conversion could never be ended. */
    void showMidiConverterForPattern (PatternModel& pattern);
    /** Loads the preset chosen in the tag browser into the current page ("newPresetSelected"); a
        path that is not a file below the presets folder is ignored. Then "scrollSequencerPageToTop". */
    void loadSelectedPreset();

    // Page engine ------------------------------------------------------------------------------

    /** Selects the page; an index outside the twelve pages is refused (false, nothing changes
        except that a different index may still count a change). "pageChange" on a selection. */
    bool setCurrentPage (int index, bool force) override;
    /** setCurrentPage without the sub-project's page switch. */
    bool selectPage (int index, bool force);
    bool isPageSelectionAllowed() const noexcept { return pageSelectionAllowed.load(); }
    void setPageSelectionAllowed (bool allowed) { pageSelectionAllowed = allowed; }

    /** Tempo of the render (120 when 0 or not finite), then the samples per tick. */
    void setTempo (double beatsPerMinute) override;
    void updateTempo (bool detectJumps) override;
    double getTempo() const noexcept override { return bpm; }
    double getSamplesPerTick() const noexcept override { return samplesPerTick; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getQuartersPerSample() const noexcept { return quartersPerSample; }
    /** The first sample of a tick in a render's input buffer. */
    int sampleOfTick (juce::int64 tick) const noexcept;
    /** The sample count of a render of numTicks ticks. */
    int samplesForTicks (int numTicks) const noexcept;

    bool isOfflineRender() const noexcept override { return offlineRender; }
    void setOfflineRender (bool isOffline) override { offlineRender = isOffline; }
    bool isTransportPlaying() const noexcept override { return false; }
    /** Abandons the running render at its next tick (any thread). The request stays until it is
        cleared, so that a render starting just after it is stopped as well. */
    void requestStop() override { stopRequested = true; }
    void clearStopRequest() override { stopRequested = false; }
    bool isStopRequested() const noexcept override { return stopRequested.load(); }
    /** Seeds the note engine's random draws; without it every player is seeded from entropy. */
    void setRandomSeed (juce::int64 seed) override;
    /** The metre of the engine's transport, which the recorder keeps the take's bars in (4/4
        for a metre that is not valid). */
    void setRenderMetre (int numerator, int denominator) override;
    /** A seed for a new player (engine lock held). */
    juce::int64 nextPlayerSeed();

    /**
        Renders numSamples samples of the current page against the chord notes of input (note events
        are matched by their exact sample position, one step of trunc(samplesPerTick) per tick), into
        the recorder's take; returns the output MIDI. input is emptied. With reselectPage the current
        page is selected again (force) at the first tick, as a patch render does. A stop request returns
        a copy of the input and keeps it.
    */
    juce::MidiBuffer renderPageBlock (int numSamples, juce::MidiBuffer& input, bool reselectPage = false);
    /** Renders like renderPageBlock into the take alone: no output MIDI is built. */
    void renderPageTake (int numSamples, juce::MidiBuffer& input, bool reselectPage) override;
    void resetPlaybackPosition() override;
    /** Ends a run: releases every player's notes, finalises the take, clears the caches. */
    void resetPageEngine() override;
    void releaseAllTriggeredPatterns() override;
    void finishSequencePlayers() override;

    void setTakeName (const juce::String& name) override;
    void addTakeEndMarkers (int endTick) override;
    std::shared_ptr<const juce::MidiFile> getTake() const override;

    int getNumPatternPlayers() const;
    juce::int64 getCurrentTick() const noexcept { return currentTick; }
    /** How many input notes the page engine holds now (any thread). */
    int getNumHeldInputNotes() const noexcept { return numHeldInputNotes.load(); }

private:
    struct HeldInput
    {
        PatternPlayer* player = nullptr;
        int note = 0;
        int velocity = 0;
    };
    struct ScheduledNote
    {
        PatternPlayer* player = nullptr;
        int patternId = 0;
    };
    using NoteKey = std::pair<int, int>; // channel 1 … 16, note

    void restartHeldInputs();
    void recomputeInputsWithoutPlayer();
    void startPlayersForHeldInputs (juce::int64 tick, int mode);
    /** The render of renderPageBlock and renderPageTake; output null builds none. False when a
        stop request abandoned it. */
    bool renderPage (int numSamples, juce::MidiBuffer& input, bool reselectPage, juce::MidiBuffer* output);
    void processPageEngineTick (juce::int64 tick, juce::MidiBuffer* output, int samplePos);
    void flushHeldNotes (juce::MidiBuffer* output, int samplePos);
    void removeFinishedPlayers (std::vector<PlayerOutput>& events);
    /** After a tick, the first tick from nextTick on that may do more than count: before it no
        player has a step, note or choice due, none ends, and no held input waits for a player. */
    juce::int64 firstBusyTickFrom (juce::int64 nextTick) const;
    int channelOfPattern (int patternId) const;

    SynthAudioSource synthAudioSource;
    InputTransformer inputTransformer;
    std::unique_ptr<ScratchPageHolder> scratchPageHolder;
    std::unique_ptr<SubProject> subProject;
    bool subProjectStarted = false;
    std::unique_ptr<PluginStateAccess> stateAccess;
    std::unique_ptr<MidiFileRecorder> midiFileRecorder;

    VariablesStore uiVariables;
    juce::String inputTransformText;
    std::unique_ptr<LoadSave> loadSave;
    std::unique_ptr<PageFileService> pageFiles;
    std::unique_ptr<FrameworkDialogs> dialogs;
    bool devMode = false;
    std::unique_ptr<VersionManager> versionManager;
    std::unique_ptr<TagBrowserDataModel> tagBrowserDataModel;
    /** After an install or repair has ended: the failure it met, if any, goes to the window and,
        once a process, to the console (stderr). */
    void tellFactoryInstallOutcome();
    bool fatalSettingsError = false;
    juce::String fatalSettingsErrorText;
    juce::String factoryInstallErrorText;
    bool factoryCheckDone = false;
    bool boardingWindowDue = false;
    PluginWindow* window = nullptr;

    std::unique_ptr<MidiConverterModel> midiConverterModel;
    std::unique_ptr<GeneratorModel> generatorModel;

    int mainScreenPage = -1;
    std::atomic<bool> pageSelectionAllowed{ true };
    std::atomic<bool> destroying{ false };
    std::atomic<int> loading{ 0 };
    std::atomic<int> internalChangeNumber{ 0 };
    std::atomic<int> currentPageIndex{ 0 };
    double creationTime = 0.0;
    mutable std::atomic<bool> changeGateOpen{ false };

    PatternPool patternPool;
    std::vector<std::unique_ptr<PageModel>> pages;

    // Page engine state (engine lock) ----------------------------------------------------------
    mutable juce::CriticalSection engineLock;
    std::vector<std::unique_ptr<PatternPlayer>> patternPlayers;
    bool offlineRender = false;
    std::atomic<bool> stopRequested{ false };
    bool runActive = false;
    TransportPosition pageTransport;
    double sampleRate = 44100.0;
    double bpm = 120.0;
    double samplesPerTick = 0.0;
    double quartersPerSample = 0.0;
    juce::int64 sampleCounter = 0;
    juce::int64 currentTick = -1;
    double nextTickSamplePos = 0.0;
    juce::int64 ticksSinceInputNote = -1;
    std::map<int, HeldInput> heldInputs;
    /** The size of heldInputs, for readers on other threads. */
    std::atomic<int> numHeldInputNotes{ 0 };
    bool inputsWithoutPlayer = false;
    std::map<NoteKey, ScheduledNote> scheduledNotes;
    std::map<NoteKey, int> pendingNotes;
    std::vector<PlayerOutput> tickEvents;
    /** A tick's note-offs and note-ons to send, and the keys it started (and also stopped): kept
        between ticks so a render reuses their memory instead of allocating on every tick. */
    struct TickNote
    {
        NoteKey key;
        juce::MidiMessage message;
    };
    std::vector<TickNote> tickOffs, tickOns;
    std::vector<NoteKey> tickStarted, tickStartedAndStopped;
    juce::Random seedSource;
    bool seeded = false;

    JUCE_DECLARE_NON_COPYABLE (PluginModel)
};
