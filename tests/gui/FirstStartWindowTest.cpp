// The first-start instructions (the boarding window) as hosts come to an editor that a user sees:
// editors made and deleted unshown before one is shown, editors made hidden and shown later, two
// instances' editors at once. In this process in real windows, and through the built modules in
// corvalis-host --gui, whose window the display shows.
#include "DisplayWindowReader.h"
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "host/HostRunner.h"
#include "support/FirstStartPicture.h"
#include "support/RealWindow.h"
#include "support/TestSupport.h"
#include "ui/OmnivexAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace
{
juce::File firstStartMarker()
{
    return getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat");
}

std::unique_ptr<OmnivexAudioProcessorEditor> openFirstStartEditor (OmnivexAudioProcessor& processor)
{
    return std::unique_ptr<OmnivexAudioProcessorEditor> (dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
}

bool showsBoardingWindow (OmnivexAudioProcessorEditor& editor)
{
    return editor.getBoardingWindow() != nullptr && editor.getBoardingWindow()->isShowing();
}

struct FirstStartInProcess : ::testing::Test
{
    void SetUp() override
    {
        SKIP_WITHOUT_REAL_WINDOWS();
        firstStartMarker().deleteFile();
    }
};
} // namespace

TEST_F (FirstStartInProcess, AnEditorDeletedUnshownLeavesTheInstructionsToTheNextOneShown)
{
    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    {
        // As a host asks whether the plug-in has an editor: made, laid out and deleted.
        auto probe = openFirstStartEditor (processor);
        deliverPostedMessages();
        EXPECT_EQ (probe->getBoardingWindow(), nullptr);
    }
    EXPECT_FALSE (firstStartMarker().existsAsFile());
    EXPECT_FALSE (model.isBoardingWindowDue());
    EXPECT_EQ (model.getMainScreenPage(), 0);

    {
        auto editor = openFirstStartEditor (processor);
        RealWindow window (*editor, "Corvalis");
        ASSERT_TRUE (window.isShown());
        EXPECT_TRUE (RealWindow::pumpUntil ([&] { return showsBoardingWindow (*editor); }));
        EXPECT_TRUE (firstStartMarker().existsAsFile());
        EXPECT_EQ (model.getMainScreenPage(), 2);
    }

    // Spent: the next editor shown shows none.
    auto next = openFirstStartEditor (processor);
    RealWindow window (*next, "Corvalis");
    ASSERT_TRUE (window.isShown());
    deliverPostedMessages();
    EXPECT_EQ (next->getBoardingWindow(), nullptr);
}

TEST_F (FirstStartInProcess, AnEditorMadeHiddenShowsTheInstructionsWhenItShows)
{
    enum class ShownLater
    {
        window, // the host builds its window around the editor and shows it later
        editor  // the window shows, the editor in it is made visible later
    };
    for (const auto later : { ShownLater::window, ShownLater::editor })
    {
        SCOPED_TRACE (later == ShownLater::window ? "the window shown later" : "the editor shown later");
        firstStartMarker().deleteFile();
        OmnivexAudioProcessor processor;
        auto& model = processor.getPluginModel();
        auto editor = openFirstStartEditor (processor);
        RealWindow window (*editor, RealWindow::Hidden{}, "Corvalis");
        if (later == ShownLater::editor)
        {
            editor->setVisible (false);
            ASSERT_TRUE (window.show());
        }
        // In a window, laid out, not shown: nothing spent yet.
        ASSERT_NE (editor->getPeer(), nullptr);
        deliverPostedMessages();
        EXPECT_FALSE (firstStartMarker().existsAsFile());
        EXPECT_FALSE (model.isBoardingWindowDue());
        EXPECT_EQ (editor->getBoardingWindow(), nullptr);
        EXPECT_EQ (model.getMainScreenPage(), 0);

        if (later == ShownLater::window)
            ASSERT_TRUE (window.show());
        else
            editor->setVisible (true);
        EXPECT_TRUE (RealWindow::pumpUntil ([&] { return showsBoardingWindow (*editor); }));
        EXPECT_TRUE (firstStartMarker().existsAsFile());
        EXPECT_EQ (model.getMainScreenPage(), 2);
    }
}

TEST_F (FirstStartInProcess, OfTwoEditorsMadeBeforeEitherShowsTheFirstShownShowsTheInstructions)
{
    OmnivexAudioProcessor first, second;
    auto firstEditor = openFirstStartEditor (first);
    auto secondEditor = openFirstStartEditor (second);
    RealWindow firstWindow (*firstEditor, RealWindow::Hidden{}, "Corvalis 1");
    RealWindow secondWindow (*secondEditor, RealWindow::Hidden{}, "Corvalis 2");
    deliverPostedMessages();

    ASSERT_TRUE (secondWindow.show());
    EXPECT_TRUE (RealWindow::pumpUntil ([&] { return showsBoardingWindow (*secondEditor); }));
    EXPECT_TRUE (firstStartMarker().existsAsFile());

    // The marker is read when the editor shows, not when it was made.
    ASSERT_TRUE (firstWindow.show());
    deliverPostedMessages();
    EXPECT_EQ (firstEditor->getBoardingWindow(), nullptr);
    EXPECT_FALSE (first.getPluginModel().isBoardingWindowDue());
    EXPECT_EQ (first.getPluginModel().getMainScreenPage(), 0);
}

TEST_F (FirstStartInProcess, AMarkerThatCannotBeWrittenShowsTheInstructionsAgainNextTime)
{
    // A folder where the marker file belongs: it cannot be written, and nothing is said.
    ASSERT_TRUE (firstStartMarker().createDirectory());
    OmnivexAudioProcessor processor;
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE ("opening " + juce::String (opening + 1));
        auto editor = openFirstStartEditor (processor);
        RealWindow window (*editor, "Corvalis");
        ASSERT_TRUE (window.isShown());
        EXPECT_TRUE (RealWindow::pumpUntil ([&] { return showsBoardingWindow (*editor); }));
    }
    EXPECT_FALSE (firstStartMarker().existsAsFile());
    firstStartMarker().deleteRecursively();
}

namespace
{
/** The built modules in corvalis-host --gui, in a fresh home: the editor shows the choose page. */
class FirstStartHostTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_REAL_WINDOWS();
        firstStartMarker().deleteFile();
    }

    HostRunner host{ GetParam() };
};
} // namespace

TEST_P (FirstStartHostTest, TheFirstWindowShownShowsTheInstructionsWhateverTheHostDidBefore)
{
    struct Case
    {
        const char* what;
        juce::StringArray options;
        double hiddenSeconds;
    };
    const Case cases[] = {
        { "an editor made and deleted unshown first", { "--editor-probe" }, 0.0 },
        { "the window made hidden and shown later", { "--window-hidden-for", "3" }, 3.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        firstStartMarker().deleteFile();
        // The file system's clock, to the nanosecond, on a file written as the run starts.
        const auto startMark = host.file ("started");
        ASSERT_TRUE (startMark.replaceWithText ("now"));
        auto options = c.options;
        options.addArray ({ "--gui", "--seconds", "4", "--screenshot-at", "3.5:shot.png", "--window-id-out", "window.txt" });
        ASSERT_EQ (host.run (options), 0) << host.output();
        const auto window = host.readWindowInfo ("window.txt");
        ASSERT_TRUE (window.has_value());
        EXPECT_TRUE (showsFirstStartInstructionsOverTheChoosePage (juce::ImageFileFormat::loadFrom (host.file ("shot.png")),
                                                                   window->editor));
        ASSERT_TRUE (firstStartMarker().existsAsFile());
        // Written when the window showed, not when its editor was made.
        const auto written = std::filesystem::last_write_time (firstStartMarker().getFullPathName().toStdString())
                             - std::filesystem::last_write_time (startMark.getFullPathName().toStdString());
        EXPECT_GE (std::chrono::duration<double> (written).count(), c.hiddenSeconds);
    }
}

TEST_P (FirstStartHostTest, AnEditorInsideAWindowStillUnmappedShowsTheInstructionsOnlyOnceTheWindowShows)
{
    // The plug-in's window is made and mapped inside the host's window, which the host keeps
    // unmapped for three seconds: shown as far as the plug-in's framework knows, and only the
    // display says that nobody sees it.
    ASSERT_TRUE (host.start ({ "--gui", "--seconds", "4", "--window-hidden-for", "3", "--screenshot-at", "3.5:shot.png",
                               "--window-id-out", "window.txt" }));
    DisplayWindowReader display;
    unsigned long topLevel = 0;
    ASSERT_TRUE (RealWindow::pumpUntil (
        [&]
        {
            topLevel = display.findWindowTitled ("Corvalis host");
            const auto plugin = display.findWindowTakingDropsInside (topLevel);
            return plugin != 0 && display.getMapState (plugin) != DisplayWindowReader::MapState::unmapped;
        }))
        << host.finish() << host.output();
    ASSERT_EQ (display.getMapState (topLevel), DisplayWindowReader::MapState::unmapped)
        << "the host's window was on the display before the plug-in's window was in it";

    // Nothing spent while the window is off the display, however long the plug-in looks.
    bool writtenWhileHidden = false;
    ASSERT_TRUE (RealWindow::pumpUntil (
        [&]
        {
            writtenWhileHidden = writtenWhileHidden || (firstStartMarker().existsAsFile() && ! display.isViewable (topLevel));
            return display.isViewable (topLevel);
        }));
    EXPECT_FALSE (writtenWhileHidden);

    // Shown: the instructions show over the page, and the marker is written.
    ASSERT_EQ (host.finish(), 0) << host.output();
    EXPECT_TRUE (firstStartMarker().existsAsFile());
    const auto window = host.readWindowInfo ("window.txt");
    ASSERT_TRUE (window.has_value());
    EXPECT_TRUE (
        showsFirstStartInstructionsOverTheChoosePage (juce::ImageFileFormat::loadFrom (host.file ("shot.png")), window->editor));
}

INSTANTIATE_TEST_SUITE_P (Modules, FirstStartHostTest, ::testing::ValuesIn (HostRunner::pluginPaths()));
