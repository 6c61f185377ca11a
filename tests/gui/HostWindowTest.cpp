// The built modules' editors in real windows: corvalis-host --gui shows the editor while the
// transport plays in real time, as a DAW does, and the tests look at it and click into it from
// outside, through the display.
#include "DisplayWindowReader.h"
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "host/HostRunner.h"
#include "support/RealWindow.h"

#include <gtest/gtest.h>

namespace
{
/** A state as an instance saves it: a factory progression, an active patch, the patches page. */
bool writePlayingState (HostRunner& host, const juce::String& name)
{
    PluginModel model;
    auto& generator = model.getGeneratorModel();
    const auto cps = getDataFolder().getChildFile ("chord progressions/4 bars Minor pop 01.cps").loadFileAsString();
    generator.getChordProgressionModel().setFromCpsText (cps, false);
    generator.getChordProgressionModel().updateChordsAndScaleHash();
    if (generator.getNumPatches() > 0)
        generator.setActivePatchModel (generator.getPatches()[0]);
    auto state = generator.createStateXml();
    state->getChildByName ("general")->setAttribute ("currentPageIndex", 2);
    return host.writeGeneratorState (name, *state);
}

bool hasNoteOns (const HostRunner& host)
{
    return ! host.noteOns().empty();
}

class HostWindowTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_REAL_WINDOWS();
        ASSERT_TRUE (writePlayingState (host, "in.state"));
    }

    HostRunner host{ GetParam() };
};

class HostWindowVst3Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_REAL_WINDOWS();
        ASSERT_TRUE (writePlayingState (host, "in.state"));
    }

    HostRunner host{ CORVALIS_VST3_PATH };
};
} // namespace

TEST_P (HostWindowTest, TheEditorShowsInARealWindowWhileTheTransportPlays)
{
    ASSERT_EQ (host.run ({ "--gui", "--seconds", "2", "--state-xml", "in.state", "--screenshot-at", "1:shot.png",
                           "--window-id-out", "window.txt", "--midi-out", "out.mid" }),
               0)
        << host.output();

    const auto window = host.readWindowInfo ("window.txt");
    ASSERT_TRUE (window.has_value());
    EXPECT_FALSE (window->editor.isEmpty());

    // The window's pixels are the editor's, and the editor drew into them.
    const auto shot = juce::ImageFileFormat::loadFrom (host.file ("shot.png"));
    ASSERT_FALSE (shot.isNull());
    EXPECT_EQ (shot.getBounds(), window->editor);
    EXPECT_GT (shareOfPixelsOtherThan (shot, juce::Colours::black), 0.5);

    // It played meanwhile, and wrote what it played.
    EXPECT_TRUE (hasNoteOns (host));
    EXPECT_GT (host.file ("out.mid").getSize(), 0);
}

TEST_P (HostWindowTest, AWindowMadeHiddenStaysUnmappedWithTheEditorInsideUntilItShows)
{
    // As hosts do that build a plug-in's window before they show it: the plug-in's own window is
    // made and mapped inside the host's window, which stays off the display, not even a frame,
    // until the host shows it, three seconds into the run.
    constexpr double hiddenSeconds = 3.0;
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (host.start ({ "--gui", "--seconds", "4", "--state-xml", "in.state", "--window-hidden-for",
                               juce::String (hiddenSeconds), "--window-id-out", "window.txt" }));
    DisplayWindowReader display;
    unsigned long topLevel = 0, plugin = 0;
    ASSERT_TRUE (RealWindow::pumpUntil (
        [&]
        {
            topLevel = display.findWindowTitled ("Corvalis host");
            plugin = display.findWindowTakingDropsInside (topLevel);
            return plugin != 0 && display.getMapState (plugin) != DisplayWindowReader::MapState::unmapped;
        }))
        << host.finish() << host.output();
    EXPECT_EQ (display.getMapState (topLevel), DisplayWindowReader::MapState::unmapped);
    EXPECT_EQ (display.getMapState (plugin), DisplayWindowReader::MapState::unviewable);

    // The display shows both once the host shows its window, and not before.
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return display.isViewable (plugin); }));
    EXPECT_GE ((juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0, hiddenSeconds);
    EXPECT_EQ (host.finish(), 0) << host.output();
    const auto window = host.readWindowInfo ("window.txt");
    ASSERT_TRUE (window.has_value());
    EXPECT_EQ (window->window, topLevel);
}

INSTANTIATE_TEST_SUITE_P (Modules, HostWindowTest, ::testing::ValuesIn (HostRunner::pluginPaths()));

TEST_F (HostWindowVst3Test, ClicksDragsAndTheWheelIntoTheEditorWhilePlaying)
{
    ASSERT_TRUE (host.start ({ "--gui", "--seconds", "3", "--state-xml", "in.state", "--window-id-out", "window.txt" }));
    std::optional<HostWindowInfo> window;
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return (window = host.readWindowInfo ("window.txt")).has_value(); }, 30000))
        << host.finish();

    const auto id = juce::String (window->window);
    const auto at = [&] (float x, float y)
    {
        const auto p = window->editor.getRelativePoint (x, y);
        return juce::StringArray{ "mousemove", "--window", id, juce::String (p.x), juce::String (p.y) };
    };
    for (const auto& [x, y] : { std::pair{ 0.5f, 0.5f }, { 0.05f, 0.05f }, { 0.95f, 0.9f }, { 0.3f, 0.7f } })
    {
        auto click = at (x, y);
        click.addArray ({ "click", "1" });
        EXPECT_TRUE (RealWindow::runXdotool (click));
    }
    auto drag = at (0.2f, 0.3f);
    drag.addArray ({ "mousedown", "1" });
    drag.addArray (at (0.5f, 0.5f));
    drag.addArray (at (0.8f, 0.6f));
    drag.addArray ({ "mouseup", "1", "click", "--repeat", "3", "5", "click", "--repeat", "3", "4" });
    EXPECT_TRUE (RealWindow::runXdotool (drag));

    EXPECT_EQ (host.finish (20000), 0) << host.output();
    EXPECT_TRUE (hasNoteOns (host));
}

TEST_F (HostWindowVst3Test, TheEditorOpensAndClosesFiftyTimesWhilePlayingAndGenerating)
{
    // The run ends after the fiftieth close; every opening lays out the patches page, whose tiles ask for passes; --seconds only
    // bounds it.
    ASSERT_EQ (host.run ({ "--gui", "--seconds", "120", "--state-xml", "in.state", "--editor-open-close", "50" }), 0)
        << host.output();
    EXPECT_TRUE (hasNoteOns (host));
}
