// The first instance a host creates on a clean machine installs the factory content; one that
// cannot says so, on the console and in the window.
#include "base/UserFolders.h"
#include "host/HostRunner.h"
#include "host/Unshare.h"
#include "support/SoundFontFixture.h"
#include "support/TestSupport.h"
#include "support/TextInk.h"
#include "ui/InstallErrorNotice.h"
#include "ui/PluginLookAndFeel.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
class FactoryContentHostTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override { TestHome::remove (getProductFolder()); }
    void TearDown() override { TestHome::remove (getProductFolder()); }

    HostRunner host{ GetParam() };
};
} // namespace

TEST_P (FactoryContentHostTest, FirstLoadInstallsAndLaterLoadsLeaveItAlone)
{
    ASSERT_EQ (host.run ({ "--info", "--seconds", "0" }), 0) << host.output();
    const auto marker = getSettingsFolder().getChildFile ("1.0.0");
    EXPECT_EQ (marker.loadFileAsString(), "true");
    EXPECT_TRUE (getDataFolder().getChildFile ("sounds/Grand Piano.sf3").existsAsFile());
    EXPECT_FALSE (getSettingsFolder().getChildFile ("testWrite").exists()) << "the write check leaves nothing behind";
    for (const auto* folder : { "patterns", "presets", "presets_new", "themes", "data/chord progressions" })
        EXPECT_TRUE (getProductFolder().getChildFile (folder).isDirectory()) << folder;

    // The user puts a SoundFont of their own in its place (one that loads: the later load reads it).
    const auto userChange = getDataFolder().getChildFile ("sounds/Grand Piano.sf3");
    ASSERT_TRUE (writeSineSoundFont (userChange));
    juce::MemoryBlock written;
    ASSERT_TRUE (userChange.loadFileAsData (written));
    ASSERT_EQ (host.run ({ "--seconds", "0.1" }), 0) << host.output();
    juce::MemoryBlock after;
    EXPECT_TRUE (userChange.loadFileAsData (after));
    EXPECT_TRUE (after == written);
}

/** The rows of the picture across which the notice's card lies as one colour, its own
    background, from inside its left edge to inside its right one (the card centred). */
int rowsOfTheNoticesCard (const juce::Image& picture, juce::Colour card)
{
    const auto left = (picture.getWidth() - InstallErrorNotice::cardWidth) / 2 + 1;
    const auto right = left + InstallErrorNotice::cardWidth - 2;
    int rows = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
    {
        bool plain = true;
        for (int x = left; x < right && plain; ++x)
            plain = picture.getPixelAt (x, y) == card;
        rows += plain ? 1 : 0;
    }
    return rows;
}

/** The words that run the host with the data folder read-only (a bind mount in a mount namespace
    of its own); nothing, with why, where no namespace can be made. */
std::optional<juce::StringArray> withTheDataFolderReadOnly (juce::String& why)
{
    return Unshare::withMounts ("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\"", getDataFolder(), why);
}

/** The lines of the host's output that tell of a failed factory install. */
juce::StringArray installFailureLines (const juce::String& output)
{
    juce::StringArray told;
    for (const auto& text : juce::StringArray::fromLines (output))
        if (text.contains ("could not be installed"))
            told.add (text.trim());
    return told;
}

TEST_P (FactoryContentHostTest, AFirstLoadThatCannotInstallSaysSoOnceOnTheConsoleAndTheNextLoadInstalls)
{
    juce::String why;
    const auto readOnlyData = withTheDataFolderReadOnly (why);
    if (! readOnlyData)
        GTEST_SKIP() << "This machine cannot make a mount namespace, so no data folder is read-only here: " << why;
    ASSERT_TRUE (getDataFolder().createDirectory());

    // A host that never opens the editor.
    host.runBehind (*readOnlyData);
    ASSERT_EQ (host.run ({ "--info", "--seconds", "0.1" }), 0) << host.output();
    EXPECT_EQ (installFailureLines (host.output()),
               juce::StringArray ("Corvalis: the factory content could not be installed in " + getDataFolder().getFullPathName()
                                  + ": the folder cannot be written; the next start will try again."))
        << host.output();
    EXPECT_FALSE (getSettingsFolder().getChildFile ("1.0.0").exists());

    // The next load, with the folder writable: the content arrives, and nothing is told.
    host.runBehind ({});
    ASSERT_EQ (host.run ({ "--info", "--seconds", "0" }), 0) << host.output();
    EXPECT_EQ (installFailureLines (host.output()), juce::StringArray()) << host.output();
    EXPECT_EQ (getSettingsFolder().getChildFile ("1.0.0").loadFileAsString(), "true");
    EXPECT_TRUE (getDataFolder().getChildFile ("sounds/Grand Piano.sf3").existsAsFile());
}

TEST_P (FactoryContentHostTest, TheWindowOfAnInstanceThatCouldNotInstallShowsTheNotice)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the display's libraries are not instrumented: the sanitizer flavours open editors headless";
#endif
    juce::String why;
    const auto readOnlyData = withTheDataFolderReadOnly (why);
    if (! readOnlyData)
        GTEST_SKIP() << "This machine cannot make a mount namespace, so no data folder is read-only here: " << why;
    ASSERT_TRUE (getDataFolder().createDirectory());

    // The editor as the display shows it, after a run whose instance could not install.
    host.runBehind (*readOnlyData);
    host.useOwnDisplay();
    const auto shot = host.file ("notice.png");
    const auto exitCode = host.run ({ "--snapshot", shot.getFullPathName(), "--seconds", "0.2" });
    if (host.noDisplay())
        GTEST_SKIP() << "no Xvfb and openbox on this machine: the snapshot needs a display";
    ASSERT_EQ (exitCode, 0) << host.output();
    EXPECT_EQ (installFailureLines (host.output()).size(), 1) << host.output();

    const auto picture = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_TRUE (picture.isValid());
    PluginLookAndFeel lookAndFeel;
    const auto card = lookAndFeel.findColour (juce::AlertWindow::backgroundColourId);
    EXPECT_GE (rowsOfTheNoticesCard (picture, card), 20) << "the notice's card in the window";
    const auto middle =
        juce::Rectangle<int> (InstallErrorNotice::cardWidth - 40, 60).withCentre (picture.getBounds().getCentre());
    EXPECT_GT (TextInk::strongestContrast (picture, middle), 7.0) << "its text, white on the card";
}

INSTANTIATE_TEST_SUITE_P (Modules, FactoryContentHostTest, ::testing::ValuesIn (HostRunner::pluginPaths()),
                          [] (const ::testing::TestParamInfo<std::string>& info)
                          { return juce::File (info.param).getFileExtension().substring (1).toStdString(); });
