// The plug-in's editor, made by an instance in this process, in a real window on the display.
#include "core/OmnivexAudioProcessor.h"
#include "support/RealWindow.h"

#include <gtest/gtest.h>

TEST (EditorWindow, ShowsItsPixelsAndTakesInputInARealWindow)
{
    SKIP_WITHOUT_REAL_WINDOWS();
    OmnivexAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        RealWindow window (*editor, "Corvalis");
        ASSERT_TRUE (window.isShown());

        const auto shot = window.screenshot();
        EXPECT_EQ (shot.getBounds(), editor->getLocalBounds());
        EXPECT_GT (shareOfPixelsOtherThan (shot, juce::Colours::black), 0.5);

        // Input anywhere in it leaves it standing.
        const auto bounds = editor->getLocalBounds();
        EXPECT_TRUE (window.click (bounds.getCentre()));
        EXPECT_TRUE (window.click (bounds.getRelativePoint (0.1f, 0.1f), 1, 2));
        EXPECT_TRUE (window.drag (bounds.getRelativePoint (0.2f, 0.5f), bounds.getRelativePoint (0.7f, 0.4f)));
        EXPECT_TRUE (window.scroll (bounds.getCentre(), -2));
        RealWindow::pumpFor (50);
        EXPECT_TRUE (editor->isShowing());
    }
    editor.reset(); // before its processor
}
