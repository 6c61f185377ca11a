#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "core/VersionManager.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"
#include "ui/FullScreenComponent.h"
#include "ui/GeneratorViewWrapperComponent.h"
#include "ui/OmnivexAudioProcessorEditor.h"

#include <gtest/gtest.h>

/** Both chord pages as the editor draws them, with a factory progression loaded. With the
    environment variable CORVALIS_SNAPSHOT_DIR set, the pictures are written there as
    "choose-chords.png" and "edit-chords.png" (and twice as large) to look at. The README's
    pictures come from the real window (scripts/screenshots). */
TEST (ChordPagesSnapshot, BothPagesDrawTheirControlsOverTheBackground)
{
    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    model.setIntVariable ("uiWidth", 900);
    model.setIntVariable ("uiHeight", 510);
    model.setDoubleVariable ("uiScaleFactor", 1.0);
    // Not the first start: no boarding window over the pages.
    getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").create();
    model.getVersionManager().extractFactoryContentIfNeeded (true);

    const auto factoryFile = getDataFolder().getChildFile ("chord progressions").getChildFile ("4 bars Minor journey 01.cps");
    ASSERT_TRUE (factoryFile.existsAsFile());
    auto& generator = model.getGeneratorModel();
    ASSERT_TRUE (generator.getChordProgressionModel().loadProgressionFile (factoryFile));

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& view =
        dynamic_cast<FullScreenComponent&> (dynamic_cast<OmnivexAudioProcessorEditor&> (*editor).getFullScreenComponent())
            .getGeneratorView();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return view.getViewedComponent() == &view.getEditPage(); }));
    pumpMessagesUntil ([] { return false; }, 300);

    const auto folder = juce::SystemStats::getEnvironmentVariable ("CORVALIS_SNAPSHOT_DIR", {});
    auto shoot = [&] (const char* name)
    {
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        if (folder.isNotEmpty())
        {
            // Also twice the size, to look at the details.
            for (const auto& [scale, fileName] :
                 { std::pair (1.0f, juce::String (name)), std::pair (2.0f, juce::String (name).replace (".png", "@2x.png")) })
            {
                const auto file = juce::File (folder).getChildFile (fileName);
                file.deleteFile();
                juce::FileOutputStream out (file);
                EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (
                    scale == 1.0f ? image : editor->createComponentSnapshot (editor->getLocalBounds(), true, scale), out));
            }
        }
        return image;
    };

    // The host plays the first chord.
    auto& display = view.getEditPage().getDisplay();
    display.stopFollowingPlayer();
    display.followPlayer ({ 200, (int)display.getTimelineTicks(), true }, 0.0);
    const auto edit = shoot ("edit-chords.png");
    ASSERT_EQ (edit.getWidth(), 900);
    // The chords are drawn in the display (amber blocks), the OK button at the bottom right.
    int amber = 0;
    for (int y = 45; y < 440; ++y)
        for (int x = 15; x < 885; ++x)
            amber += edit.getPixelAt (x, y) == juce::Colour (0xFFC89F0E) ? 1 : 0;
    EXPECT_GT (amber, 2000);
    EXPECT_NE (edit.getPixelAt (835, 475), edit.getPixelAt (835, 500));

    generator.setPageIndex (0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return view.getViewedComponent() == &view.getChoosePage(); }));
    const auto choose = shoot ("choose-chords.png");
    const auto& back = view.getChoosePage().getBackButton();
    ASSERT_TRUE (back.isVisible());
    const auto centre = back.getBounds().getCentre();
    EXPECT_NE (choose.getPixelAt (centre.x - 100, centre.y), choose.getPixelAt (centre.x - 100, centre.y - 20));
}
