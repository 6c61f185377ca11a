// The header of the sequencer's main screen (sound button and menu with its one-time hint, screen
// switch, about box) and the main screen's rule for a sub-project's editor.
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "core/SynthAudioSource.h"
#include "generation/GeneratorModel.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "storage/TagBrowserDataModel.h"
#include "subprojects/SubProjectLyrandel.h"
#include "support/MessageRecorder.h"
#include "support/SoundFontFixture.h"
#include "support/TestSupport.h"
#include "ui/SubProjectLyrandelComponent.h"
#include "ui/sequencer/MainScreenComponent.h"

#include <gtest/gtest.h>

namespace
{
// Compared word for word with the scripted dialogs' messages.
const char* const hintText = "Important info: Please click on the loudspeaker symbol to activate or deactivate sound output. "
                             "Switching sounds won't do this for you automatically.";

class MainScreenHeader : public ::testing::Test
{
protected:
    MainScreenHeader()
    {
        model.getGeneratorModel().stopGeneration();
        model.getLoadSave().setUserDialogs (&dialogs);
        model.setCreationTimeForTesting (0.0);
        // Removing the marker makes every test start with the hint not yet shown.
        hintMarker().deleteFile();
    }

    ~MainScreenHeader() override
    {
        // The screen goes first, while the sub-project and dialogs it may use are still attached.
        screen.reset();
        model.installSubProjectForTesting (nullptr);
        model.getLoadSave().setUserDialogs (nullptr);
        hintMarker().deleteFile();
        // Removes the sine SoundFont that one test writes, and rescans so the sound names match
        // the files again.
        TestHome::remove (extraSound());
        synth().rescanSoundNames();
    }

    // While this file exists the hint stays quiet, as the sound-menu test shows.
    static juce::File hintMarker() { return getSettingsFolder().getChildFile ("soundChangeInstructionShown.dat"); }
    static juce::File extraSound() { return getDataFolder().getChildFile ("sounds/Header Test Sine.sf2"); }

    SynthAudioSource& synth() { return model.getSynthAudioSource(); }

    MainScreenComponent& openScreen()
    {
        screen = std::make_unique<MainScreenComponent> (model);
        screen->setBounds (0, 0, 900, 510);
        // The screen gets a fixed 900 by 510 size, and bind builds its page-dependent parts.
        screen->bind();
        return *screen;
    }

    MainScreenBorderComponent& header() { return screen->getHeader(); }

    /** Lets the model's and the preview sound's messages reach the header. */
    void settle()
    {
        MessageRecorder modelMessages (model);
        MessageRecorder synthMessages (synth());
        modelMessages.take();
        synthMessages.take();
    }

    void click (juce::Button& button)
    {
        // Handlers may post messages, so posted messages are delivered and the loop pumped before
        // the model and sound are settled.
        button.triggerClick();
        deliverPostedMessages();
        pumpMessagesUntil ([] { return false; }, 30);
        settle();
    }

    /** Width over height of the sound button's picture. */
    float soundIconAspect()
    {
        const auto* image = header().getSoundButton().getNormalImage();
        // Returns 0 for a missing picture or zero height, so the aspect checks fail rather than
        // divide by zero.
        if (image == nullptr)
            return 0.0f;
        const auto bounds = image->getDrawableBounds();
        return bounds.getHeight() > 0.0f ? bounds.getWidth() / bounds.getHeight() : 0.0f;
    }

    // Members are destroyed in reverse order, so the screen goes before the model and the model
    // before the dialogs it points to.
    ScriptedDialogs dialogs;
    PluginModel model;
    std::unique_ptr<MainScreenComponent> screen;
};
} // namespace

TEST_F (MainScreenHeader, SoundButtonTurnsTheSoundOffAndThenOnToTheSoundFont)
{
    openScreen();
    synth().setSoundType (2);
    settle();
    EXPECT_TRUE (header().getSoundButton().getToggleState());

    const int changeNumber = model.getInternalChangeNumber();
    click (header().getSoundButton());
    EXPECT_EQ (synth().getSoundType(), 0);
    EXPECT_FALSE (header().getSoundButton().getToggleState());
    EXPECT_FALSE (header().getSoundMenuButton().getToggleState());
    // The change number goes up by one per change and wraps at 998, so 997 would be followed by 0.
    EXPECT_EQ (model.getInternalChangeNumber(), (changeNumber + 1) % 998);

    // On again means the SoundFont sound, whichever sound was on before.
    click (header().getSoundButton());
    // Sound type 2 was on before, yet turning the sound back on gives type 3.
    EXPECT_EQ (synth().getSoundType(), 3);
    EXPECT_TRUE (header().getSoundButton().getToggleState());
}

TEST_F (MainScreenHeader, SoundButtonShowsTheMenuChevronOnlyWhenThereAreSoundsToChoose)
{
    ASSERT_FALSE (synth().getSoundNames().isEmpty()) << "the factory content brings the grand piano";
    openScreen();
    settle();
    EXPECT_TRUE (header().getSoundMenuButton().isVisible());
    EXPECT_GT (soundIconAspect(), 1.3f) << "loudspeaker and chevron";
    // (50 - 1 - 26) / 2 is 11 in integer division, so both buttons start at y 11 and are 49 - 22 =
    // 27 high. The sound button spans x 617 to 672, and the menu button covers its last 24 pixels,
    // from 648 to 672.
    const int y0 = (50 - 1 - 26) / 2;
    EXPECT_EQ (header().getSoundButton().getBounds(), juce::Rectangle<int> (617, y0, 55, 49 - 2 * y0));
    EXPECT_EQ (header().getSoundMenuButton().getBounds(), juce::Rectangle<int> (648, y0, 24, 49 - 2 * y0));

    // Without a sound: the plain loudspeaker on a narrower button, no menu. The piano's load has
    // ended first: one still to open the file would find it gone, and FluidSynth would say so.
    synth().getSoundfontAudioSource().finishBackgroundLoad();
    const auto sounds = getDataFolder().getChildFile ("sounds");
    const auto aside = getDataFolder().getChildFile ("sounds-aside");
    // Moving the whole sounds folder aside leaves the rescan with no sounds at all.
    ASSERT_TRUE (sounds.moveFileTo (aside));
    synth().rescanSoundNames();
    header().updateButtons();
    EXPECT_FALSE (header().getSoundMenuButton().isVisible());
    EXPECT_LT (soundIconAspect(), 1.2f);
    // 50 wide without the menu, against 55 with it.
    EXPECT_EQ (header().getSoundButton().getWidth(), 50);
    ASSERT_TRUE (aside.moveFileTo (sounds));
}

TEST_F (MainScreenHeader, SoundMenuChoosesASoundAndExplainsTheLoudspeakerOnce)
{
    ASSERT_TRUE (writeSineSoundFont (extraSound()));
    synth().rescanSoundNames();
    const auto names = synth().getSoundNames();
    // Menu ids are list index plus one, so a missing name gives 0 and the asserts below catch it.
    const int sine = names.indexOf ("Header Test Sine") + 1, piano = names.indexOf ("Grand Piano") + 1;
    ASSERT_GT (sine, 0);
    ASSERT_GT (piano, 0);
    synth().setSoundName ("Grand Piano");
    openScreen();

    // The scripted menu answers with the sine's id.
    dialogs.answers = { sine };
    click (header().getSoundMenuButton());
    ASSERT_EQ (dialogs.menus.size(), 1);
    // The sound that is current when the menu opens is marked with "*".
    EXPECT_TRUE (dialogs.menus[0].contains ("*[" + juce::String (piano) + "] Grand Piano")) << dialogs.menus[0];
    EXPECT_TRUE (dialogs.menus[0].contains ("[" + juce::String (sine) + "] Header Test Sine")) << dialogs.menus[0];
    EXPECT_EQ (synth().getSoundName(), "Header Test Sine");
    EXPECT_EQ (dialogs.messages, juce::StringArray (hintText));
    EXPECT_TRUE (hintMarker().existsAsFile());

    // Once per installation: the marker keeps it quiet; a dismissed menu changes nothing.
    dialogs.answers = { piano, 0 };
    click (header().getSoundMenuButton());
    click (header().getSoundMenuButton());
    EXPECT_EQ (synth().getSoundName(), "Grand Piano");
    // Still the single hint from the first choice.
    EXPECT_EQ (dialogs.messages.size(), 1);

    // A marker that cannot be written: the hint comes at every choice.
    hintMarker().deleteFile();
    dialogs.messages.clear();
    // Both clicks run while the marker cannot be written.
    ASSERT_TRUE (whileSettingsFolderIsUnwritable (
        [&]
        {
            dialogs.answers = { sine, piano };
            click (header().getSoundMenuButton());
            click (header().getSoundMenuButton());
        }));
    EXPECT_EQ (dialogs.messages, juce::StringArray (hintText, hintText));
}

TEST_F (MainScreenHeader, ScreenButtonsSwitchScreensAndOnlyPresetsStartsTheScan)
{
    auto& main = openScreen();
    ASSERT_EQ (model.getMainScreenPage(), 0);
    EXPECT_TRUE (main.getPages().isVisible());
    MessageRecorder messages (model);

    // Clicking the page that is already shown sends no page-change message.
    click (header().getScreenButton (0)); // already shown
    EXPECT_EQ (messages.count ("mainScreenPageChange"), 0);

    click (header().getScreenButton (2));
    EXPECT_EQ (model.getMainScreenPage(), 2);
    EXPECT_TRUE (main.getSettingsScreen().isVisible());
    EXPECT_FALSE (main.getPages().isVisible());
    click (header().getScreenButton (2));
    // The second click on the screen already shown adds no message, so the count stays 1.
    EXPECT_EQ (messages.count ("mainScreenPageChange"), 1);
    // Switching to the settings screen does not start the preset scan.
    EXPECT_FALSE (model.getTagBrowserDataModel().hasStartedScan());

    // The click starts the scan; its result arrives from the scan's own thread.
    click (header().getScreenButton (1));
    EXPECT_TRUE (main.getPresetsScreen().isVisible());
    EXPECT_TRUE (model.getTagBrowserDataModel().hasStartedScan());
    // The scan's thread delivers its result through messages, so this waits up to 30000 for it.
    ASSERT_TRUE (pumpMessagesUntil (
        [&] { return model.getTagBrowserDataModel().hasScanned() && ! model.getTagBrowserDataModel().isBusy(); }, 30000));

    click (header().getScreenButton (0));
    EXPECT_EQ (model.getMainScreenPage(), 0);
    EXPECT_TRUE (main.getPages().isVisible());
    // The toggle states follow the shown page.
    EXPECT_TRUE (header().getScreenButton (0).getToggleState());
    EXPECT_FALSE (header().getScreenButton (1).getToggleState());
}

TEST_F (MainScreenHeader, VersionLabelOpensTheAboutBox)
{
    openScreen();
    auto& label = header().getVersionLabel();
    EXPECT_EQ (label.getText(), "Corvalis v1.0.0");
    const juce::Point<float> position (5.0f, 5.0f);
    const auto now = juce::Time::getCurrentTime();
    // A hand-built mouse-up whose event and originating component is the label. The only
    // difference from the second event below is the component, so the header decides by the
    // component.
    const juce::MouseEvent up (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(), 0.0f, 0.0f,
                               0.0f, 0.0f, 0.0f, &label, &label, now, position, now, 1, false);
    header().mouseUp (up);
    ASSERT_EQ (dialogs.messages.size(), 1);
    // Only the start of the about text is checked.
    EXPECT_TRUE (dialogs.messages[0].startsWith ("About Corvalis v1.0.0: Build date: 2022-11-01\n\n")) << dialogs.messages[0];

    // A mouse-up elsewhere on the header opens nothing.
    const juce::MouseEvent elsewhere (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(), 0.0f,
                                      0.0f, 0.0f, 0.0f, 0.0f, &header(), &header(), now, position, now, 1, false);
    header().mouseUp (elsewhere);
    EXPECT_EQ (dialogs.messages.size(), 1);
}

TEST_F (MainScreenHeader, ASubProjectsEditorTakesThePlaceOfTheScreensUnlessThePageIs1234)
{
    auto owned = std::make_unique<SubProjectLyrandel> (model);
    auto& engine = *owned;
    SubProjectLyrandelComponent::attachTo (engine);
    // The model takes ownership of the engine, and attachTo gave the engine the component returned
    // by getComponent.
    model.installSubProjectForTesting (std::move (owned));

    auto& main = openScreen();
    auto* editor = engine.getComponent();
    ASSERT_EQ (main.getSubProjectView(), editor);
    EXPECT_EQ (editor->getParentComponent(), &main);
    // The editor fills the screen below the 50-pixel header: 900 by 510 minus 50 gives 900 by 460.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 50, 900, 460));
    auto shown = [&]
    {
        const auto* view = main.getSubProjectView();
        // Names each visible view in a fixed order, so the cases compare one string.
        return juce::String (view != nullptr && view->isVisible() ? "editor " : "") + (main.getPages().isVisible() ? "pages " : "")
               + (main.getPresetsScreen().isVisible() ? "presets " : "") + (main.getSettingsScreen().isVisible() ? "more " : "");
    };
    EXPECT_EQ (shown(), "editor ");
    EXPECT_FALSE (main.getPages().isBound()) << "a hidden page view reads no page";
    // The three screen buttons are hidden while the sub-project editor is in place.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (header().getScreenButton (i).isVisible());

    struct Case
    {
        int page;
        const char* shown;
    };
    // The hidden page shows none of the four views, while pages 2 and 0 keep the editor.
    const Case cases[] = { { MainScreenComponent::subProjectHiddenPage, "" }, { 2, "editor " }, { 0, "editor " } };
    for (const auto& c : cases)
    {
        model.setMainScreenPage (c.page);
        settle();
        EXPECT_EQ (shown(), c.shown) << "page " << c.page;
    }

    // The engine may go first: the screen keeps no dangling child.
    model.installSubProjectForTesting (nullptr);
    // Uninstalling the engine also clears the screen's sub-project view.
    EXPECT_EQ (main.getSubProjectView(), nullptr);
    model.setMainScreenPage (2);
    settle();
    // Without a sub-project, page 2 shows the settings screen again.
    EXPECT_EQ (shown(), "more ");
}

// With the settings folder unwritable the screen only draws the error: it adds no child and does
// not listen, so the window's layout message does not run the first-start hook through it.
TEST (MainScreenFatalError, AddsNoChildAndRunsNoFirstStartHook)
{
    // Counts the scroll requests the layout message leads to on a new screen, and checks that the
    // screen has no children exactly when the model has a fatal settings error.
    auto scrollRequests = [] (PluginModel& model)
    {
        auto& generator = model.getGeneratorModel();
        generator.stopGeneration();
        MessageRecorder generatorMessages (generator);
        generatorMessages.take();
        MainScreenComponent screen (model);
        model.sendActionMessage ("calledByFullscreenPaint");
        const int requests = generatorMessages.count ("gmScrollToCurrentPatchIfPossible");
        EXPECT_EQ (screen.getNumChildComponents() == 0, model.hasFatalSettingsError());
        return requests;
    };

    PluginModel sound;
    ASSERT_FALSE (sound.hasFatalSettingsError());
    EXPECT_EQ (scrollRequests (sound), 1) << "the hook answers the same message on a sound instance";

    std::unique_ptr<PluginModel> broken;
    // A model built while the settings folder cannot be written reports the fatal error.
    ASSERT_TRUE (whileSettingsFolderIsUnwritable ([&] { broken = std::make_unique<PluginModel>(); }));
    ASSERT_TRUE (broken->hasFatalSettingsError());
    EXPECT_EQ (scrollRequests (*broken), 0);
}
