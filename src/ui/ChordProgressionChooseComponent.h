#pragma once

#include "base/UserDialogs.h"
#include "ui/ClickableLabelButton.h"
#include "ui/MidiDragTargetComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class PluginModel;
class GeneratorModel;
class ChordProgressionModel;

/**
    The choose-chords page (generator page 0): where the user gets a chord progression. It offers
    the chord-progression generator, the import of a MIDI file's chords (chooser or drop area),
    ".cps" files, the clipboard, recent and factory progressions, and the way back to the
    progression already loaded. It also carries the UI scale menu and the about and MIDI import
    requirement boxes.

    The loading itself is the chord-progression model's: a progression that arrives makes the
    generator model show the edit page. Every way in that fails keeps the current progression and
    says why. Menus, boxes and choosers are the asynchronous ones of the model's dialogs.
*/
class ChordProgressionChooseComponent : public juce::Component, public juce::ListBoxModel
{
public:
    explicit ChordProgressionChooseComponent (PluginModel& pluginModel);
    ~ChordProgressionChooseComponent() override;

    /** Re-reads the recent progressions and which buttons apply; called each time the page is shown. */
    void refresh();

    //==============================================================================
    /** The load menu as it is now, and what its items load. */
    struct LoadMenu
    {
        juce::Array<UserDialogs::MenuEntry> entries;
        /** Recent and factory items: the full path of the file each loads. */
        std::map<int, juce::File> files;
    };
    static constexpr int fromFileId = 1;
    static constexpr int fromClipboardId = 2;
    static constexpr int firstRecentId = 100;
    static constexpr int firstFactoryId = 1000;
    /** Factory files beyond this many are not offered (a folder tree is read only this deep). */
    static constexpr int maxFactoryEntries = 2000;
    static constexpr int maxFactoryDepth = 4;

    LoadMenu buildLoadMenu();
    void showLoadMenu();
    /** Runs the load menu's item of that id (0: nothing). */
    void runLoadMenuItem (const LoadMenu& menu, int id);

    void showUiScaleMenu();
    void importMidiChordProgression();
    void showAboutBox();
    void showRequirementsBox();

    /** "2024-05-03 09##07 C Major (4 chords).cps" is shown as "2024-05-03 09:07 C Major (4 chords)". */
    static juce::String displayNameOfProgressionFile (const juce::String& fileName);
    /** "Corvalis v1.0.0". */
    static juce::String versionText();

    //==============================================================================
    juce::Button& getSettingsButton() noexcept { return settingsButton; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Label& getInfoLabel() noexcept { return infoLabel; }
    juce::TextButton& getGenerateButton() noexcept { return generateButton; }
    juce::TextButton& getImportButton() noexcept { return importButton; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    juce::TextButton& getBackButton() noexcept { return backButton; }
    juce::Button& getHelpLink() noexcept { return helpLink; }
    MidiDragTargetComponent& getDropArea() noexcept { return dropArea; }
    const juce::StringArray& getRecentNames() const noexcept { return recentNames; }

    //==============================================================================
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;

private:
    UserDialogs* getDialogs() const;
    void addFactoryEntries (const juce::File& folder, int depth, juce::Array<UserDialogs::MenuEntry>& entries,
                            std::map<int, juce::File>& files, int& nextId);

    PluginModel& pluginModel;
    GeneratorModel& generatorModel;
    ChordProgressionModel& chordProgression;
    juce::StringArray recentNames;

    juce::DrawableButton settingsButton{ "settingsButton", juce::DrawableButton::ImageOnButtonBackground };
    juce::Label versionLabel{ "versionInformationLabel" };
    juce::Label infoLabel{ "infoMainLabel" };
    juce::TextButton generateButton{ "Generate chord progression" };
    juce::TextButton factoryButton{ "Load factory chord progression" };
    juce::TextButton importButton{ "Import chords from MIDI file" };
    juce::TextButton loadButton{ "Load chord progression..." };
    juce::TextButton backButton{ "Back to existing chords" };
    ClickableLabelButton helpLink{ "Please read: MIDI import requirements" };
    MidiDragTargetComponent dropArea;
    juce::TextButton testButton{ "Load test chord progression" };
    juce::Label recentLabel{ "infoRecentChordProgressionsLabel" };
    juce::ListBox recentList;

    JUCE_DECLARE_NON_COPYABLE (ChordProgressionChooseComponent)
};
