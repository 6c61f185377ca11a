/*
 * Tests of the plug-in editor shell: its size and scale taken from stored settings, the generator
 * page it shows, the notices for an unwritable settings folder and for a failed factory install,
 * the first-start boarding window, and closing while generation runs. The fixture owns one
 * processor, and every test reads its model. Each editor lives only as long as the unique_ptr that
 * openEditor returns. Tests wait on posted work by pumping the message loop. Files in the settings
 * and data folders (the boarding marker, the "1.0.0" marker, the sounds folder) are deleted or
 * replaced to pick the path the code takes.
 */
#include "base/FileLock.h"
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "core/VersionManager.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"
#include "ui/BoardingWindow.h"
#include "ui/GeneratorViewWrapperComponent.h"
#include "ui/OmnivexAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
// One processor per test; model is a reference into it, so it must stay declared after processor
// to be initialised from a built object.
struct EditorFixture : ::testing::Test
{
    OmnivexAudioProcessor processor;
    PluginModel& model = processor.getPluginModel();

    // Takes ownership of createEditor's raw result, cast to the plug-in's editor class. Dropping
    // the pointer closes the editor, which ClosingTheEditorLeavesTheModelWithoutAWindow checks
    // through model.getWindow().
    std::unique_ptr<OmnivexAudioProcessorEditor> openEditor()
    {
        return std::unique_ptr<OmnivexAudioProcessorEditor> (
            dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
    }
    // The reference form of dynamic_cast throws std::bad_cast if the full-screen component is of
    // another class, instead of returning null.
    GeneratorViewWrapperComponent& viewOf (OmnivexAudioProcessorEditor& editor)
    {
        return dynamic_cast<FullScreenComponent&> (editor.getFullScreenComponent()).getGeneratorView();
    }
};

// Marks that the boarding window has been shown once;
// AnEditorThatNeverShowsLeavesTheFirstStartAlone deletes it and checks that it stays absent.
juce::File shellBoardingMarker()
{
    return getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat");
}

/** The factory content brings the instructions image; a plain one stands in where it is missing. */
void ensureBoardingImage()
{
    const auto image = getDataFolder().getChildFile ("boardingInstructions.png");
    if (image.existsAsFile())
        return;
    // A cleared 300 x 200 picture is written as PNG. ASSERT_TRUE in a void helper returns only
    // from this helper on failure, and the calling test goes on.
    juce::Image picture (juce::Image::RGB, 300, 200, true);
    juce::FileOutputStream out (image);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
}
} // namespace

TEST_F (EditorFixture, SizeFollowsTheSettingsAndTheScale)
{
    struct Case
    {
        int width, height;
        double scale;
        int expectedWidth, expectedHeight;
    };
    // A stored 1400 x 10 yields 1100 x 660, so the whole pair is replaced, while 11 x 11 is kept
    // as it is. A scale of 7.0 gives 1800 x 1020, twice 900 x 510, and 0.5 gives 450 x 255.
    const Case cases[] = {
        { 900, 510, 1.0, 900, 510 },  { 1400, 800, 1.0, 1400, 800 }, { 1400, 10, 1.0, 1100, 660 },  { 11, 11, 1.0, 11, 11 },
        { 900, 510, 1.5, 1350, 765 }, { 900, 510, 0.5, 450, 255 },   { 900, 510, 7.0, 1800, 1020 }, // the scale stays within 50 %
                                                                                                    // … 200 %
    };
    // A fresh editor is opened after the variables are set, so each case checks the size read when
    // the editor is built.
    for (const auto& c : cases)
    {
        model.setIntVariable ("uiWidth", c.width);
        model.setIntVariable ("uiHeight", c.height);
        model.setDoubleVariable ("uiScaleFactor", c.scale);
        auto editor = openEditor();
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.scale));
        EXPECT_EQ (editor->getWidth(), c.expectedWidth);
        EXPECT_EQ (editor->getHeight(), c.expectedHeight);
        // The content keeps its base size and is scaled as a whole.
        const auto content =
            editor->getLocalArea (&editor->getFullScreenComponent(), editor->getFullScreenComponent().getLocalBounds());
        // getLocalArea maps the content's own bounds through its transform: at scale 1.5 a
        // 900-wide content comes out 1350 wide.
        EXPECT_EQ (content.getWidth(), c.expectedWidth);
    }
}

TEST_F (EditorFixture, ScaleMenuResizesTheOpenWindowAndStoresTheChoice)
{
    model.setIntVariable ("uiWidth", 900);
    model.setIntVariable ("uiHeight", 510);
    auto editor = openEditor();
    model.applyUiScaleFactor (1.5);
    EXPECT_EQ (editor->getWidth(), 1350);
    EXPECT_EQ (editor->getHeight(), 765);
    EXPECT_DOUBLE_EQ (model.getDoubleVariable ("uiScaleFactor", 0.0), 1.5);
    // A NaN scale changes nothing: the open window keeps the 1350 it had at 1.5.
    model.applyUiScaleFactor (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (editor->getWidth(), 1350);
}

TEST_F (EditorFixture, ShowsThePageOfTheGeneratorModel)
{
    auto editor = openEditor();
    auto& view = viewOf (*editor);
    auto& generator = model.getGeneratorModel();
    // The order 2, 1, 0, 2 also covers a return to a page that was already shown.
    const std::pair<int, juce::Component*> pages[] = {
        { 2, &view.getPatchesPage() }, { 1, &view.getEditPage() }, { 0, &view.getChoosePage() }, { 2, &view.getPatchesPage() }
    };
    for (const auto& [index, page] : pages)
    {
        generator.setPageIndex (index);
        // The view takes up the new page only after messages are handled, so the check waits for
        // it.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return view.getViewedComponent() == page; })) << index;
        EXPECT_TRUE (page->isVisible());
        // Every page has a background of its own, drawn at the viewer's top left.
        const auto background = GeneratorViewWrapperComponent::getBackground (index);
        if (background.isValid())
        {
            // The snapshot covers the base size 900 x 510. The pixel at 880, 500 near the lower
            // right is compared with the same pixel of that page's background image.
            const auto shot = view.createComponentSnapshot ({ 0, 0, 900, 510 }, true, 1.0f);
            EXPECT_EQ (shot.getPixelAt (880, 500), background.getPixelAt (880, 500)) << index;
        }
    }
}

TEST_F (EditorFixture, UnwritableSettingsFolderShowsTheErrorInsteadOfTheView)
{
    std::unique_ptr<OmnivexAudioProcessor> instance;
    // The processor is built inside the lambda, while the settings folder cannot be written, so
    // its model records the fatal error.
    ASSERT_TRUE (whileSettingsFolderIsUnwritable ([&] { instance = std::make_unique<OmnivexAudioProcessor>(); }));
    auto& broken = *instance;

    ASSERT_TRUE (broken.getPluginModel().hasFatalSettingsError());
    std::unique_ptr<OmnivexAudioProcessorEditor> editor (dynamic_cast<OmnivexAudioProcessorEditor*> (broken.createEditor()));
    auto& full = dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent());
    EXPECT_FALSE (full.getGeneratorView().isVisible());
    const auto shot = full.createComponentSnapshot (full.getLocalBounds(), true, 1.0f);
    int bright = 0;
    // Counts bright pixels in an 80-row band from 20 rows above the middle to 60 below it. More
    // than 100 stands for the error text.
    for (int y = shot.getHeight() / 2 - 20; y < shot.getHeight() / 2 + 60; ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            bright += shot.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT (bright, 100) << "the error text is drawn";
    EXPECT_TRUE (broken.getPluginModel().getFatalSettingsErrorText().startsWith (
        "Error: It is not possible to write to the settings directory."));
}

TEST_F (EditorFixture, AnEditorMadeWithoutADisplayInstallsMissingContentWithoutAProgressWindow)
{
    // As a host that draws the editor into a picture with no display: the framework cannot make
    // the progress window there, and the install runs at once instead.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        GTEST_SKIP() << "a display is there: the install runs behind its progress window";
    // Deleting the version marker makes the editor install the content again; afterwards no
    // extraction is running and the marker reads "true".
    const auto marker = getSettingsFolder().getChildFile ("1.0.0");
    ASSERT_TRUE (marker.deleteFile());
    auto editor = openEditor();
    EXPECT_FALSE (model.getVersionManager().isExtractionRunning());
    EXPECT_EQ (marker.loadFileAsString(), "true");
}

/** An instance whose factory install failed: the content was there, its marker went, and a file
    now stands where the sounds folder belongs. blockInstall false clears the way again once the
    instance is made, so that its editor's install completes. */
std::unique_ptr<OmnivexAudioProcessor> makeInstanceWhoseInstallFailed (bool blockInstall)
{
    // A text file stands where the sounds folder belongs, which makes the install of the instance
    // built below fail.
    const auto sounds = getDataFolder().getChildFile ("sounds");
    EXPECT_TRUE (TestHome::remove (sounds) && sounds.replaceWithText ("in the way"));
    getSettingsFolder().getChildFile ("1.0.0").deleteFile();
    auto instance = std::make_unique<OmnivexAudioProcessor>();
    // With the file gone after the instance is made, only the editor's later install can succeed.
    if (! blockInstall)
    {
        EXPECT_TRUE (sounds.deleteFile());
    }
    return instance;
}

TEST_F (EditorFixture, AFailedFactoryInstallIsShownInFrontOfEverythingUntilTheUserClosesIt)
{
    auto failed = makeInstanceWhoseInstallFailed (true);
    auto& failedModel = failed->getPluginModel();
    ASSERT_TRUE (failedModel.getFactoryInstallErrorText().startsWith ("Error: The factory content could not be installed"))
        << failedModel.getFactoryInstallErrorText();

    std::unique_ptr<OmnivexAudioProcessorEditor> editor (dynamic_cast<OmnivexAudioProcessorEditor*> (failed->createEditor()));
    auto& full = dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent());
    auto* notice = full.getInstallErrorNotice();
    ASSERT_NE (notice, nullptr);
    EXPECT_TRUE (notice->isVisible());
    EXPECT_EQ (notice->getText(), failedModel.getFactoryInstallErrorText());
    // The notice covers the whole full-screen component.
    EXPECT_EQ (notice->getBounds(), full.getLocalBounds());
    EXPECT_TRUE (full.getGeneratorView().isVisible()) << "the pages stay: the plug-in works without the content";

    // The first start's instructions come up behind it.
    editor->showBoardingWindow (juce::Image (juce::Image::RGB, 300, 200, true), false, {});
    // The last child is drawn on top: the notice stays in front after the boarding window is
    // added.
    EXPECT_EQ (full.getChildComponent (full.getNumChildComponents() - 1), notice);

    // Its text is drawn on the card, every line inside it.
    const auto card = notice->getCard().getBounds();
    EXPECT_TRUE (full.getLocalBounds().contains (card));
    const auto shot = notice->getCard().createComponentSnapshot (notice->getCard().getLocalBounds(), true, 1.0f);
    // More than 400 bright pixels inside the card stand for its text.
    int bright = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            bright += shot.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT (bright, 400) << "the text is drawn";

    notice->getOkButton().triggerClick();
    // The OK click's effect arrives as a posted message, so the notice is gone and the error text
    // cleared only after delivery.
    deliverPostedMessages();
    EXPECT_EQ (full.getInstallErrorNotice(), nullptr);
    EXPECT_TRUE (failedModel.getFactoryInstallErrorText().isEmpty());
    editor.reset();
    failed.reset();
    // Removes the file left where the sounds folder belongs, after the editor and the instance are
    // destroyed.
    getDataFolder().getChildFile ("sounds").deleteFile();
}

TEST_F (EditorFixture, TheNoticeOfAFailedInstallGoesWhenTheEditorsInstallCompletes)
{
    auto failed = makeInstanceWhoseInstallFailed (false);
    auto& failedModel = failed->getPluginModel();
    ASSERT_TRUE (failedModel.getFactoryInstallErrorText().isNotEmpty());

    // The editor installs what is missing, this time with room, once another process that holds
    // the install lock has let it go.
    FileLock otherProcess (failedModel.getVersionManager().getInstallLockFile());
    // While the test holds the install lock, the editor's install waits, so extraction is running
    // and the notice is still shown.
    ASSERT_EQ (otherProcess.tryAcquire(), FileLock::Attempt::acquired);
    std::unique_ptr<OmnivexAudioProcessorEditor> editor (dynamic_cast<OmnivexAudioProcessorEditor*> (failed->createEditor()));
    auto& full = dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent());
    ASSERT_TRUE (failedModel.getVersionManager().isExtractionRunning());
    EXPECT_NE (full.getInstallErrorNotice(), nullptr);

    // Releasing the lock lets the install finish; the notice and the error text go, and the
    // version marker is written.
    otherProcess.release();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! failedModel.getVersionManager().isExtractionRunning(); }));
    EXPECT_EQ (full.getInstallErrorNotice(), nullptr);
    EXPECT_TRUE (failedModel.getFactoryInstallErrorText().isEmpty());
    EXPECT_TRUE (getSettingsFolder().getChildFile ("1.0.0").existsAsFile());
}

TEST_F (EditorFixture, AnEditorThatNeverShowsLeavesTheFirstStartAlone)
{
    // Hosts make editors they never show: to learn whether the plug-in has one, to ask its size,
    // to draw it into a picture. None reaches a display here.
    shellBoardingMarker().deleteFile();
    ensureBoardingImage();
    // A second round checks that the first editor left no boarding window due and no marker.
    for (int round = 0; round < 2; ++round)
    {
        auto editor = openEditor();
        editor->setSize (800, 500);
        // Drawing into a picture, as hosts do, must not count as being shown.
        editor->createComponentSnapshot (editor->getLocalBounds());
        deliverPostedMessages();
        EXPECT_EQ (editor->getBoardingWindow(), nullptr) << round;
        EXPECT_FALSE (model.isBoardingWindowDue()) << round;
        EXPECT_EQ (model.getMainScreenPage(), 0) << round;
    }
    EXPECT_FALSE (shellBoardingMarker().existsAsFile());
    EXPECT_FALSE (model.isBoardingWindowDue());
}

TEST_F (EditorFixture, DueBoardingWindowShowsAtTheNextLayoutAndOkClosesIt)
{
    ensureBoardingImage();
    // Without a demo file the window offers "OK" alone.
    model.setStringVariable ("demoFileName", {});
    model.setBoardingWindowDue (true);

    {
        auto editor = openEditor();
        // Shown at the window's first layout.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->getBoardingWindow() != nullptr; }));
        EXPECT_FALSE (model.isBoardingWindowDue());
        auto* boarding = dynamic_cast<BoardingWindow*> (editor->getBoardingWindow());
        ASSERT_NE (boarding, nullptr);
        EXPECT_EQ (boarding->getExampleButton(), nullptr);
        // The OK button is 80 x 40, centred and 50 pixels above the card's bottom: on a 500-wide
        // card its x is 210.
        EXPECT_EQ (boarding->getOkButton().getBounds(),
                   juce::Rectangle<int> (boarding->getCard().getWidth() / 2 - 40, boarding->getCard().getHeight() - 50, 80, 40));
        boarding->getOkButton().triggerClick();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return editor->getBoardingWindow() == nullptr; }));
    }
    // The first editor cleared the due flag, so a second editor shows no boarding window.
    auto second = openEditor();
    deliverPostedMessages();
    EXPECT_EQ (second->getBoardingWindow(), nullptr);
}

TEST_F (EditorFixture, ExampleChordsButtonLoadsTheDemoProgression)
{
    // The factory settings name a factory progression as the demo file.
    const auto demoName = model.getStringVariable ("demoFileName", {});
    const auto demo = getDataFolder().getChildFile ("chord progressions").getChildFile (demoName);
    ASSERT_TRUE (demo.existsAsFile()) << demo.getFullPathName();
    ensureBoardingImage();
    model.setBoardingWindowDue (true);
    auto editor = openEditor();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->getBoardingWindow() != nullptr; }));
    auto* boarding = dynamic_cast<BoardingWindow*> (editor->getBoardingWindow());
    ASSERT_NE (boarding->getExampleButton(), nullptr);
    EXPECT_EQ (boarding->getExampleButton()->getButtonText(), "Start with example chords");
    // With the example button present, OK moves to the left: x is half the card width minus 142.
    EXPECT_EQ (boarding->getOkButton().getX(), boarding->getCard().getWidth() / 2 - 142);
    boarding->getExampleButton()->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->getBoardingWindow() == nullptr; }));
    EXPECT_EQ (model.getGeneratorModel().getChordProgressionModel().toCpsText(), demo.loadFileAsString().trim());
    // After loading the demo progression the generator goes on to page 1, and the check waits for
    // it.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return model.getGeneratorModel().getPageIndex() == 1; }));
}

TEST_F (EditorFixture, ClosingTheEditorLeavesTheModelWithoutAWindow)
{
    {
        auto editor = openEditor();
        EXPECT_EQ (model.getWindow(), editor.get());
    }
    EXPECT_EQ (model.getWindow(), nullptr);
    // The default look-and-feel is the framework's again, not the closed window's.
    EXPECT_EQ (dynamic_cast<PluginLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    // Messages sent to the closed window's views arrive nowhere.
    model.getGeneratorModel().setPageIndex (1);
    // The test passes if the page change and this message, handled for 100 ms after the editor
    // closed, cause no crash.
    model.sendActionMessage ("calledByFullscreenPaint");
    pumpMessagesUntil ([] { return false; }, 100);
}

TEST_F (EditorFixture, OpensAndClosesSafelyWhileGenerationRuns)
{
    auto& generator = model.getGeneratorModel();
    generator.setPageIndex (2);
    const auto patches = generator.getPatches();
    ASSERT_FALSE (patches.isEmpty());
    for (int round = 0; round < 50; ++round)
    {
        auto editor = openEditor();
        // Every round asks for a pass over a few tiles while the window opens, lays out and goes.
        generator.resetGeneratedState();
        for (int i = 0; i < 6; ++i)
            patches[(round * 7 + i) % patches.size()]->setShowing (true);
        generator.startGeneration (true, true, false, {});
        editor->setSize (700 + round, 500);
        // Every fifth round pumps messages for 60 ms and the others for 5, so some rounds close
        // the editor while the pass is still running.
        pumpMessagesUntil ([] { return false; }, round % 5 == 0 ? 60 : 5);
    }
    // Stopping and then pumping for 50 ms lets the remaining messages arrive before the check for
    // no window.
    generator.stopGeneration();
    pumpMessagesUntil ([] { return false; }, 50);
    EXPECT_EQ (model.getWindow(), nullptr);
}
