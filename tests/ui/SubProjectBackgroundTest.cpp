// The chord-transform editor's background: the theme picture the user chose in the window, else
// the engines' own background picture.
#include "base/EmbeddedResources.h"
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "core/PluginTheme.h"
#include "core/PluginWindow.h"
#include "generation/GeneratorModel.h"
#include "subprojects/SubProjectLyrandel.h"
#include "support/TestSupport.h"
#include "ui/SubProjectLyrandelComponent.h"

#include <gtest/gtest.h>

namespace
{
// The test picture is filled with this one colour, so any of its pixels can be compared to this
// exact value.
const juce::Colour themeColour (0xFF8A2B5C);

// Writes a one-colour theme picture, then installs a chord-transform engine with its editor into
// the model.
class ChordTransformBackground : public ::testing::Test
{
protected:
    ChordTransformBackground()
    {
        getThemesFolder().createDirectory();
        // At 40 by 30 the picture covers only the top-left corner, so x = 45 lies beside it.
        juce::Image image (juce::Image::RGB, 40, 30, false);
        image.clear (image.getBounds(), themeColour);
        juce::FileOutputStream out (themeFile());
        // FileOutputStream opens at the end of an existing file; truncating first makes the PNG
        // replace any earlier file instead of being appended to it.
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
        out.flush();

        model.getGeneratorModel().stopGeneration();
        auto owned = std::make_unique<SubProjectLyrandel> (model);
        engine = owned.get();
        // The raw pointers are taken before ownership moves to the model, which then keeps the
        // engine alive.
        editor = &SubProjectLyrandelComponent::attachTo (*engine);
        model.installSubProjectForTesting (std::move (owned));
    }

    ~ChordTransformBackground() override
    {
        // The window closes before the engine is removed. The picture and theme.xml are then
        // deleted, so later tests start without a chosen theme.
        window.reset();
        model.installSubProjectForTesting (nullptr);
        themeFile().deleteFile();
        getSettingsFolder().getChildFile ("theme.xml").deleteFile();
    }

    static juce::File themeFile() { return getThemesFolder().getChildFile ("Background Test.png"); }

    void openWindow() { window.reset (processor.createEditor()); }

    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    /** A corner of the editor that no widget covers. */
    static constexpr int x = 3, y = 3;

    OmnivexAudioProcessor processor;
    PluginModel& model = processor.getPluginModel();
    SubProjectLyrandel* engine = nullptr;
    SubProjectLyrandelComponent* editor = nullptr;
    std::unique_ptr<juce::AudioProcessorEditor> window;
};
} // namespace

TEST_F (ChordTransformBackground, WithoutAChosenThemeTheEnginesPictureIsDrawn)
{
    int size = 0;
    // The engine's own picture is loaded from the embedded resources, so the test can compare it
    // pixel by pixel.
    const auto* data = getEmbeddedResource ("backgroundSubProject_png", size);
    ASSERT_NE (data, nullptr);
    const auto picture = juce::ImageFileFormat::loadFrom (data, (size_t)size);

    // No window, or a window whose theme is "noTheme": the same picture.
    EXPECT_EQ (snapshot().getPixelAt (x, y), picture.getPixelAt (x, y));
    openWindow();
    ASSERT_EQ (model.getWindow()->getTheme().getCurrentThemeName(), "noTheme");
    const auto image = snapshot();
    EXPECT_EQ (image.getPixelAt (x, y), picture.getPixelAt (x, y));
    // x = 890 checks that the picture also reaches the far right of the editor.
    EXPECT_EQ (image.getPixelAt (890, y), picture.getPixelAt (890, y));
}

TEST_F (ChordTransformBackground, AChosenThemesPictureTakesItsPlace)
{
    openWindow();
    auto& theme = model.getWindow()->getTheme();
    // The theme is selected by the picture's file name without its extension.
    ASSERT_TRUE (theme.select ("Background Test", false));
    // The fill colour is read from the editor's look and feel, as it stands after the theme is
    // chosen.
    const auto fill = editor->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);

    const auto image = snapshot();
    EXPECT_EQ (image.getPixelAt (x, y), themeColour) << "the picture at the top left";
    EXPECT_EQ (image.getPixelAt (45, y), fill) << "beside the picture only the fill";
}
