// The page header of the sequencer screens: its clipboard, settings and "New.." menus, the rule
// that a change of the swing grid releases the triggered patterns, and its layout in the page view
// of a sub-project that does not want every slider.
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "core/PluginTheme.h"
#include "core/PluginWindow.h"
#include "generation/GeneratorModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/TestPageHost.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "subprojects/SubProjectLyrandel.h"
#include "subprojects/SubProjectQuibb.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"
#include "ui/SubProjectLyrandelComponent.h"
#include "ui/SubProjectQuibbComponent.h"
#include "ui/sequencer/PageBorderComponent.h"

#include <gtest/gtest.h>

namespace
{
class PageHeaderMenus : public ::testing::Test
{
protected:
    PageHeaderMenus()
    {
        // Generation is stopped so no background pass changes the pages under test.
        model.getGeneratorModel().stopGeneration();
        model.getLoadSave().setUserDialogs (&dialogs);
    }

    ~PageHeaderMenus() override
    {
        // The header goes first, while the sub-project and dialogs are still attached.
        header.reset();
        model.installSubProjectForTesting (nullptr);
        model.getLoadSave().setUserDialogs (nullptr);
        // Removes the two presets the New-menu test writes.
        for (const auto& name : { "Header Test New", "Header Test Broken" })
            getNewPresetsFolder().getChildFile (juce::String (name) + ".pge").deleteFile();
    }

    PageModel& page() { return *model.getPage (0); }

    PageBorderComponent& openHeader()
    {
        header = std::make_unique<PageBorderComponent> (page(), model, false);
        header->setBounds (0, 0, 1100, 50);
        return *header;
    }

    // Unlike the main-screen fixture, this click does not settle the model and sound messages.
    void click (juce::Button& button)
    {
        button.triggerClick();
        deliverPostedMessages();
        pumpMessagesUntil ([] { return false; }, 30);
    }

    /** Clicks "New..": the menu follows once the folder is listed. */
    void openNewMenu (PageBorderComponent& strip)
    {
        // The count is taken before the click, so the wait sees only the menu this click opens,
        // after up to 30000.
        const auto shown = dialogs.menus.size();
        strip.getNewButton().triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return dialogs.menus.size() > shown; }, 30000));
        pumpMessagesUntil ([] { return false; }, 30);
    }

    ScriptedDialogs dialogs;
    PluginModel model;
    std::unique_ptr<PageBorderComponent> header;
};

} // namespace

TEST_F (PageHeaderMenus, ClipboardMenuCopiesAndPastesThePage)
{
    auto& strip = openHeader();
    page().getPattern (0)->setFromText ("4|-|7|-");
    page().setPresetName ("Mine");

    // Each menu line reads "[id] label". A leading "-" marks an entry that cannot be chosen, such
    // as Paste page before any copy, and "---" is a separator.
    const char* const closedBuffer = "[1] Copy to clipboard\n[2] Paste from clipboard\n---\n[3] Copy page\n-[4] Paste page\n"
                                     "[5] Load page\n[6] Save page\n---\n[7] Import package";
    // Answer 0 dismisses the menu without a choice.
    dialogs.answers = { 0 };
    click (strip.getClipboardButton());
    ASSERT_EQ (dialogs.menus.size(), 1);
    EXPECT_EQ (dialogs.menus[0], closedBuffer);

    // "Copy page" opens "Paste page", which brings the copy back.
    dialogs.answers = { 3 };
    click (strip.getClipboardButton());
    page().getPattern (0)->setFromText ("1|-");
    dialogs.answers = { 4 };
    click (strip.getClipboardButton());
    // The third menu, opened for Paste page, now offers the entry without the "-".
    EXPECT_TRUE (dialogs.menus[2].contains ("\n[4] Paste page\n")) << dialogs.menus[2];
    EXPECT_EQ (page().getPattern (0)->toTextWhole(), "4|-|7|-");

    // "Copy to clipboard" puts the page on the system clipboard as a block "Paste from clipboard" reads.
    dialogs.answers = { 1 };
    click (strip.getClipboardButton());
    // The clipboard text starts with the block's fixed prefix.
    EXPECT_TRUE (dialogs.clipboard.startsWith ("wkqs")) << dialogs.clipboard;
    page().getPattern (0)->setFromText ("2|-");
    dialogs.answers = { 2 };
    click (strip.getClipboardButton());
    EXPECT_EQ (page().getPattern (0)->toTextWhole(), "4|-|7|-");

    // Text that holds no page is reported, and the page stays.
    dialogs.clipboard = "no page here";
    dialogs.answers = { 2 };
    click (strip.getClipboardButton());
    EXPECT_EQ (page().getPattern (0)->toTextWhole(), "4|-|7|-");
    // Either a message or a warning counts as the report.
    EXPECT_FALSE (dialogs.messages.isEmpty() && dialogs.warnings.isEmpty());
}

TEST_F (PageHeaderMenus, SettingsMenuOffersDefaultCfxOnlyWhenEnabled)
{
    auto& strip = openHeader();
    // Without a window there are no themes; without the setting no "Default CFX": no menu.
    click (strip.getSettingsButton());
    EXPECT_TRUE (dialogs.menus.isEmpty());

    // With the setting on, the menu has one entry, and it is ticked once the input transformer
    // holds the text set below.
    model.setIntVariable ("enableDefaultCFX", 1);
    click (strip.getSettingsButton());
    model.getInputTransformer()->setFromText ("6,0,0,0,0,0,0_");
    click (strip.getSettingsButton());
    EXPECT_EQ (dialogs.menus, juce::StringArray ("[1] Default CFX", "*[1] Default CFX"));
}

TEST_F (PageHeaderMenus, SettingsMenuListsTheThemesAndChoosesOneForEveryWindow)
{
    const auto themes = getThemesFolder();
    themes.createDirectory();
    const auto settingsFile = getSettingsFolder().getChildFile ("theme.xml");
    settingsFile.deleteFile();
    // Writes two single-colour 8 by 8 PNG themes, which are deleted at the end.
    for (const auto& [name, colour] : { std::pair<const char*, juce::Colour> ("Header Dawn", juce::Colours::orange),
                                        std::pair<const char*, juce::Colour> ("Header Dusk", juce::Colours::purple) })
    {
        juce::Image image (juce::Image::RGB, 8, 8, false);
        image.clear (image.getBounds(), colour);
        juce::FileOutputStream out (themes.getChildFile (juce::String (name) + ".png"));
        // FileOutputStream appends to an existing file, so the file is emptied first.
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    {
        // Themes need a window, so this part uses its own processor and editor.
        OmnivexAudioProcessor processor;
        auto& instance = processor.getPluginModel();
        instance.getGeneratorModel().stopGeneration();
        instance.getLoadSave().setUserDialogs (&dialogs);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (instance.getWindow(), nullptr);
        instance.getWindow()->getTheme().select ("Header Dawn", false);
        PageBorderComponent strip (*instance.getPage (0), instance, false);

        // The themes in the order the folder lists them, the current one ticked, then a separator.
        const auto names = instance.getWindow()->getTheme().getThemeNames();
        ASSERT_EQ (names.size(), 2) << names.joinIntoString (",");
        // Menu ids are the theme's list position plus one.
        const int dusk = names.indexOf ("Header Dusk") + 1, dawn = names.indexOf ("Header Dawn") + 1;
        juce::StringArray expected;
        for (int i = 1; i <= 2; ++i)
            expected.add ((i == dawn ? "*[" : "[") + juce::String (i) + "] Theme: " + names[i - 1]);
        expected.add ("---");

        dialogs.answers = { dusk };
        click (strip.getSettingsButton());
        ASSERT_EQ (dialogs.menus.size(), 1);
        EXPECT_EQ (dialogs.menus[0], expected.joinIntoString ("\n"));
        EXPECT_EQ (instance.getWindow()->getTheme().getCurrentThemeName(), "Header Dusk");
        // The choice is saved to theme.xml in the settings folder.
        EXPECT_TRUE (settingsFile.loadFileAsString().contains ("themeName=\"Header Dusk\"")) << settingsFile.loadFileAsString();
        // Detached before the instance ends, so it keeps no pointer to the fixture's dialogs.
        instance.getLoadSave().setUserDialogs (nullptr);
    }
    for (const auto* name : { "Header Dawn", "Header Dusk" })
        themes.getChildFile (juce::String (name) + ".png").deleteFile();
    settingsFile.deleteFile();
}

TEST_F (PageHeaderMenus, NewMenuLoadsANewPresetAndKeepsThePageName)
{
    {
        // A page preset with pattern 0 set, written as document text in the new-presets folder.
        PageModel preset (model.getPageHost(), 42);
        preset.getPattern (0)->setFromText ("5|-|5|-");
        preset.getPattern (0)->setActive (1, true);
        getNewPresetsFolder().createDirectory();
        getNewPresetsFolder()
            .getChildFile ("Header Test New.pge")
            .replaceWithText (LoadSave::toDocumentText (*model.getLoadSave().writePageXml (preset, 0, false)));
        // A file whose root element is "song" is not a page, so loading it must fail.
        getNewPresetsFolder()
            .getChildFile ("Header Test Broken.pge")
            .replaceWithText (LoadSave::toDocumentText (juce::XmlElement ("song")));
    }
    page().setPresetName ("Kept");
    auto& strip = openHeader();
    // The New button appears only once something asynchronous has happened, so the test waits for
    // it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return strip.getNewButton().isVisible(); }, 30000));

    dialogs.answers = { 0 };
    // The first opening only reads the menu to find the presets' ids.
    openNewMenu (strip);
    ASSERT_EQ (dialogs.menus.size(), 1);
    // Finds the id on the line ending in "] name", or 0 if no line does.
    auto idOf = [&] (const juce::String& name)
    {
        for (const auto& line : juce::StringArray::fromLines (dialogs.menus[0]))
            if (line.endsWith ("] " + name))
                return line.fromFirstOccurrenceOf ("[", false, false).getIntValue();
        return 0;
    };
    ASSERT_GT (idOf ("Header Test New"), 0) << dialogs.menus[0];
    ASSERT_GT (idOf ("Header Test Broken"), 0) << dialogs.menus[0];

    dialogs.answers = { idOf ("Header Test New") };
    openNewMenu (strip);
    EXPECT_EQ (page().getPattern (0)->toTextWhole(), "5|-|5|-");
    // The preset's patterns are loaded, but the page keeps its own name.
    EXPECT_EQ (page().getPresetName(), "Kept");
    EXPECT_TRUE (dialogs.messages.isEmpty());

    dialogs.answers = { idOf ("Header Test Broken") };
    openNewMenu (strip);
    EXPECT_EQ (dialogs.messages, juce::StringArray ("Attention: Couldn't load file. Reason:\nFile format not compatible."));
    // The failed load leaves the pattern from the previous load.
    EXPECT_EQ (page().getPattern (0)->toTextWhole(), "5|-|5|-");
}

TEST_F (PageHeaderMenus, ASwingGridChangeReleasesTheTriggeredPatternsASwingAmountChangeDoesNot)
{
    // The page engine ends every render by releasing its players, so the release is counted
    // where the page hands it on: its host.
    TestPageHost engine;
    // The page runs on a TestPageHost, which counts the releases handed to it.
    PageModel counted (engine, 0);
    PageBorderComponent strip (counted, model, false);
    // The default grid is 16.
    ASSERT_EQ (counted.getSwingType(), 16);
    MessageRecorder messages (counted);

    strip.getSwingSlider().setValue (0.66, juce::sendNotificationSync);
    click (strip.getSwingTypeButton (16)); // the grid it has already
    EXPECT_DOUBLE_EQ (counted.getSwing(), 0.66);
    // Changing the swing amount and clicking the grid already chosen release nothing.
    EXPECT_EQ (engine.releases, 0);

    click (strip.getSwingTypeButton (8));
    EXPECT_EQ (counted.getSwingType(), 8);
    // At least one release, since a render may add more.
    EXPECT_GE (engine.releases, 1);
    const auto sent = messages.take();
    EXPECT_TRUE (sent.contains ("swingChange")) << sent.joinIntoString (",");
    EXPECT_TRUE (sent.contains ("swingTypeChange")) << sent.joinIntoString (",");
}

TEST_F (PageHeaderMenus, ASubProjectsPageViewMovesTheSlidersItDoesNotWantOutOfTheStrip)
{
    auto owned = std::make_unique<SubProjectQuibb> (model);
    auto& engine = *owned;
    SubProjectQuibbComponent::attachTo (engine);
    model.installSubProjectForTesting (std::move (owned));
    // The engine's page view must be a PageBorderComponent, or the test stops here.
    auto* strip = dynamic_cast<PageBorderComponent*> (engine.getPageView());
    ASSERT_NE (strip, nullptr);
    // Lays the strip out the way this engine wants it before its bounds are checked.
    engine.layOutComponents();

    // The rhythm engine wants the swing only: it takes the middle row, the octave leaves.
    EXPECT_EQ (strip->getSwingSlider().getBounds(), juce::Rectangle<int> (89, 20, 66, 11));
    // The octave slider is moved to y 1000, well below the strip.
    EXPECT_EQ (strip->getOctaveSlider().getY(), 1000);
    for (auto* control : std::initializer_list<juce::Component*>{ &strip->getSwingSlider(), &strip->getSwingTypeButton (8),
                                                                  &strip->getSwingTypeButton (16) })
        EXPECT_FALSE (strip->getOctaveSlider().getBounds().intersects (control->getBounds()));
    // Outside the strip's own area the slider cannot be seen or clicked.
    EXPECT_FALSE (strip->getLocalBounds().intersects (strip->getOctaveSlider().getBounds()));
}
