#include "base/UserFolders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** Puts the process-wide folder state back after each test, so that running the whole binary in
    one process (rather than a test a process, as ctest does) gives each test the state a fresh
    process has. */
class ProcessStateReset : public ::testing::EmptyTestEventListener
{
    void OnTestEnd (const ::testing::TestInfo&) override { setCurrentPresetFolder (getPresetsFolder()); }
};
} // namespace

int main (int argc, char** argv)
{
    // Every test process gets a home of its own, so no test reads or writes the user's folders.
    TestHome::installForProcess();
    TestHome::keepOffOtherDisplays();

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new ProcessStateReset);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
