// Background generation: the debounced pass over the due patches, the export of every patch as
// a MIDI file, and the hand-over of the active patch at the end of a pass.

#include "base/UserDialogs.h"
#include "generation/GeneratorHost.h"
#include "generation/GeneratorModel.h"
#include "patterns/PageModel.h"
#include "storage/LoadSave.h"

bool GeneratorModel::isDue (const PatchModel& patch, bool all) const
{
    return patch.isAvailable() && (all || (patch.isShowing() && ! patch.isGenerated()));
}

void GeneratorModel::startGeneration (bool async, bool invisible, bool all, const juce::String& folder)
{
    if (folder.isEmpty())
        invisible = true;

    // An export asked for while a pass runs starts when the pass has ended; a background pass is
    // cut short for it.
    if (async && ! invisible && generationRunning.load())
    {
        deferExport (all, folder);
        return;
    }

    if (! all)
    {
        bool anyDue = false;
        for (auto* patch : patches)
            anyDue = anyDue || isDue (*patch, false);
        if (! anyDue)
            return;
    }

    if (generationRunning.load())
    {
        // A request during a pass is kept: when the pass has ended, the message thread asks again.
        // An export asked for here (on the thread that waits for it) goes first unless another
        // export runs; the background pass runs again after it.
        runAgain = true;
        if (invisible || exportRunning.load())
            return;
        stopGeneration();
    }

    host.updateTempo (false);

    if (! async)
    {
        generationThread.stopThread (-1);
        generateAllPatches (all, nullptr, folder);
        host.restoreInputTransform();
        return;
    }

    if (invisible)
    {
        generationThread.stopThread (-1);
        generationThread.setPass (all, folder);
        debounceTimer.trigger();
        return;
    }

    // Behind the progress window; the window does not block the message thread.
    generationThread.stopThread (-1);
    passInputs = captureInputs();
    generationRunning = true;
    exportRunning = true;
    exportStopReason.clear();
    host.clearStopRequest();
    lastExportWritten = 0;
    lastExportFailed = 0;
    lastExportTotal = 0;
    lastExportFailures.clear();
    lastExportFiles.clear();
    lastExportFolder = folder;

    // Without a display there is no window to show: the pass runs on the generation thread and
    // reports when it ends.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        exportWithoutWindow = true;
        generationThread.setPass (all, folder);
        generationThread.startThread (juce::Thread::Priority::low);
        return;
    }

    task.reset();
    task = std::make_unique<GeneratorTask> (*this, all, host.getEditorComponent(), folder);
    task->onFinished = [this] (bool cancelled) { finishExport (cancelled); };
    task->launchThread (juce::Thread::Priority::low);
}

void GeneratorModel::finishExport (bool cancelled)
{
    reportExport (cancelled);
    // The tiles in view that the export left out of date (a cancelled one, or settings changed
    // meanwhile) are rendered again in the background.
    runAgain = false;
    startGeneration (true, true, false, {});
}

void GeneratorModel::deferExport (bool all, const juce::String& folder)
{
    {
        const std::lock_guard<std::mutex> guard (pendingExportLock);
        pendingExport = ExportRequest{ all, folder };
    }
    // A background pass is cut short; an export that runs finishes first.
    if (! exportRunning.load() && (task == nullptr || ! task->isThreadRunning()))
        host.requestStop();
    // The pass hands back to the message thread when it ends; this covers one that just ended.
    triggerAsyncUpdate();
}

void GeneratorModel::startInvisiblePass()
{
    generationThread.stopThread (-1);
    passInputs = captureInputs();
    generationRunning = true;
    host.clearStopRequest();
    generationThread.startThread (juce::Thread::Priority::low);
}

bool GeneratorModel::isPassRunningInBackground() const
{
    return generationThread.isThreadRunning() || (task != nullptr && task->isThreadRunning());
}

void GeneratorModel::stopGeneration (const juce::String& reason)
{
    const bool threadRunning = generationThread.isThreadRunning() || (task != nullptr && task->isThreadRunning());
    if (threadRunning || generationRunning.load())
    {
        // An export stopped here tells why when it reports.
        if (exportRunning.load())
            exportStopReason = reason.isNotEmpty() ? reason : juce::String ("the plug-in needed the generator for other work");
        host.requestStop();
        generationThread.stopThread (-1);
        if (task != nullptr)
            task->stopThread (-1);
    }
    exportRunning = false;
    // Nothing renders any more: a stop request must not cut the next render short.
    host.clearStopRequest();
}

void GeneratorModel::handleAsyncUpdate()
{
    if (generationRunning.load())
        return; // the pass triggers again when it ends

    // The pass left the instance's transformer neutral.
    host.restoreInputTransform();

    if (exportWithoutWindow.exchange (false))
        finishExport (false);

    std::optional<ExportRequest> request;
    {
        const std::lock_guard<std::mutex> guard (pendingExportLock);
        request.swap (pendingExport);
    }
    if (request.has_value())
    {
        startGeneration (true, false, request->all, request->folder);
        return;
    }

    if (runAgain.exchange (false))
        startGeneration (true, true, false, {});
}

void GeneratorModel::startMidiExport (const juce::String& folder)
{
    if (folder.isNotEmpty())
    {
        startGeneration (true, false, true, folder);
        return;
    }

    auto* dialogs = host.getLoadSave().getUserDialogs();
    if (dialogs == nullptr)
        return;
    const juce::File last (host.getStringVariable ("lastMidiExportFolder", {}));
    const auto start = juce::File::isAbsolutePath (last.getFullPathName()) && last.isDirectory() ? last : juce::File();
    dialogs->chooseDirectoryAsync ("Select MIDI export directory...", start,
                                   [safe = juce::WeakReference<GeneratorModel> (this)] (const juce::File& chosen)
                                   {
                                       if (safe == nullptr || chosen == juce::File())
                                           return;
                                       auto& model = *safe;
                                       model.host.setStringVariable ("lastMidiExportFolder", chosen.getFullPathName());
                                       model.host.getLoadSave().writeSettings();
                                       auto* questions = model.host.getLoadSave().getUserDialogs();
                                       if (questions == nullptr)
                                           return;
                                       const auto folder = chosen.getFullPathName();
                                       questions->askTwoButtonsAsync ("Export option", "Write the files to different subfolders?",
                                                                      "Yes", "No",
                                                                      [safe, folder] (bool subfolders)
                                                                      {
                                                                          if (safe == nullptr)
                                                                              return;
                                                                          safe->writeToSubfolders = subfolders;
                                                                          safe->startGeneration (true, false, true, folder);
                                                                      });
                                   });
}

juce::String GeneratorModel::makeExportReport (int written, const juce::StringArray& failures, const juce::String& folder,
                                               bool cancelled, int total, const juce::String& stopReason)
{
    juce::String text;
    if (cancelled)
        text << "The export was cancelled.\n\n";
    else if (total > written + failures.size())
        text << "The MIDI export stopped after " << written << " of " << total
             << " files: " << (stopReason.isNotEmpty() ? stopReason : juce::String ("it was stopped")) << ".\n\n";
    text << written << (written == 1 ? " MIDI file was written to:\n" : " MIDI files were written to:\n") << folder;
    if (! failures.isEmpty())
    {
        constexpr int maxListed = 12;
        text << "\n\n" << failures.size() << (failures.size() == 1 ? " file" : " files") << " could not be written:";
        for (int i = 0; i < juce::jmin (maxListed, failures.size()); ++i)
            text << "\n" << failures[i];
        if (failures.size() > maxListed)
            text << "\n… and " << (failures.size() - maxListed) << " more";
    }
    return text;
}

void GeneratorModel::reportExport (bool cancelled)
{
    // An export the plug-in stopped (its window's thread then reads as cancelled) says why; one
    // the user cancelled says so.
    const auto stopReason = exportStopReason;
    exportStopReason.clear();
    const bool byUser = (cancelled || exportCancelled.load()) && stopReason.isEmpty();
    if (auto* dialogs = host.getLoadSave().getUserDialogs())
        dialogs->showMessage ("MIDI export", makeExportReport (lastExportWritten, lastExportFailures, lastExportFolder, byUser,
                                                               lastExportTotal, stopReason));
}

//==============================================================================
void GeneratorModel::preparePages (const GenerationInputs& inputs)
{
    // Nothing the pages say while they are set up is of interest to the message thread.
    const int previousLoading = host.setLoading (1);
    host.getInputTransformer()->setFromText ({});
    copySettingsToPages (inputs);
    host.setLoading (previousLoading);
}

void GeneratorModel::copySettingsToPages (const GenerationInputs& inputs)
{
    for (int index = 0; index < host.getNumPages(); ++index)
    {
        auto* page = host.getPage (index);
        if (page == nullptr)
            continue;
        if (page->getOctShift() != inputs.octaveShift)
            page->setOctShift (inputs.octaveShift);
        if (page->getSwing() != inputs.swing)
            page->setSwing (inputs.swing);
        if (page->getSwingType() != inputs.swingType)
        {
            page->setSwingType (inputs.swingType);
            host.releaseAllTriggeredPatterns();
        }
        if (page->getSpeedModificator() != inputs.speedModificator)
            page->setSpeedModificator (inputs.speedModificator);
        auto* pageScale = page->getScaleModel();
        if (pageScale->getRootNote() != inputs.scaleRoot)
        {
            pageScale->setRootNote (inputs.scaleRoot);
            pageScale->updateText();
        }
        pageScale->setScaleNumber (inputs.scaleNumber);
    }
}

void GeneratorModel::generateAllPatches (bool all, GenerationProgress* progress, const juce::String& folder)
{
    // On the thread that owns the model: the inputs are as they are now, and nothing else runs.
    host.clearStopRequest();
    runPass (all, progress, folder, captureInputs());
}

void GeneratorModel::runPass (bool all, GenerationProgress* progress, const juce::String& folder, const GenerationInputs& inputs)
{
    const juce::File exportFolder =
        folder.isNotEmpty() && juce::File::isAbsolutePath (folder) ? juce::File (folder) : juce::File();
    const bool exporting = exportFolder != juce::File() && exportFolder.isDirectory();

    generationRunning = true;
    if (progress != nullptr && all)
        for (auto* patch : patches)
            patch->setGenerated (false, true);

    // The patches of this pass are those due now; the filter or the page may change meanwhile.
    juce::Array<PatchModel*> due;
    for (auto* patch : patches)
        if (isDue (*patch, all))
            due.add (patch);

    if (exporting)
    {
        lastExportWritten = 0;
        lastExportFailed = 0;
        lastExportTotal = due.size();
        lastExportFailures.clear();
        lastExportFiles.clear();
        exportCancelled = false;
        exportRunning = true;
    }

    // A stop request was cleared by whoever started the pass, before it started: one made since
    // then (the message thread stopping this pass) stands.
    const std::lock_guard<std::recursive_mutex> lock (generationLock);

    bool activeRendered = false;
    bool stale = false;
    bool stopped = false;
    int k = 0;
    for (auto* patch : due)
    {
        if (progress != nullptr)
        {
            progress->setProgress ((double)++k / (double)juce::jmax (1, due.size()));
            if (progress->shouldExit())
            {
                exportCancelled = exporting;
                break;
            }
        }
        const bool isActive = patch == activePatch.load();

        preparePages (inputs);
        const bool rendered = ! juce::Thread::currentThreadShouldExit() && renderPatch (*patch, inputs);
        if (host.isStopRequested() || juce::Thread::currentThreadShouldExit())
        {
            // Whatever stopped the pass came first; the patches still due get a pass after it.
            stopped = true;
            break;
        }

        // One step against the setters, which change the inputs, clear the generated flags and
        // empty the loop under the same lock: a result is taken as current only while its inputs are.
        {
            const std::lock_guard<std::recursive_mutex> results (handOverLock);
            const bool current = inputVersion.load() == inputs.version;
            if (resultCheckHook)
                resultCheckHook (*patch);
            if (current && rendered)
            {
                if (! patch->isGenerated())
                    patch->setGenerated (true, false);
                activeRendered = activeRendered || isActive;
            }
            stale = stale || ! current;
        }

        if (exporting)
        {
            // The files are those of the inputs the export started with, whatever changed since.
            if (! rendered)
                lastExportFailures.add (patch->getName());
            if (rendered && exportPatch (*patch, exportFolder))
                ++lastExportWritten;
            else
                ++lastExportFailed;
        }
        else if (stale)
        {
            // The settings or chords changed during the pass: what is left would be stale too.
            break;
        }
    }

    if (! stopped)
    {
        const std::lock_guard<std::recursive_mutex> handOver (handOverLock);
        // The hand-over, too, only while the inputs are current: a setter that emptied the loop
        // meanwhile is not undone, and the pass runs again for the new inputs.
        stale = stale || inputVersion.load() != inputs.version;
        if (! stale)
        {
            // Without an active patch, the first of the pass becomes active once it is rendered.
            auto* first = due.isEmpty() ? nullptr : due.getUnchecked (0);
            PatchModel* expected = nullptr;
            if (first != nullptr && first->isGenerated() && activePatch.compare_exchange_strong (expected, first))
            {
                // The chord-editing page plays the chords: there the patch becomes active unheard,
                // and the patches page hands it over when it opens.
                if (pageIndex.load() != 1)
                    handOverPatch (*first, inputs.chordFile);
                sendActionMessageIfListening ("gmActivePatchModelChanged");
            }
            else if (activeRendered && pageIndex.load() != 1)
            {
                // The chord-editing page plays the chords, not the patch.
                if (auto* active = activePatch.load(); active != nullptr && active->isGenerated())
                    handOverPatch (*active, inputs.chordFile);
            }
        }
    }

    if (! stopped)
        ++numPassesRun;
    if (stale || stopped)
        runAgain = true;
    exportRunning = false;
    generationRunning = false;
    // Always, after the pass is over: a request that saw the pass still running may set runAgain
    // only now, and the message thread looks at it after this.
    triggerAsyncUpdate();
}

juce::String GeneratorModel::exportFileNameOf (const juce::String& name)
{
    // Only the path separators go; every other character of the name is the file system's to
    // take, so names that differ in any other character get files of their own. A name that is
    // blank, or one that names the folder itself or its parent, gets no file.
    const auto fileName = name.replaceCharacter ('\\', ' ').replaceCharacter ('/', ' ');
    if (fileName.trim().isEmpty() || fileName == "." || fileName == "..")
        return {};
    return fileName;
}

juce::File GeneratorModel::exportEntryIn (const juce::File& folder, const juce::String& entryName)
{
    // Joined as text, not through getChildFile, which takes a name that starts with "~" for a
    // path of its own.
    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + entryName);
}

bool GeneratorModel::exportPatch (PatchModel& patch, const juce::File& folder)
{
    const auto fileName = exportFileNameOf (patch.getName());
    auto target = folder;
    if (writeToSubfolders && getNameCount (patch.getBaseName()) > 1)
    {
        const auto subfolderName = exportFileNameOf (patch.getBaseName());
        const auto subfolder = exportEntryIn (folder, subfolderName);
        if (subfolderName.isNotEmpty() && subfolder.getParentDirectory() == folder && subfolder.createDirectory().wasOk()
            && subfolder.isDirectory())
            target = subfolder;
    }

    auto file = exportEntryIn (target, fileName + ".mid");
    // Two names that differ only in their separators ("A/B", "A B"), or only in case ("Pad",
    // "pad": one file on vfat, NTFS, a network share), meet in one file name: the later one is
    // numbered as a repeated name is, so no file of this export replaces another on any drive.
    for (int count = 2; lastExportFiles.contains (file.getFullPathName(), true); ++count)
        file = exportEntryIn (target, numberedName (count, fileName) + ".mid");
    if (fileName.isEmpty() || file.getParentDirectory() != target || file.isDirectory())
    {
        lastExportFailures.add (patch.getName());
        return false;
    }

    // Written beside the target under a short temporary name of its own (one made from the
    // patch's name could be too long, or start with "~"), then moved into place.
    juce::Random random;
    auto temporaryFile = exportEntryIn (target, ".midi-export-" + juce::String::toHexString (random.nextInt()) + ".tmp");
    for (int attempt = 0; attempt < 16 && temporaryFile.exists(); ++attempt)
        temporaryFile = exportEntryIn (target, ".midi-export-" + juce::String::toHexString (random.nextInt()) + ".tmp");
    if (temporaryFile.exists())
    {
        lastExportFailures.add (file.getFullPathName());
        return false;
    }
    juce::TemporaryFile temporary (file, temporaryFile);
    if (! patch.writeMidiFile (temporary.getFile()) || ! temporary.overwriteTargetFileWithTemporary())
    {
        lastExportFailures.add (file.getFullPathName());
        return false;
    }
    lastExportFiles.add (file.getFullPathName());
    return true;
}
