/*
 * Checks that an open editor window whose sequencer screens are hidden changes no generated output
 * and builds nothing on those screens. runFactoryPass runs one generation pass on a fresh
 * processor, with or without a painted window, and collects each patch's MIDI bytes and the
 * model's change number so the two runs can be compared byte for byte. A second test opens and
 * closes the window 50 times while a background pass runs. Each time it expects exactly one
 * registered extra-data editor while open and none after closing. A third test binds a
 * MainScreenComponent directly and follows page changes through the message loop.
 */
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "support/TestSupport.h"
#include "ui/FullScreenComponent.h"
#include "ui/OmnivexAudioProcessorEditor.h"
#include "ui/sequencer/ExtraDataEditorRegistry.h"
#include "ui/sequencer/MainScreenComponent.h"

#include <gtest/gtest.h>

namespace
{
FullScreenComponent& fullScreenOf (juce::AudioProcessorEditor& editor)
{
    // Reference dynamic_casts throw std::bad_cast if the editor is not an
    // OmnivexAudioProcessorEditor, or if its full-screen component is not a FullScreenComponent.
    return dynamic_cast<FullScreenComponent&> (dynamic_cast<OmnivexAudioProcessorEditor&> (editor).getFullScreenComponent());
}

/** Opens the window the way a host does and paints it once (the first paint makes the extra-data editor). */
std::unique_ptr<juce::AudioProcessorEditor> openAndPaint (OmnivexAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    // The image matches the editor's size and starts cleared, since the last argument asks for a
    // cleared image.
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    juce::Graphics g (image);
    editor->paintEntireComponent (g, true);
    return editor;
}

// One MIDI file per patch, in the order getPatches returns them, plus the model's change number
// after the pass.
struct PassResult
{
    std::vector<juce::MemoryBlock> files;
    int changeNumber = 0;
};

/** One full generation pass over the factory library, with or without the window open. */
PassResult runFactoryPass (bool withWindow)
{
    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    // Both passes pin the creation time to the same value so it cannot differ between them.
    model.setCreationTimeForTesting (0.0);
    auto& generator = model.getGeneratorModel();
    generator.getChordProgressionModel().setExampleProgression();
    // The predicate is never true, so this just pumps messages for the whole timeout of 50.
    pumpMessagesUntil ([] { return false; }, 50);
    // Stops anything still generating, so only the pass below produces the compared files.
    generator.stopGeneration();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (withWindow)
        editor = openAndPaint (processor);
    pumpMessagesUntil ([] { return false; }, 50);
    generator.stopGeneration();
    // Reset after the window has opened, so both passes count changes from the same start.
    model.setInternalChangeNumber (0);

    generator.resetGeneratedState();
    generator.generateAllPatches (true, nullptr, {});
    // Whatever the pass announced reaches the hidden screens before the results are read.
    pumpMessagesUntil ([] { return false; }, 200);
    generator.stopGeneration();

    PassResult result;
    for (auto* patch : generator.getPatches())
    {
        juce::MemoryOutputStream out;
        // Writes each patch's MIDI as a format 1 file.
        patch->getMidiFile().writeTo (out, 1);
        result.files.push_back (out.getMemoryBlock());
    }
    result.changeNumber = model.getInternalChangeNumber();
    // Closes the window while the processor still lives; the result already holds its own copies
    // of the bytes.
    editor.reset();
    return result;
}
} // namespace

TEST (HiddenScreens, TheOpenWindowChangesNoGeneratedByte)
{
    const auto closed = runFactoryPass (false);
    const auto open = runFactoryPass (true);
    ASSERT_FALSE (closed.files.empty());
    ASSERT_EQ (open.files.size(), closed.files.size());
    for (size_t i = 0; i < closed.files.size(); ++i)
        EXPECT_TRUE (open.files[i] == closed.files[i]) << "patch " << i;
    EXPECT_EQ (open.changeNumber, closed.changeNumber);
}

TEST (HiddenScreens, OpeningAndClosingWhileGeneratingLeavesNothingBehind)
{
    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    auto& generator = model.getGeneratorModel();
    generator.getChordProgressionModel().setExampleProgression();

    // Fifty rounds of opening and closing, with a pass started before every opening.
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        // A pass due in the background at every opening.
        generator.resetGeneratedState();
        for (auto* patch : generator.getPatches())
            patch->setShowing (true);
        generator.startGeneration (true, true, false, {});

        auto editor = openAndPaint (processor);
        auto& full = fullScreenOf (*editor);
        // The first paint in openAndPaint makes this window's extra-data editor.
        EXPECT_EQ (countExtraDataComponents(), 1);
        // Hidden, the sequencer screens read no page: nothing is built on them.
        EXPECT_FALSE (full.getMainScreen().isBound());
        EXPECT_FALSE (full.getMainScreen().getPages().isBound());
        EXPECT_EQ (full.getMainScreen().getPresetsScreen().getTagBrowser(), nullptr);
        // Every tenth round moves to page cycle / 10, so pages 0 to 4 are visited.
        if (cycle % 10 == 0)
            model.setCurrentPage (cycle / 10, false);
        // Every fifth round waits 120 instead of 10, so some windows close early in the pass and
        // others later.
        pumpMessagesUntil ([] { return false; }, cycle % 5 == 0 ? 120 : 10);
        editor.reset();
        EXPECT_EQ (countExtraDataComponents(), 0);
    }
    // After the last close, waits up to 120000 for the background pass to end.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! generator.isGenerationRunning(); }, 120000));
    generator.stopGeneration();
    EXPECT_EQ (countExtraDataComponents(), 0);
}

TEST (HiddenScreens, ShownScreensBindToTheCurrentPageAndKeepItForAWrongIndex)
{
    PluginModel model;
    model.getGeneratorModel().stopGeneration();
    // Set before the screen exists, so bind must read the current page rather than follow a
    // message.
    model.setCurrentPage (3, false);
    MainScreenComponent screen (model);
    screen.setBounds (0, 0, 1100, 660);
    // Until bind is called, the page view is not bound.
    EXPECT_FALSE (screen.getPages().isBound());

    screen.bind();
    ASSERT_TRUE (screen.getPages().isBound());
    auto* view = screen.getPages().getPageView();
    EXPECT_EQ (&view->getPageModel(), model.getPage (3));
    // The bound page view has 30 rows, each showing the pattern of the same index on page 3.
    EXPECT_EQ (view->getBody().getNumRows(), 30);
    EXPECT_EQ (view->getBody().getRow (0)->getPattern(), model.getPage (3)->getPattern (0));

    model.setCurrentPage (5, false);
    // The page change reaches the view through the message loop, so the view is polled until it
    // switches.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return &view->getPageModel() == model.getPage (5); }));
    EXPECT_EQ (view->getBody().getRow (29)->getPattern(), model.getPage (5)->getPattern (29));
    EXPECT_EQ (view->getBody().getRow (0)->getStepRow().getColumn (0)->getStep(),
               model.getPage (5)->getPattern (0)->getSteps()[0]);

    // An index outside the pages is refused by the model and leaves the view on its page.
    EXPECT_FALSE (model.setCurrentPage (12, false));
    // Sending the message by hand makes the view re-read the current page, which is still 5.
    model.sendActionMessage ("pageChange");
    pumpMessagesUntil ([] { return false; }, 50);
    EXPECT_EQ (&view->getPageModel(), model.getPage (5));
    EXPECT_EQ (screen.getPages().getShownPageIndex(), 5);
}
