#include "core/PluginModel.h"

#include "base/PngPicture.h"
#include "base/RegularFile.h"
#include "base/TextUtilities.h"
#include "base/UserFolders.h"
#include "core/FrameworkDialogs.h"
#include "core/MidiFileRecorder.h"
#include "core/PluginModelStateAccess.h"
#include "core/PluginTheme.h"
#include "core/PluginWindow.h"
#include "core/SettingsHelper.h"
#include "core/VersionManager.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordProgressionFileData.h"
#include "patterns/MidiConverterModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/PatternPlayer.h"
#include "storage/LoadSave.h"
#include "storage/PageFileService.h"
#include "storage/TagBrowserDataModel.h"
#include "subprojects/ScratchPageHolder.h"
#include "subprojects/SubProject.h"

#include <atomic>
#include <cstdio>

PluginModel::PluginModel()
{
    updateTempo (false);
    stateAccess = std::make_unique<PluginModelStateAccess> (*this);

    // Settings: shared broadcaster, variables, "settings.xml", factory content, write test.
    SettingsHelper::addUser (this);
    parseUiVariables();
    loadSave = std::make_unique<LoadSave> (*this, "Dawnhollow", "1.0");
    dialogs = std::make_unique<FrameworkDialogs>();
    loadSave->setUserDialogs (dialogs.get());
    pageFiles = std::make_unique<PageFileService> (*loadSave, *this, *this);
    // A preset saved by the user goes into the tag index at once, without a window.
    pageFiles->onPresetSaved = [this]
    {
        if (tagBrowserDataModel != nullptr)
            tagBrowserDataModel->requestRescan();
    };
    createUserFolders();
    loadSave->readSettings();
    creationTime = juce::Time::getMillisecondCounterHiRes();
    devMode = getSettingsFolder().getChildFile ("devMode.txt").exists();

    // The scratch page comes first and takes pattern ids 0 … 29.
    scratchPageHolder = std::make_unique<ScratchPageHolder> (*this);
    versionManager = std::make_unique<VersionManager> (getProductFolder(), this);
    // The preview scanned the sound folders when it was built, before the install. While another
    // process installs, this one waits for nothing: the install ends later (this instance then
    // rescans, and a SoundFont found then loads in the background), and meanwhile a file is
    // either missing or whole. With the content installed, factory files an earlier install wrote
    // twice over are rewritten; while another holds the install lock, the preview loads nothing
    // until that repair has ended (the piano may be one of them), and the sine stands in. An
    // install or repair that fails is told, in the window and on the console.
    const auto rescanSounds = [this]
    {
        synthAudioSource.rescanSoundNames (true);
        tellFactoryInstallOutcome();
    };
    bool previewAfterRepair = false;
    if (versionManager->needsFactoryContent())
        versionManager->extractFactoryContentIfNeeded (true, rescanSounds);
    else
        previewAfterRepair =
            versionManager->repairFactoryContentIfNeeded (rescanSounds) == VersionManager::Repair::waitingForLock;
    tagBrowserDataModel =
        std::make_unique<TagBrowserDataModel> (getPresetsFolder(), "*.pge", "newPresetSelected", loadSave.get());
    midiFileRecorder = std::make_unique<MidiFileRecorder>();

    // Twelve pages of thirty patterns: page k holds ids 30 + 30k … 59 + 30k.
    pages.reserve (numPages);
    for (int index = 0; index < numPages; ++index)
        pages.push_back (std::make_unique<PageModel> (*this, index));
    setMainScreenPage (0);
    if (auto* first = pages.front()->getPattern (0))
    {
        first->setActive (1, true);
        first->setFromText ("0|-|1|-|2|-");
    }
    pages.front()->setPatternTriggerType (1);

    checkSettingsFolderWritable();
    midiConverterModel = std::make_unique<MidiConverterModel> ([this] { return loadSave->getUserDialogs(); });

    // The SoundFont sound; the sine voice while no SoundFont is found. The factory install above
    // (or repair) has run by now; a later one rescans the sounds, so that a new SoundFont is found
    // at once. It loads in the background: the preview is silent for its first blocks, the MIDI is not.
    if (previewAfterRepair)
        synthAudioSource.selectSoundFontAfterRescan();
    else
        synthAudioSource.selectSoundFontInBackground();

    // The generator model is the last model built and the first deleted.
    generatorModel = std::make_unique<GeneratorModel> (*this);
}

PluginModel::~PluginModel()
{
    destroying = true;
    if (subProject != nullptr)
    {
        loadSave->setSubProject (nullptr);
        subProject.reset();
    }
    generatorModel.reset();
    midiConverterModel.reset();
    {
        const juce::ScopedLock sl (engineLock);
        patternPlayers.clear();
    }
    pages.clear();
    patternPool.clear();
    midiFileRecorder.reset();
    pageFiles.reset();
    // The tag index goes before the load/save service: a scan still running reads presets through it.
    tagBrowserDataModel.reset();
    loadSave.reset();
    dialogs.reset();
    versionManager.reset();
    scratchPageHolder.reset();
    SettingsHelper::removeUser (this);
}

// Patterns, pages and the change number -------------------------------------------------------

PatternModel* PluginModel::createPattern (const juce::String& text)
{
    auto* pattern = patternPool.createPattern (PatternModel::defaultText, this);
    if (pattern != nullptr)
        pattern->setFromText (text);
    return pattern;
}

PatternModel* PluginModel::getPatternById (int id) const
{
    return patternPool.getPattern (id);
}

PageModel* PluginModel::getPage (int index) const
{
    return juce::isPositiveAndBelow (index, (int)pages.size()) ? pages[(size_t)index].get() : nullptr;
}

bool PluginModel::shouldReportChangeToHost() const
{
    const auto* page = getCurrentPage();
    if (page == nullptr || page->isSilent())
        return false;
    if (changeGateOpen.load())
        return true;
    if (juce::Time::getMillisecondCounterHiRes() - creationTime > 10500.0)
    {
        changeGateOpen = true;
        return true;
    }
    return false;
}

void PluginModel::setInternalChangeNumber (int number)
{
    if (internalChangeNumber.exchange (number) != number)
        sendActionMessage ("internalChangeNumberChange");
}

void PluginModel::bumpChangeNumber()
{
    if (shouldReportChangeToHost())
        setInternalChangeNumber ((internalChangeNumber.load() + 1) % 998);
}

void PluginModel::setMainScreenPage (int page)
{
    if (page == mainScreenPage)
        return;
    if (page == 1 && tagBrowserDataModel != nullptr)
        tagBrowserDataModel->rescanOnce();
    mainScreenPage = page;
    sendActionMessage ("mainScreenPageChange");
}

void PluginModel::showMidiConverterForPattern (PatternModel& pattern)
{
    if (window == nullptr)
        return;
    auto& converter = *midiConverterModel;
    converter.setTargetPattern (&pattern);
    converter.setTicksPerStep (pattern.getTicksPerStep());
    converter.writeToTargetPattern();
    window->showMidiConverter (pattern);
}

void PluginModel::actionListenerCallback (const juce::String& message)
{
    if (message == "updateSettingsInAllInstances")
    {
        if (window != nullptr)
            window->getTheme().loadSavedChoice();
        loadSave->readSettings();
        if (window != nullptr)
            window->getFullScreenComponent().repaint();
    }
    else if (message == "newPresetSelected")
    {
        loadSelectedPreset();
    }
    else if (message == "tagBrowserDoubleclick")
    {
        setMainScreenPage (0);
    }
}

void PluginModel::setInputTransformText (const juce::String& text)
{
    inputTransformText = text;
    restoreInputTransform();
}

void PluginModel::restoreInputTransform()
{
    // A pass sets the transformer as it needs it; the generator model asks again when it has ended.
    if (generatorModel != nullptr && generatorModel->isGenerationRunning())
        return;
    inputTransformer.setFromText (inputTransformText);
}

void PluginModel::loadSelectedPreset()
{
    const juce::File file (tagBrowserDataModel->getSelectedPreset());
    auto* page = getCurrentPage();
    if (page != nullptr && juce::File::isAbsolutePath (tagBrowserDataModel->getSelectedPreset()) && file.existsAsFile()
        && isInsideFolder (file, tagBrowserDataModel->getFolder()))
        PageFileService (*loadSave, *this, *this).loadPresetFile (*page, file);
    sendActionMessage ("scrollSequencerPageToTop");
}

// The open window -----------------------------------------------------------------------------

juce::Component* PluginModel::getEditorComponent() const
{
    // The window's content, which covers the editor: a progress window centred on it takes its scale.
    return window != nullptr ? &window->getFullScreenComponent() : nullptr;
}

void PluginModel::setWindow (PluginWindow* newWindow)
{
    window = newWindow;
    // Boxes, choosers and menus of the instance open over its window while it is open, at the
    // scale of the window's content.
    dialogs->setParent (window != nullptr ? &window->getFullScreenComponent() : nullptr);
}

juce::Point<int> PluginModel::getUiBaseSize() const
{
    const auto width = getIntVariable ("uiWidth", 0);
    const auto height = getIntVariable ("uiHeight", 0);
    if (width > 10 && height > 10)
        return { width, height };
    return { 1100, 660 };
}

double PluginModel::getUiScaleFactor() const
{
    const auto scale = getDoubleVariable ("uiScaleFactor", 1.0);
    return std::isfinite (scale) ? juce::jlimit (0.5, 2.0, scale) : 1.0;
}

void PluginModel::applyUiScaleFactor (double scale)
{
    if (! std::isfinite (scale))
        return;
    scale = juce::jlimit (0.5, 2.0, scale);
    if (window != nullptr)
        window->applyScale (scale);
    setDoubleVariable ("uiScaleFactor", scale);
    loadSave->writeSettings();
}

void PluginModel::showFirstStartPage()
{
    if (subProject != nullptr && ! subProjectStarted)
    {
        subProjectStarted = true;
        subProject->firstStart();
    }

    if (generatorModel != nullptr)
        generatorModel->scrollToCurrentPatchIfPossible();

    if (! boardingWindowDue)
        return;
    boardingWindowDue = false;

    const auto image = getDataFolder().getChildFile ("boardingInstructions.png");
    if (! isRegularFile (image) || window == nullptr)
        return;
    const auto instructions = PngPicture::load (image);
    if (! instructions.isValid())
        return;

    auto demoName = getStringVariable ("demoFileName", {});
    if (demoName.isEmpty())
        demoName = "fileNotFound";
    const auto progressions = getDataFolder().getChildFile ("chord progressions");
    const auto demoFile = progressions.getChildFile (demoName);
    // A name that reaches outside the folder is no demo file.
    const auto offerExample = demoFile.existsAsFile() && demoFile.isAChildOf (progressions);

    juce::WeakReference<GeneratorModel> generator (generatorModel.get());
    window->showBoardingWindow (instructions, offerExample,
                                [demoFile, generator] (int result)
                                {
                                    if (result != 3 || generator == nullptr || ! demoFile.existsAsFile())
                                        return;
                                    generator->getChordProgressionModel().setFromCpsText (
                                        readTextFile (demoFile, ChordProgressionFileData::maxFileBytes).trim(), false);
                                });
}

// Settings store ------------------------------------------------------------------------------

void PluginModel::parseUiVariables()
{
    uiVariables.parse (VariablesStore::buildUiVariablesText());
}

void PluginModel::broadcastSettingsChange()
{
    SettingsHelper::broadcast ("updateSettingsInAllInstances");
}

void PluginModel::refreshFactoryContentAndPackages()
{
    if (factoryCheckDone)
        return;
    factoryCheckDone = true;

    // Nobody asked for this scan: it runs quietly in the background, whatever the folder holds.
    const auto announce = [this] { tagBrowserDataModel->sendActionMessage ("rescanPackageBrowser"); };
    if (versionManager->needsFactoryContent() && ! versionManager->isExtractionRunning())
    {
        // New content may bring presets: the cache is read again first.
        versionManager->extractFactoryContentIfNeeded (false,
                                                       [this, announce]
                                                       {
                                                           tellFactoryInstallOutcome();
                                                           synthAudioSource.rescanSoundNames();
                                                           tagBrowserDataModel->readCacheFileAgain();
                                                           tagBrowserDataModel->startRescan (false, announce);
                                                       });
        return;
    }
    tagBrowserDataModel->startRescan (false, announce);
}

juce::String PluginModel::settingsFolderErrorText (const juce::File& settingsFolder)
{
    return juce::String ("Error: It is not possible to write to the settings directory.\n"
                         "This is a severe error that means that the product won't work properly.")
           + "\n\nSettings directory:\n" + settingsFolder.getFullPathName() + "\n\nYou can contact the Brightmoss support here:\n"
           + "https://www.brightmoss.com/support";
}

void PluginModel::tellFactoryInstallOutcome()
{
    const auto& failure = versionManager->getLastFailure();
    if (failure.has_value())
    {
        // Once a process, whether or not a window ever opens.
        static std::atomic<bool> toldOnConsole{ false };
        if (! toldOnConsole.exchange (true))
            std::fprintf (stderr, "%s\n", VersionManager::failureLine (*failure).toRawUTF8());
    }
    const auto text = failure.has_value() ? VersionManager::failureText (*failure) : juce::String();
    if (text == factoryInstallErrorText)
        return;
    factoryInstallErrorText = text;
    if (window != nullptr)
        window->factoryInstallErrorChanged();
}

void PluginModel::dismissFactoryInstallError()
{
    if (factoryInstallErrorText.isEmpty())
        return;
    factoryInstallErrorText.clear();
    if (window != nullptr)
        window->factoryInstallErrorChanged();
}

void PluginModel::checkSettingsFolderWritable()
{
    fatalSettingsErrorText.clear();
    const auto folder = getSettingsFolder();
    const auto marker = folder.getChildFile ("testWrite");
    // A file of that name with content is someone else's: it stays, and says the folder was
    // written to. An empty one is what earlier versions left behind.
    if (marker.existsAsFile() && marker.getSize() > 0)
        return;

    folder.createDirectory();
    {
        // An empty file, written straight: the framework's replaceWithText asserts where it cannot write.
        juce::FileOutputStream out (marker);
    }
    const bool written = marker.existsAsFile();
    // The check leaves nothing behind.
    marker.deleteFile();
    if (! written)
    {
        fatalSettingsError = true;
        fatalSettingsErrorText = settingsFolderErrorText (folder);
    }
}

// Sub-project -----------------------------------------------------------------------------------

void PluginModel::installSubProjectForTesting (std::unique_ptr<SubProject> engine)
{
    loadSave->setSubProject (nullptr);
    subProject = std::move (engine);
    subProjectStarted = false;
    if (subProject == nullptr)
        return;
    loadSave->setSubProject (subProject.get());
    subProject->setPage (0, true);
    subProject->refreshPageView();
}

void PluginModel::refreshSubProject()
{
    if (subProject != nullptr)
        subProject->refreshPageView();
}

void PluginModel::stopPageGeneration()
{
    if (generatorModel != nullptr)
        generatorModel->stopGeneration ("a sub-project wrote into the page");
}

std::unique_ptr<juce::Component> PluginModel::createPageView()
{
    if (auto* page = getCurrentPage())
        return createEmbeddedPageView (*this, *page);
    return nullptr;
}

void PluginModel::showCurrentPageIn (juce::Component& pageView)
{
    if (auto* page = getCurrentPage())
        showPageInEmbeddedPageView (pageView, *page);
}

bool PluginModel::keepStateBeforeRowEdit()
{
    return window != nullptr && window->startPatternPageEdit();
}

void PluginModel::showPatternPageEditor (const RowEditRequest* request, CallBackReceiver* receiver)
{
    if (window != nullptr)
        window->showPatternPageEdit (request, receiver);
}

void PluginModel::chooseInputTransform (const juce::String& current, bool fullChordVariant,
                                        std::function<void (const juce::String&)> onChosen)
{
    auto* parent = window != nullptr ? &window->getFullScreenComponent() : nullptr;
    InputTransformer::showMenu (current, parent, this, fullChordVariant, std::move (onChosen));
}

bool PluginModel::loadPageFile (PageModel& page, const juce::File& file, bool fullSettings, bool withChannel)
{
    return loadSave->loadPageFile (page, file, fullSettings, withChannel);
}

UserDialogs* PluginModel::getUserDialogs()
{
    return dialogs.get();
}
