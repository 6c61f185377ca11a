// The chord pages in a real window, driven through the X server: a factory progression from the
// load menu, a chord changed from the chord menu of the piano roll, and "OK" on to the patches.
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
