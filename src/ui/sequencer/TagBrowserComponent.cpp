/*
 * Runs the preset browser: the search field and tag toggles narrow the data model's found files,
 * which the list shows, and choosing a row stores the preset in the model, shows its package's
 * cover and description and broadcasts the model's selection message. The model and the package
 * grid both report back through actionListenerCallback, which reloads the grid or rebuilds the tag
 * panel. Rescans and zip imports run behind progress windows over the editor and call back through
 * weak references, so a callback that arrives after the browser is gone does nothing.
 */
#include "ui/sequencer/TagBrowserComponent.h"

#include "base/UserDialogs.h"
#include "storage/PackageImportTask.h"
#include "storage/RealPaths.h"
#include "storage/TagBrowserDataModel.h"
#include "ui/sequencer/ToggleButtonPropertyComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
/** The file of that name in the preset's folder or the one above it, whichever exists first; only
    folders of the presets folder count (a preset at its top has no package to describe it). */
juce::File firstExisting (const juce::File& preset, const juce::String& name, const juce::File& presetsFolder)
{
    // The preset's own folder wins over its parent; the default File comes back when neither
    // candidate passes, which showInfoFor checks for.
    const auto folder = preset.getParentDirectory();
    for (const auto& candidate : { folder.getChildFile (name), folder.getParentDirectory().getChildFile (name) })
        if (candidate.existsAsFile() && staysInsideOnDisk (candidate, presetsFolder))
            return candidate;
    return {};
}
} // namespace

TagBrowserComponent::TagBrowserComponent (TagBrowserDataModel& dataModel, UserDialogs& userDialogs)
    : model (dataModel),
      dialogs (userDialogs),
      lastClickSecond (currentClockSecond())
{
    importButton.onClick = [this] { choosePackageToImport(); };
    addAndMakeVisible (importButton);
    rescanButton.onClick = [this] { rescanAndRefresh(); };
    addAndMakeVisible (rescanButton);
    addAndMakeVisible (searchLabel);

    searchField.onTextChange = [this] { model.setSearchString (searchField.getText()); };
    addAndMakeVisible (searchField);
    addAndMakeVisible (tagPanel);

    fileList.setModel (this);
    addAndMakeVisible (fileList);

    infoImage.setImage (PackageBrowserComponent::builtInImage ("presetsinfo_png"), juce::RectanglePlacement::centred);
    addAndMakeVisible (infoImage);
    infoText.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (infoText);
    addChildComponent (progressBar);

    packageViewport.setViewedComponent (&packageBrowser, false);
    packageViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (packageViewport);

    model.addActionListener (this);
    packageBrowser.addActionListener (this);
    packageGridHeight = packageBrowser.loadPackages (model.getFolder(), model.getTagGenerator());
    rebuildTagPanel (false);
}

TagBrowserComponent::~TagBrowserComponent()
{
    importJob.reset();
    stopTimer();
    packageBrowser.removeActionListener (this);
    model.removeActionListener (this);
    fileList.setModel (nullptr);
}

juce::int64 TagBrowserComponent::currentClockSecond()
{
    return juce::Time::currentTimeMillis() / 1000;
}

//==============================================================================
void TagBrowserComponent::rebuildTagPanel (bool force)
{
    // The panel counts as changed when forced, when the tag names differ, or when any known name's
    // values differ from those cached in knownIndex; the loop stops at the first difference.
    bool changed = force || model.getTagNames() != knownNames;
    for (int i = 0; ! changed && i < knownNames.size(); ++i)
        changed = model.getTagValues (knownNames[i]) != knownIndex[knownNames[i]];

    if (changed)
    {
        knownNames = model.getTagNames();
        // Cache and panel are cleared together; the panel deletes the old toggles, since
        // addSection hands it ownership of the components.
        knownIndex.clear();
        tagPanel.clear();
        for (const auto& name : knownNames)
        {
            const auto values = model.getTagValues (name);
            knownIndex[name] = values;
            // An empty tag name is still cached in knownIndex, so it takes part in the next
            // comparison, but it gets no section.
            if (name.isEmpty())
                continue;
            juce::Array<juce::PropertyComponent*> toggles;
            for (const auto& value : values)
                toggles.add (new ToggleButtonPropertyComponent ({ name, value }, model));
            tagPanel.addSection (name, toggles);
        }
    }

    // false sends no text-change message, so restoring the model's string does not run
    // onTextChange and write it back.
    searchField.setText (model.getSearchString(), false);
    listedFiles = model.getFoundFiles();
    fileList.updateContent();
    fileList.repaint();
    tagPanel.refreshAll();
}

void TagBrowserComponent::refreshPackages()
{
    packageGridHeight = packageBrowser.loadPackages (model.getFolder(), model.getTagGenerator());
    resized();
}

void TagBrowserComponent::rescanAndRefresh()
{
    juce::WeakReference<TagBrowserComponent> self (this);
    const auto refresh = [self]
    {
        if (self != nullptr)
            self->refreshPackages();
    };
    // The user asked for it: the scan shows its window, over the editor.
    if (! model.startRescan (true, refresh, editorComponent()))
        refreshPackages();
}

//==============================================================================
void TagBrowserComponent::choosePackageToImport()
{
    juce::WeakReference<TagBrowserComponent> self (this);
    dialogs.chooseFileToOpenAsync ("Choose a package...", {}, "*.zip",
                                   [self] (const juce::File& chosen)
                                   {
                                       // A cancelled chooser gives the default File, which is
                                       // skipped, as is a file that no longer exists.
                                       if (self != nullptr && chosen != juce::File() && chosen.existsAsFile())
                                           self->importPackageZip (chosen);
                                   });
}

void TagBrowserComponent::importPackageZip (const juce::File& zipFile)
{
    if (! zipFile.existsAsFile() || isImporting())
        return;

    // The import runs on a thread of its own behind a window that can cancel it.
    juce::WeakReference<TagBrowserComponent> self (this);
    importJob = PackageImportJob::start (zipFile, model.getFolder(), {}, editorComponent(),
                                         [self] (const PackageImportResult& result)
                                         {
                                             if (self != nullptr)
                                                 self->importFinished (result);
                                         });
}

juce::Component* TagBrowserComponent::editorComponent()
{
    // Progress windows go over the editor (the browser itself may be hidden).
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor;
    return getTopLevelComponent();
}

bool TagBrowserComponent::isImporting() const
{
    return importJob != nullptr && importJob->isRunning();
}

void TagBrowserComponent::importFinished (const PackageImportResult& result)
{
    if (result.cancelled)
        return;
    if (! result.wasOk())
    {
        dialogs.showMessage ("Attention", result.error);
        return;
    }
    // Renamed files are reported but still count as success, so the rescan below runs as well.
    if (! result.renamed.isEmpty())
        dialogs.showMessage ("Attention", "Some files of the package were already there with other content and were "
                                          "kept. The package's versions were saved as:\n"
                                              + result.renamed.joinIntoString ("\n"));
    rescanAndRefresh();
}

//==============================================================================
void TagBrowserComponent::showSelectedPackage()
{
    const auto row = fileList.getSelectedRow();
    // Without a valid selected row (e.g. -1) nothing loads and the click second stays as it was.
    if (! juce::isPositiveAndBelow (row, listedFiles.size()))
        return;

    // One load per clock second: the second click of a quick pair only selects.
    const auto now = currentClockSecond();
    // The limit is per clock second, not per 1000 ms: clicks at 12.9 s and 13.1 s fall in seconds
    // 12 and 13 and both load; at 13.0 s and 13.9 s only the first does.
    if (now - lastClickSecond < 1)
        return;

    // A value of -1 lies outside 0 to 1, so the progress bar shows its busy animation; the timer
    // hides it after at least 700 ms.
    progressValue = -1.0;
    progressBar.setVisible (true);
    startTimer (700);

    const auto preset = listedFiles[row];
    // The path is stored before the selection message goes out, so listeners find the new preset
    // in the model.
    model.setSelectedPreset (preset.getFullPathName());
    showInfoFor (preset);

    lastClickSecond = now;
    sendActionMessage (model.getSelectionMessage());
}

void TagBrowserComponent::showInfoFor (const juce::File& preset)
{
    const auto cover = firstExisting (preset, "cover.png", model.getFolder());
    infoImage.setImage (cover != juce::File() ? PackageBrowserComponent::loadCover (cover)
                                              : PackageBrowserComponent::builtInImage ("cover_png"),
                        juce::RectanglePlacement::centred);
    const auto info = firstExisting (preset, "info.txt", model.getFolder());
    // Without an info.txt the description is emptied rather than left with the previous package's
    // text.
    infoText.setText (info != juce::File() ? PackageBrowserComponent::loadDescription (info) : juce::String(),
                      juce::dontSendNotification);
}

void TagBrowserComponent::timerCallback()
{
    // While the model is busy the bar stays and the model is polled again every 100 ms; startTimer
    // restarts the timer with the new interval.
    if (model.isBusy())
    {
        startTimer (100);
        return;
    }
    stopTimer();
    progressBar.setVisible (false);
}

void TagBrowserComponent::packageClicked()
{
    model.clearSelection();
    const auto& tag = packageBrowser.getClickedTag();
    // An empty clicked tag shows the general image; otherwise the clicked package's image is shown
    // and its tag is toggled in the model.
    infoImage.setImage (tag.isEmpty() ? PackageBrowserComponent::builtInImage ("presetsinfo_png")
                                      : packageBrowser.getClickedImage(),
                        juce::RectanglePlacement::centred);
    infoText.setText (packageBrowser.getClickedDescription(), juce::dontSendNotification);
    if (tag.isNotEmpty())
        model.toggleTag (TagPair::parseTag (tag));
    rebuildTagPanel (true);
}

void TagBrowserComponent::actionListenerCallback (const juce::String& message)
{
    // Messages come from both the model and the package grid; any other non-empty message rebuilds
    // the tag panel only when the tags changed, and an empty one is ignored.
    if (message == "packageClicked")
        packageClicked();
    else if (message == "rescanPackageBrowser")
        refreshPackages();
    else if (message.isNotEmpty())
        rebuildTagPanel (false);
}

//==============================================================================
int TagBrowserComponent::getNumRows()
{
    return listedFiles.size();
}

void TagBrowserComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, listedFiles.size()))
        return;
    if (selected)
        g.fillAll (getLookAndFeel().findColour (juce::TextEditor::highlightColourId));
    g.setColour (getLookAndFeel().findColour (juce::ListBox::textColourId));
    g.setFont ((float)height * 0.7f);
    // Rows show the model's key for the file, not its path, in a font 70% of the row height, e.g.
    // 14 for a 20-pixel row.
    g.drawText (model.getKey (listedFiles[row]), 5, 0, width - 5, height, juce::Justification::centredLeft, true);
}

void TagBrowserComponent::selectedRowsChanged (int)
{
    showSelectedPackage();
}

void TagBrowserComponent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // A click on the row whose file is already the model's selected preset loads it again through
    // showSelectedPackage, still under the once-a-second rule.
    if (juce::isPositiveAndBelow (row, listedFiles.size()) && listedFiles[row].getFullPathName() == model.getSelectedPreset())
        showSelectedPackage();
}

void TagBrowserComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent& event)
{
    listBoxItemClicked (row, event);
    sendActionMessage ("tagBrowserDoubleclick");
}

//==============================================================================
void TagBrowserComponent::paint (juce::Graphics& g)
{
    // The frame uses the same x and width as the package viewport in resized (listWidth + 270, 364
    // wide) with a 30-pixel header strip from y 211.
    const int listWidth = (getWidth() - 220) / 2;
    const juce::Rectangle<int> area (listWidth + 270, 211, 364, juce::jmax (0, getHeight() - 211));
    g.setColour (getLookAndFeel().findColour (juce::ListBox::outlineColourId).withAlpha (0.8f));
    g.drawRect (area);
    g.setColour (getLookAndFeel().findColour (juce::ListBox::backgroundColourId));
    g.fillRect (area.withHeight (30).reduced (1));
    g.setColour (getLookAndFeel().findColour (juce::ListBox::textColourId));
    g.setFont (16.0f);
    g.drawText ("Available packages:", area.withHeight (30).reduced (6, 0), juce::Justification::centredLeft, true);
}

void TagBrowserComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // The file list takes half of what is left after 220 pixels; e.g. width 1280 gives listWidth
    // 530, the list from x 260 and the package column from x 800.
    const int listWidth = (w - 220) / 2;

    searchLabel.setBounds (0, 0, 60, 30);
    searchField.setBounds (60, 0, 190, 30);
    tagPanel.setBounds (10, 40, 240, juce::jmax (0, h - 40));
    fileList.setBounds (260, 0, juce::jmax (0, listWidth), h);
    progressBar.setBounds (261, h - 11, juce::jmax (0, listWidth - 2), 10);
    infoImage.setBounds (listWidth + 270, 1, 450, 186);
    infoText.setBounds (listWidth + 270, 188, 450 - 80, 22);

    const int viewportHeight = juce::jmax (0, h - 252);
    // A grid taller than the viewport moves the viewport 10 pixels up and narrows the browser by
    // the scrollbar's thickness; e.g. height 600 gives a 348-pixel viewport, so a 500-pixel grid
    // scrolls.
    const bool scrolls = packageGridHeight > viewportHeight;
    packageViewport.setBounds (listWidth + 270, scrolls ? 242 : 252, 364, viewportHeight);
    packageBrowser.setSize (364 - (scrolls ? packageViewport.getScrollBarThickness() : 0), packageGridHeight);

    rescanButton.setBounds (960, 211, 60, 20);
    importButton.setBounds (1024, 211, 24, 20);
}
