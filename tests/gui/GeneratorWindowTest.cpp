// The generator window as a user meets it: the built modules' editor in the host's real window
// (size, page and background read from the display), and an editor of this process in a real
// window for what needs the models (scale, the settings error, the boarding window).
#include "base/EmbeddedResources.h"
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "host/HostRunner.h"
#include "support/RealWindow.h"
#include "support/TestSupport.h"
#include "ui/BoardingWindow.h"
#include "ui/OmnivexAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
// The marker file whose presence tells the editor that the boarding window was already shown. Each
// fixture creates it so editors open straight onto their page, and the boarding test deletes it
// first.
juce::File boardingMarker()
{
    return getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat");
}

/** A saved state that shows the page: a factory progression, no active patch. */
std::unique_ptr<juce::XmlElement> stateShowingPage (int pageIndex)
{
    // A fresh model's generator, so only the loaded factory progression and the page differ from
    // the defaults. The page is set on the serialized XML's "general" element rather than on the
    // model.
    PluginModel model;
    auto& generator = model.getGeneratorModel();
    const auto cps = getDataFolder().getChildFile ("chord progressions/4 bars Minor pop 01.cps").loadFileAsString();
    generator.getChordProgressionModel().setFromCpsText (cps, false);
    auto state = generator.createStateXml();
    state->getChildByName ("general")->setAttribute ("currentPageIndex", pageIndex);
    return state;
}

// A name that is not found gives an invalid juce::Image rather than a null pointer.
juce::Image embeddedImage (const char* name)
{
    int size = 0;
    const auto* data = getEmbeddedResource (name, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t)size) : juce::Image();
}

// Compares only red, green and blue, each within tolerance, and ignores alpha. For example, (100,
// 200, 50) against (103, 197, 50) passes at the default 3, but (104, 200, 50) fails.
bool closeTo (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// One page to check: its index, the embedded background it should show, and where to sample.
struct PageCase
{
    int index;
    const char* background;
    // Each point is read at the same coordinates in the screenshot and in the background image.
    // All the points lie inside 900 by 510.
    std::vector<juce::Point<int>> samples; // places no control of the page covers
};

const PageCase pageCases[] = {
    { 0, "bgCorvalisChoose_png", { { 880, 495 }, { 860, 400 }, { 60, 470 } } },
    { 1, "bgCorvalisEdit_png", { { 892, 300 }, { 7, 300 }, { 450, 504 } } },
    { 2, "bgCorvalisMain_png", { { 883, 250 }, { 378, 200 }, { 888, 505 } } },
};

class GeneratorWindowHostTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_REAL_WINDOWS();
        // Marks the boarding window as already shown, so it is absent from the screenshots.
        boardingMarker().create();
    }
};
} // namespace

TEST_P (GeneratorWindowHostTest, EachPageShowsItsBackgroundAtTheShippedSize)
{
    // Only a .vst3 module runs all three pages. Any other module runs page 2 alone, so each case
    // starts a host of its own.
    const bool vst3 = juce::String (GetParam()).endsWith (".vst3");
    for (const auto& page : pageCases)
    {
        // The second module once: its window and the patches page.
        if (! vst3 && page.index != 2)
            continue;
        SCOPED_TRACE ("page " + juce::String (page.index));
        HostRunner host{ GetParam() };
        ASSERT_TRUE (host.writeGeneratorState ("in.state", *stateShowingPage (page.index)));
        // A 2-second run with the screenshot taken at 1.5 s. window.txt receives the window ids
        // and the editor's rectangle that the checks below read.
        ASSERT_EQ (host.run ({ "--gui", "--seconds", "2", "--state-xml", "in.state", "--screenshot-at", "1.5:shot.png",
                               "--window-id-out", "window.txt" }),
                   0)
            << host.output();
        const auto window = host.readWindowInfo ("window.txt");
        ASSERT_TRUE (window.has_value());
        // The shipped size, which the sample points and background coordinates assume.
        EXPECT_EQ (window->editor.getWidth(), 900);
        EXPECT_EQ (window->editor.getHeight(), 510);

        const auto shot = juce::ImageFileFormat::loadFrom (host.file ("shot.png"));
        const auto background = embeddedImage (page.background);
        ASSERT_TRUE (shot.isValid());
        ASSERT_TRUE (background.isValid());
        for (const auto& p : page.samples)
            EXPECT_TRUE (closeTo (shot.getPixelAt (p.x, p.y), background.getPixelAt (p.x, p.y)))
                << p.toString() << ": " << shot.getPixelAt (p.x, p.y).toDisplayString (false) << " against "
                << background.getPixelAt (p.x, p.y).toDisplayString (false);
    }
}

INSTANTIATE_TEST_SUITE_P (Modules, GeneratorWindowHostTest, ::testing::ValuesIn (HostRunner::pluginPaths()));

namespace
{
struct InProcessWindow : ::testing::Test
{
    void SetUp() override
    {
        SKIP_WITHOUT_REAL_WINDOWS();
        boardingMarker().create();
    }

    std::unique_ptr<OmnivexAudioProcessorEditor> openEditor (OmnivexAudioProcessor& processor)
    {
        return std::unique_ptr<OmnivexAudioProcessorEditor> (
            dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
    }
};
} // namespace

TEST_F (InProcessWindow, SizeAndScaleOfTheRealWindow)
{
    struct Case
    {
        int width, height;
        double scale;
        int expectedWidth, expectedHeight;
    };
    // Each case is a stored size, a scale and the expected pixels. For example, 900 by 510 at 1.5
    // gives 1350 by 765 on the display.
    for (const auto& c : { Case{ 1400, 800, 1.0, 1400, 800 }, Case{ 900, 510, 1.5, 1350, 765 } })
    {
        OmnivexAudioProcessor processor;
        auto& model = processor.getPluginModel();
        model.setIntVariable ("uiWidth", c.width);
        model.setIntVariable ("uiHeight", c.height);
        model.setDoubleVariable ("uiScaleFactor", c.scale);
        auto editor = openEditor (processor);
        {
            RealWindow window (*editor, "Corvalis");
            ASSERT_TRUE (window.isShown());
            const auto shot = window.screenshot();
            EXPECT_EQ (shot.getWidth(), c.expectedWidth);
            EXPECT_EQ (shot.getHeight(), c.expectedHeight);
            // The content fills the scaled window: its bottom-right corner is the page's, not the
            // window colour around a smaller picture.
            const auto background = embeddedImage ("bgCorvalisChoose_png");
            // 20 and 15 pixels in from the screenshot's bottom-right corner. For the 1.5 case that
            // is (1330, 750). That maps back to 20 and 15 in from the background's corner, because
            // 20 * 900 / 900 = 20. The "|| c.width != 900" makes the check apply only to the
            // 900-wide case, and the tolerance of 12 allows for scaling.
            const auto corner = shot.getPixelAt (c.expectedWidth - 20, c.expectedHeight - 15);
            EXPECT_TRUE (closeTo (corner,
                                  background.getPixelAt (background.getWidth() - 20 * c.width / 900,
                                                         background.getHeight() - 15 * c.height / 510),
                                  12)
                         || c.width != 900)
                << corner.toDisplayString (false);
        }
        // The editor goes before its processor, after the window's scope has closed.
        editor.reset();
    }
}

TEST_F (InProcessWindow, BoardingWindowShowsOnceAndOkClosesIt)
{
    boardingMarker().deleteFile();
    OmnivexAudioProcessor processor;
    {
        auto editor = openEditor (processor);
        RealWindow window (*editor, "Corvalis");
        ASSERT_TRUE (window.isShown());
        // The boarding window appears only once the window shows, so this pumps rather than checks
        // once.
        ASSERT_TRUE (RealWindow::pumpUntil ([&] { return editor->getBoardingWindow() != nullptr; }));
        auto* boarding = dynamic_cast<BoardingWindow*> (editor->getBoardingWindow());
        // The factory settings name a demo progression, so the example chords are offered too.
        EXPECT_NE (boarding->getExampleButton(), nullptr);
        // Waits for the window to settle before clicking into it.
        ASSERT_TRUE (window.waitUntilAtRest());

        // A click outside the boarding window is held off; "OK" closes it.
        const auto ok = editor->getLocalArea (&boarding->getOkButton(), boarding->getOkButton().getLocalBounds()).getCentre();
        // (5, 5) is in the editor but outside the boarding window. The following check shows the
        // click did not close it.
        EXPECT_TRUE (window.click ({ 5, 5 }));
        RealWindow::pumpFor (50);
        EXPECT_NE (editor->getBoardingWindow(), nullptr);
        EXPECT_TRUE (window.click (ok));
        EXPECT_TRUE (RealWindow::pumpUntil ([&] { return editor->getBoardingWindow() == nullptr; }));
    }
    // A second editor of the same processor: the marker was written by the first showing, so no
    // boarding window comes.
    auto second = openEditor (processor);
    RealWindow window (*second, "Corvalis");
    ASSERT_TRUE (window.isShown());
    RealWindow::pumpFor (200);
    EXPECT_EQ (second->getBoardingWindow(), nullptr);
}

TEST_F (InProcessWindow, UnwritableSettingsFolderShowsTheErrorText)
{
    std::unique_ptr<OmnivexAudioProcessor> instance;
    // Only the processor's construction runs while the folder is unwritable. The editor is made
    // afterwards.
    ASSERT_TRUE (whileSettingsFolderIsUnwritable ([&] { instance = std::make_unique<OmnivexAudioProcessor>(); }));
    auto& broken = *instance;

    auto editor = openEditor (broken);
    RealWindow window (*editor, "Corvalis");
    ASSERT_TRUE (window.isShown());
    const auto shot = window.screenshot();
    // White text on the window colour across the middle, no page.
    int white = 0;
    // A full-width band from 20 rows above the middle to 80 below. At a height of 510 that is rows
    // 235 to 334. Pixels brighter than 0.85 are counted as text.
    for (int y = shot.getHeight() / 2 - 20; y < shot.getHeight() / 2 + 80; ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            white += shot.getPixelAt (x, y).getBrightness() > 0.85f ? 1 : 0;
    EXPECT_GT (white, 200);
    const auto background = embeddedImage ("bgCorvalisChoose_png");
    // (880, 495) is a sample point of the choose page. Differing there by more than 1 shows that
    // the page's background is not drawn.
    EXPECT_FALSE (closeTo (shot.getPixelAt (880, 495), background.getPixelAt (880, 495), 1));
}
