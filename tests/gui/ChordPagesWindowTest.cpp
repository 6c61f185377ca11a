// The chord pages in a real window, driven through the X server: a factory progression from the
// load menu, a chord changed from the chord menu of the piano roll, and "OK" on to the patches;
// the folders the file choosers open in.
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "support/RealWindow.h"
#include "support/TestSupport.h"
#include "ui/FullScreenComponent.h"
#include "ui/GeneratorViewWrapperComponent.h"
#include "ui/OmnivexAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
/** The showing component below root whose accessible title is text (menu items have their text
    as title); null when there is none. */
juce::Component* findByTitle (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isShowing())
            continue;
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return child;
        if (auto* found = findByTitle (*child, text))
            return found;
    }
    return nullptr;
}

/** The item of an open popup menu with that text (menus open inside the window or as windows of
    their own); null when none shows. */
juce::Component* findOpenMenuItem (const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            if (auto* item = findByTitle (*window, text))
                return item;
    return nullptr;
}

/** The file browser of an open file chooser (the framework's own dialog, inside the window or
    as a window of its own); null when none shows. */
juce::FileBrowserComponent* findOpenFileBrowser (juce::Component& root)
{
    if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&root); browser != nullptr && browser->isShowing())
        return browser;
    for (auto* child : root.getChildren())
        if (auto* browser = findOpenFileBrowser (*child))
            return browser;
    return nullptr;
}

juce::FileBrowserComponent* findOpenFileBrowser()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i))
            if (auto* browser = findOpenFileBrowser (*window))
                return browser;
    return nullptr;
}

/** Clicks the menu item with that text once the menu shows it. */
bool clickMenuItem (RealWindow& window, juce::Component& content, const juce::String& text)
{
    juce::Component* item = nullptr;
    if (! RealWindow::pumpUntil ([&] { return (item = findOpenMenuItem (text)) != nullptr; }))
        return false;
    RealWindow::pumpFor (400); // a menu takes no click in its first moments
    const auto centre = content.getLocalPoint (nullptr, item->getScreenBounds().getCentre());
    return window.click (centre);
}
} // namespace

TEST (ChordPagesWindow, FactoryProgressionFromTheMenuThenAChordEditThenOk)
{
    SKIP_WITHOUT_REAL_WINDOWS();
    getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").create();
    getLastChordProgressionsFolder().deleteRecursively();
    getLastChordProgressionsFolder().createDirectory();

    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    model.setIntVariable ("uiWidth", 900);
    model.setIntVariable ("uiHeight", 510);
    model.setDoubleVariable ("uiScaleFactor", 1.0);
    auto& generator = model.getGeneratorModel();
    auto& progression = generator.getChordProgressionModel();
    const auto factoryFile = getDataFolder().getChildFile ("chord progressions/4 bars Minor sad 01.cps");
    ASSERT_TRUE (factoryFile.existsAsFile());

    std::unique_ptr<OmnivexAudioProcessorEditor> editor (dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
    auto& view = dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent()).getGeneratorView();
    {
        RealWindow window (*editor, "Corvalis");
        ASSERT_TRUE (window.isShown());
        ASSERT_TRUE (window.waitUntilAtRest());
        ASSERT_EQ (generator.getPageIndex(), 0);

        // "Load chord progression..." > "Factory presets" > the file.
        auto& load = view.getChoosePage().getLoadButton();
        ASSERT_TRUE (window.click (editor->getLocalArea (&load, load.getLocalBounds()).getCentre()));
        ASSERT_TRUE (clickMenuItem (window, *editor, "Factory presets"));
        ASSERT_TRUE (clickMenuItem (window, *editor, "4 bars Minor sad 01"));
        ASSERT_TRUE (RealWindow::pumpUntil ([&] { return view.getViewedComponent() == &view.getEditPage(); }));
        const auto expected = factoryFile.loadFileAsString().trim();
        EXPECT_EQ (progression.toCpsText().fromFirstOccurrenceOf ("data:", false, false),
                   expected.fromFirstOccurrenceOf ("data:", false, false));

        // A right click on the first chord, "Invert up": the note above the bass goes up an octave,
        // the chord keeps its notes' names and its bass.
        auto& page = view.getEditPage();
        auto& display = page.getDisplay();
        const auto firstChord = soundingAt (progression.getCurrentNotes(), 10.0);
        ASSERT_FALSE (firstChord.empty());
        const auto before = window.screenshot();
        const auto onFirstChord =
            editor->getLocalPoint (&display, juce::Point<int> (display.getWidth() / 16, display.getHeight() / 2));
        ASSERT_TRUE (window.click (onFirstChord, 3));
        ASSERT_TRUE (clickMenuItem (window, *editor, "Invert up"));
        ASSERT_TRUE (RealWindow::pumpUntil ([&] { return soundingAt (progression.getCurrentNotes(), 10.0) != firstChord; }));
        const auto edited = soundingAt (progression.getCurrentNotes(), 10.0);
        const auto namesOf = [] (const std::set<int>& pitches)
        {
            std::set<int> names;
            for (auto pitch : pitches)
                names.insert (pitch % 12);
            return names;
        };
        EXPECT_EQ (namesOf (edited), namesOf (firstChord));
        EXPECT_EQ (*edited.begin(), *firstChord.begin());

        // The host plays the edited chords; the display shows them.
        const auto played = generator.getDawSyncedMidiFilePlayer().getMidiFile();
        ASSERT_GT (played.getNumTracks(), 0);
        EXPECT_EQ (soundingAt (*played.getTrack (0), 10.0), edited);
        const auto after = window.screenshot();
        const auto area = editor->getLocalArea (&display, display.getLocalBounds());
        int changed = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getX() + area.getWidth() / 4; ++x)
                changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (changed, 200);

        // "OK": the changed progression is accepted and the patches show.
        auto& ok = page.getOkButton();
        ASSERT_TRUE (window.click (editor->getLocalArea (&ok, ok.getLocalBounds()).getCentre()));
        ASSERT_TRUE (RealWindow::pumpUntil ([&] { return generator.getPageIndex() == 2; }));
        EXPECT_EQ (getLastChordProgressionsFolder().findChildFiles (juce::File::findFiles, false, "*.cps").size(), 1);
    }
    editor.reset();
}

TEST (ChordPagesWindow, ChoosersOpenInTheRememberedFolderElseInTheDocumentsFolder)
{
    SKIP_WITHOUT_REAL_WINDOWS();
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's file dialog program (zenity or kdialog) would open instead of the framework's dialog";
    getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").create();

    // A host runs in a working folder of its own, which is nobody's place for their files.
    const auto workingFolder = TestHome::folder().getChildFile ("host working folder");
    const auto remembered = TestHome::folder().getChildFile ("my midi files");
    const auto gone = TestHome::folder().getChildFile ("moved away");
    ASSERT_TRUE (workingFolder.createDirectory());
    ASSERT_TRUE (remembered.createDirectory());
    const auto previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (workingFolder.setAsCurrentWorkingDirectory());
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    ASSERT_TRUE (documents.isDirectory());
    ASSERT_NE (documents, workingFolder);

    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    model.setIntVariable ("uiWidth", 900);
    model.setIntVariable ("uiHeight", 510);
    model.setDoubleVariable ("uiScaleFactor", 1.0);
    auto& generator = model.getGeneratorModel();
    std::unique_ptr<OmnivexAudioProcessorEditor> editor (dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
    auto& choosePage = dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent()).getGeneratorView().getChoosePage();
    {
        RealWindow window (*editor, "Corvalis");
        ASSERT_TRUE (window.isShown());
        ASSERT_TRUE (window.waitUntilAtRest());
        ASSERT_EQ (generator.getPageIndex(), 0);

        const auto clickButton = [&] (juce::Button& button)
        { return window.click (editor->getLocalArea (&button, button.getLocalBounds()).getCentre()); };
        const auto importChords = [&] { return clickButton (choosePage.getImportButton()); };
        const auto loadFromFile = [&]
        { return clickButton (choosePage.getLoadButton()) && clickMenuItem (window, *editor, "... from file (*.cps format)"); };
        const auto exportAll = [&]
        {
            generator.startMidiExport ({});
            return true;
        };
        const struct
        {
            const char* name;
            juce::String rememberedImports, rememberedExports;
            std::function<bool()> open;
            juce::File expected;
        } cases[] = {
            { "import, first time", {}, {}, importChords, documents },
            { "import, remembered folder", remembered.getFullPathName(), {}, importChords, remembered },
            { "import, remembered folder gone", gone.getFullPathName(), {}, importChords, documents },
            { "export, first time", {}, {}, exportAll, documents },
            { "export, remembered folder", {}, remembered.getFullPathName(), exportAll, remembered },
            { "load from file", {}, {}, loadFromFile, getOwnChordProgressionsFolder() },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            model.setStringVariable ("lastMidiImportFolder", c.rememberedImports);
            model.setStringVariable ("lastMidiExportFolder", c.rememberedExports);
            ASSERT_TRUE (c.open());
            juce::FileBrowserComponent* browser = nullptr;
            ASSERT_TRUE (RealWindow::pumpUntil ([&] { return (browser = findOpenFileBrowser()) != nullptr; }));
            EXPECT_EQ (browser->getRoot().getFullPathName(), c.expected.getFullPathName());

            // Cancelled: the dialog goes and nothing is chosen.
            auto* dialog = browser->findParentComponentOfClass<juce::FileChooserDialogBox>();
            ASSERT_NE (dialog, nullptr);
            dialog->exitModalState (0);
            ASSERT_TRUE (RealWindow::pumpUntil ([&] { return findOpenFileBrowser() == nullptr; }));
        }
        EXPECT_EQ (generator.getPageIndex(), 0);
    }
    editor.reset();
    previousWorkingFolder.setAsCurrentWorkingDirectory();
}
