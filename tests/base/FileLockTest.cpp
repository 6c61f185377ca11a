/*
 * Tests FileLock with several lock objects on one path inside a single process. Only one object
 * holds the lock at a time, a holder asking again keeps it, and release leaves the lock file on
 * disk. A lock object that goes out of scope lets the lock go. A second test offers paths that
 * cannot be a regular lock file and expects unavailable, with nothing created through a symbolic
 * link. Each test works in its own folder under the test home, which is removed afterwards.
 */
#include "base/FileLock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class FileLockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A random 64-bit hex suffix gives each test its own folder, so runs never see each
        // other's lock files.
        folder = TestHome::folder().getChildFile ("locks-" + juce::String::toHexString (juce::Random().nextInt64()));
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace

TEST_F (FileLockTest, OneHolderAtATimeAndTheFileStaysForTheNext)
{
    const auto file = folder.getChildFile ("install.lock");
    // Two objects on one path act as two holders, so the lock has to exclude them from each other
    // even within one process.
    FileLock first (file), second (file);

    ASSERT_EQ (first.tryAcquire(), FileLock::Attempt::acquired);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (first.tryAcquire(), FileLock::Attempt::acquired) << "a holder asking again keeps it";
    EXPECT_EQ (second.tryAcquire(), FileLock::Attempt::heldElsewhere);
    EXPECT_FALSE (second.isHeld());

    first.release();
    EXPECT_TRUE (file.existsAsFile()) << "never removed: a waiter may have it open";
    EXPECT_EQ (second.tryAcquire(), FileLock::Attempt::acquired);
    EXPECT_EQ (first.tryAcquire(), FileLock::Attempt::heldElsewhere);
    {
        // The blocks bound each lock's lifetime. The first scoped lock fails while second holds.
        // The second scoped lock acquires, and its destruction must release the lock, which
        // first's final acquire relies on.
        FileLock scoped (file);
        EXPECT_EQ (scoped.tryAcquire(), FileLock::Attempt::heldElsewhere);
    }
    second.release();
    {
        FileLock scoped (file);
        EXPECT_EQ (scoped.tryAcquire(), FileLock::Attempt::acquired);
    }
    EXPECT_EQ (first.tryAcquire(), FileLock::Attempt::acquired) << "the holder that went let it go";
}

TEST_F (FileLockTest, APlaceThatIsNoRegularFileInAWritableFolderIsUnavailable)
{
    const auto outside = folder.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    const auto blockedFolder = folder.getChildFile ("settings");
    ASSERT_TRUE (blockedFolder.replaceWithText ("a file where the folder belongs"));
    const auto aFolder = folder.getChildFile ("folder.lock");
    ASSERT_TRUE (aFolder.createDirectory());
    const auto link = folder.getChildFile ("link.lock");
    ASSERT_TRUE (outside.getChildFile ("target.lock").createSymbolicLink (link, true));

    // Four places: a path below a regular file, a directory, a symbolic link to a missing file in
    // another folder, and a default-constructed File with no path.
    for (const auto& place : { blockedFolder.getChildFile ("install.lock"), aFolder, link, juce::File() })
    {
        FileLock lock (place);
        EXPECT_EQ (lock.tryAcquire(), FileLock::Attempt::unavailable) << place.getFullPathName();
        EXPECT_FALSE (lock.isHeld());
    }
    EXPECT_FALSE (outside.getChildFile ("target.lock").exists()) << "nothing is made through a link";
}
