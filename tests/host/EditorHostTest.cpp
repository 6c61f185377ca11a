// The editor opened, played and closed the way the plug-in formats' wrappers do it. In a Debug
// build these tests also check the framework's assertions (ctest fails them on any this process
// logs, HostRunner on any the host or the module logs).
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "host/HostRunner.h"
#include "support/FirstStartPicture.h"
#include "ui/sequencer/ExtraDataEditorRegistry.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
/** A state as an instance saves it: a factory progression, an active patch, the patches page. */
bool writeEditorHostState (HostRunner& host, const juce::String& name)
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

class EditorHostTest : public ::testing::TestWithParam<std::string>
{
protected:
    HostRunner host{ GetParam() };
};

/** While it lives, another thread is the message thread and runs the dispatch loop, as the
    thread a plug-in module starts for itself is until the host hands it its own run loop; the
    test's thread then reaches the message thread's objects only under the message manager's lock. */
class EditorHostForeignMessageThread
{
public:
    EditorHostForeignMessageThread()
    {
        std::promise<void> running;
        thread = std::thread (
            [&running]
            {
                auto* messageManager = juce::MessageManager::getInstance();
                messageManager->setCurrentThreadAsMessageThread();
                running.set_value();
                messageManager->runDispatchLoop();
            });
        running.get_future().wait();
    }

    ~EditorHostForeignMessageThread()
    {
        juce::MessageManager::getInstance()->stopDispatchLoop();
        thread.join();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

private:
    std::thread thread;
};
} // namespace

TEST (EditorHost, TheEditorIsMadeDrawnAndDeletedOnTheHostsThreadUnderTheMessageManagersLock)
{
    // As the VST3 wrapper does on Linux: it makes the editor and deletes it on the host's thread,
    // holding the message manager's lock, while the message thread may be another one.
    OmnivexAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    {
        const EditorHostForeignMessageThread messageThread;
        {
            const juce::MessageManagerLock lock;
            ASSERT_FALSE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            editor.reset (processor.createEditor());
            ASSERT_NE (editor, nullptr);
            // Drawn once, the window registers its extra-data editor.
            editor->createComponentSnapshot (editor->getLocalBounds());
            EXPECT_EQ (countExtraDataComponents(), 1);
        }
        {
            const juce::MessageManagerLock lock;
            editor.reset();
            EXPECT_EQ (countExtraDataComponents(), 0);
        }
    }
}

TEST_P (EditorHostTest, TheEditorOpensWhileTheTransportPlaysAndClosesCleanly)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the display's libraries are not instrumented: the sanitizer flavours open editors headless";
#endif
    ASSERT_TRUE (writeEditorHostState (host, "in.state"));
    host.useOwnDisplay();
    // The window opens with the host, stays while the transport plays two seconds, and is closed
    // as the host ends.
    const auto exitCode = host.run ({ "--gui", "--seconds", "2", "--state-xml", "in.state" });
    if (host.noDisplay())
        GTEST_SKIP() << "no Xvfb and openbox on this machine: the editor needs a display";
    ASSERT_EQ (exitCode, 0) << host.output();
    EXPECT_FALSE (host.noteOns().empty());
}

namespace
{
/** The share of the pixels of two pictures of one size whose colours lie further apart than the
    tolerance in a channel; all of them when the sizes differ. */
double shareOfPixelsApart (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (a.isNull() || a.getBounds() != b.getBounds())
        return 1.0;
    int apart = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                ++apart;
        }
    return apart / static_cast<double> (a.getWidth() * a.getHeight());
}

juce::File editorHostFirstStartMarker()
{
    return getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat");
}
} // namespace

TEST_P (EditorHostTest, ASnapshotIsTheEditorAsTheDisplayShowsIt)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the display's libraries are not instrumented: the sanitizer flavours open editors headless";
#endif
    // The first start spent, the editor shows the choose page of a fresh instance, alone.
    ASSERT_TRUE (editorHostFirstStartMarker().create());
    host.useOwnDisplay();
    const auto exitCode = host.run ({ "--seconds", "0.1", "--snapshot", "shot.png" });
    if (host.noDisplay())
        GTEST_SKIP() << "no Xvfb and openbox on this machine: the snapshot needs a display";
    ASSERT_EQ (exitCode, 0) << host.output();

    // The module's editor drew what the same editor draws here, in this process.
    const auto shot = juce::ImageFileFormat::loadFrom (host.file ("shot.png"));
    OmnivexAudioProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto drawn = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_FALSE (shot.isNull());
    EXPECT_EQ (shot.getBounds(), drawn.getBounds());
    EXPECT_LT (shareOfPixelsApart (shot, drawn, 8), 0.02);
}

TEST_P (EditorHostTest, ASnapshotOnAFreshMachineShowsTheFirstStartInstructions)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the display's libraries are not instrumented: the sanitizer flavours open editors headless";
#endif
    // The snapshot shows the editor on a display: for the plug-in it is the first editor shown.
    editorHostFirstStartMarker().deleteFile();
    host.useOwnDisplay();
    const auto exitCode = host.run ({ "--seconds", "0.1", "--snapshot", "shot.png" });
    if (host.noDisplay())
        GTEST_SKIP() << "no Xvfb and openbox on this machine: the snapshot needs a display";
    ASSERT_EQ (exitCode, 0) << host.output();
    EXPECT_TRUE (editorHostFirstStartMarker().existsAsFile());
    const auto shot = juce::ImageFileFormat::loadFrom (host.file ("shot.png"));
    EXPECT_TRUE (showsFirstStartInstructionsOverTheChoosePage (shot, shot.getBounds()));
}

TEST_P (EditorHostTest, ASnapshotWithoutADisplaySaysItNeedsOneAndShowsNothing)
{
    // This process names no display of its own (TestHome::keepOffOtherDisplays), nor does the host.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) != ":headless-test-process")
        GTEST_SKIP() << "this process runs on a display";
    editorHostFirstStartMarker().deleteFile();
    EXPECT_EQ (host.run ({ "--seconds", "0.1", "--snapshot", "shot.png" }), 1);
    EXPECT_TRUE (host.output().contains ("--snapshot needs an X display")) << host.output();
    EXPECT_FALSE (host.file ("shot.png").exists());
    EXPECT_FALSE (editorHostFirstStartMarker().existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (Modules, EditorHostTest, ::testing::ValuesIn (HostRunner::pluginPaths()));
