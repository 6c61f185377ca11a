#pragma once

#include "ui/sequencer/PackageBrowserComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

class PackageImportJob;
struct PackageImportResult;
class TagBrowserDataModel;
class UserDialogs;

/**
    The preset browser: a search field, a panel of tag toggles (a section per tag name), the list
    of the presets that match, the cover and description of the chosen package, and the grid of
    package covers; it also imports packages from zip archives.

    Choosing a preset stores its path in the data model and sends the model's selection message
    ("newPresetSelected") on this component's broadcaster; a double click then sends
    "tagBrowserDoubleclick". Whoever loads presets listens here.

    The file chooser and the boxes come from dialogs, which shows them over the editor.
*/
class TagBrowserComponent : public juce::Component,
                            public juce::ActionBroadcaster,
                            public juce::ActionListener,
                            public juce::ListBoxModel,
                            private juce::Timer
{
public:
    TagBrowserComponent (TagBrowserDataModel& model, UserDialogs& dialogs);
    ~TagBrowserComponent() override;

    /** Rebuilds the tag sections when forced or when the model's tags changed; always refreshes
        the search field, the found files and the list. */
    void rebuildTagPanel (bool force);
    /** Reloads the package grid and lays the browser out again. */
    void refreshPackages();
    /** Rescans behind the progress window, then reloads the package grid. */
    void rescanAndRefresh();

    /** The chooser "Choose a package..." for one "*.zip" file, then importPackageZip. */
    void choosePackageToImport();
    /** Starts the import of the archive into the presets folder on a thread of its own, behind a
        progress window that can cancel it, and returns at once (an import while one runs is
        ignored). A refusal is shown as "Attention"; a success rescans behind the progress window
        and reloads the grid; a cancel leaves nothing of the package. */
    void importPackageZip (const juce::File& zipFile);
    bool isImporting() const;

    /** Loads the preset of the selected row (at most once a clock second). */
    void showSelectedPackage();

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;

    void actionListenerCallback (const juce::String& message) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Parts, for the screen that holds the browser and for tests.
    juce::TextButton& getImportButton() noexcept { return importButton; }
    juce::TextButton& getRescanButton() noexcept { return rescanButton; }
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    juce::PropertyPanel& getTagPanel() noexcept { return tagPanel; }
    juce::ListBox& getFileList() noexcept { return fileList; }
    juce::ImageComponent& getInfoImage() noexcept { return infoImage; }
    juce::Label& getInfoText() noexcept { return infoText; }
    juce::ProgressBar& getProgressBar() noexcept { return progressBar; }
    PackageBrowserComponent& getPackageBrowser() noexcept { return packageBrowser; }
    juce::Viewport& getPackageViewport() noexcept { return packageViewport; }
    const juce::Array<juce::File>& getListedFiles() const noexcept { return listedFiles; }

    /** Tests: the clock second of the last accepted click. */
    void setLastClickSecondForTesting (juce::int64 second) { lastClickSecond = second; }

    static juce::int64 currentClockSecond();

private:
    void timerCallback() override;
    void packageClicked();
    void showInfoFor (const juce::File& preset);
    void importFinished (const PackageImportResult& result);
    juce::Component* editorComponent();

    TagBrowserDataModel& model;
    UserDialogs& dialogs;

    juce::TextButton importButton{ "+" };
    juce::TextButton rescanButton{ "Rescan" };
    juce::Label searchLabel{ {}, "Search:" };
    juce::TextEditor searchField;
    juce::PropertyPanel tagPanel;
    juce::ListBox fileList;
    juce::ImageComponent infoImage;
    juce::Label infoText;
    double progressValue = -1.0;
    juce::ProgressBar progressBar{ progressValue };
    juce::Viewport packageViewport;
    PackageBrowserComponent packageBrowser;

    juce::Array<juce::File> listedFiles;
    juce::StringArray knownNames;
    std::map<juce::String, juce::StringArray> knownIndex;
    juce::int64 lastClickSecond = 0;
    int packageGridHeight = 0;
    std::unique_ptr<PackageImportJob> importJob;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TagBrowserComponent)
    JUCE_DECLARE_NON_COPYABLE (TagBrowserComponent)
};
