// The editor opened, played and closed the way the plug-in formats' wrappers do it. In a Debug
// build these tests also check the framework's assertions (ctest fails them on any this process
// logs, HostRunner on any the host or the module logs).
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "host/HostRunner.h"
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

TEST_P (EditorHostTest, ASnapshotOfTheEditorLeavesTheFirstStartToAnEditorShown)
{
    // The editor is drawn into a picture and never reaches a display: the first-start
    // instructions are kept for the first editor a user sees.
    const auto marker = getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat");
    marker.deleteFile();
    ASSERT_EQ (host.run ({ "--seconds", "0.1", "--snapshot", "shot.png" }), 0) << host.output();
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (host.file ("shot.png")).isValid());
    EXPECT_FALSE (marker.existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (Modules, EditorHostTest, ::testing::ValuesIn (HostRunner::pluginPaths()));
