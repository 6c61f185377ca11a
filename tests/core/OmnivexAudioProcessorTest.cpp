#include "core/OmnivexAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
/** Files another thread of ours opened while the editor was made, and whose descriptors were
    closed (or made to name another file) under it meanwhile. */
int filesLostWhileTheEditorIsMade()
{
    OmnivexAudioProcessor processor;
    const auto file = juce::File::createTempFile ("open while the editor is made");
    file.replaceWithText ("x");
    const auto path = file.getFullPathName().toStdString();

    // As the SoundFont loader and the factory install do, on threads of their own.
    std::atomic<bool> stop{ false };
    std::atomic<int> lost{ 0 };
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back (
            [&]
            {
                while (! stop)
                {
                    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
                    struct stat first
                    {
                    }, now{};
                    bool held = ::fstat (fd, &first) == 0;
                    for (int i = 0; i < 4 && held; ++i)
                        held = ::fstat (fd, &now) == 0 && now.st_ino == first.st_ino && now.st_dev == first.st_dev;
                    if (! held)
                    {
                        ++lost; // the number is somebody else's now: it is not closed here
                        continue;
                    }
                    ::close (fd);
                }
            });
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    stop = true;
    for (auto& reader : readers)
        reader.join();
    editor.reset();
    file.deleteFile();
    return lost;
}

const char* const oneRoundVariable = "CORVALIS_EDITOR_FILES_ROUND";
} // namespace

// On Linux the framework, when it first makes its desktop, runs gsettings to read the desktop's
// theme and scale, and closes the descriptor of each one's output twice. A file another thread
// opens between the two closes is closed under it: a SoundFont failed to load that way. The
// desktop is there before the processor starts any thread of ours, so making the editor runs no
// such program. Each round is a process of its own (the desktop is made once in a process); the
// window between the two closes is narrow, so a few rounds are run.
TEST (OmnivexAudioProcessor, MakingTheEditorClosesNoFileAnotherThreadHasOpen)
{
    if (juce::SystemStats::getEnvironmentVariable (oneRoundVariable, {}).isNotEmpty())
    {
        EXPECT_EQ (filesLostWhileTheEditorIsMade(), 0);
        return;
    }

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const juce::String filter = juce::String ("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    ::setenv (oneRoundVariable, "1", 1);
    int failedRounds = 0;
    for (int round = 0; round < 16; ++round)
    {
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray{ self, filter }, 0));
        ASSERT_TRUE (process.waitForProcessToFinish (60000));
        if (process.getExitCode() != 0)
            ++failedRounds;
    }
    ::unsetenv (oneRoundVariable);
    EXPECT_EQ (failedRounds, 0);
}
