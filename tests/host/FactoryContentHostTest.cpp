// The first instance a host creates on a clean machine installs the factory content.
#include "base/UserFolders.h"
#include "host/HostRunner.h"
#include "support/SoundFontFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P (Modules, FactoryContentHostTest, ::testing::ValuesIn (HostRunner::pluginPaths()),
                          [] (const ::testing::TestParamInfo<std::string>& info)
                          { return juce::File (info.param).getFileExtension().substring (1).toStdString(); });
