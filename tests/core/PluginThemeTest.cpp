/*
 * Tests PluginTheme's choice of a theme image from a themes folder and its record of that choice
 * in theme.xml in a settings folder. Each case builds both folders under a freshly named root and
 * points the theme at them before initialise; images are small PNGs written by addImage. Cases
 * cover the first start, a saved choice whose image is gone, a broken or foreign theme.xml, names
 * that lead out of the themes folder, a missing themes folder and a damaged image.
 */
#include "core/PluginTheme.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class Themes : public testing::Test
{
protected:
    void SetUp() override
    {
        // A random 64-bit hex suffix gives each case its own root, removed whole in TearDown.
        root = TestHome::folder().getChildFile ("themes-" + juce::String::toHexString (juce::Random().nextInt64()));
        themesFolder = root.getChildFile ("themes");
        settingsFolder = root.getChildFile ("settings");
        ASSERT_TRUE (themesFolder.createDirectory() && settingsFolder.createDirectory());
        theme.setFolders (themesFolder, settingsFolder);
    }
    void TearDown() override { root.deleteRecursively(); }

    // Writes a 4 by 3 PNG filled with colour, creating any subfolder in the path first.
    void addImage (const juce::String& relativePath, juce::Colour colour) const
    {
        juce::Image image (juce::Image::ARGB, 4, 3, true);
        image.clear (image.getBounds(), colour);
        const auto file = themesFolder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    juce::File themeXml() const { return settingsFolder.getChildFile ("theme.xml"); }
    juce::String savedName() const
    {
        const auto xml = juce::XmlDocument::parse (themeXml());
        return xml == nullptr ? juce::String ("<none>") : xml->getStringAttribute ("themeName");
    }

    juce::File root, themesFolder, settingsFolder;
    PluginTheme theme;
};

// Names come from images at any depth with only the extension removed, so "Dark.Night.png" is
// listed as "Dark.Night"; on a first start Standard is chosen and saved with a CRLF XML header.
TEST_F (Themes, FirstStartSelectsAndSavesStandard)
{
    addImage ("Standard.png", juce::Colours::red);
    addImage ("Dark.Night.png", juce::Colours::blue);
    addImage ("sub/Nested.png", juce::Colours::green);
    theme.initialise();

    auto names = theme.getThemeNames();
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Dark.Night", "Nested", "Standard" }));
    EXPECT_EQ (theme.getCurrentThemeName(), "Standard");
    EXPECT_EQ (theme.getThemeImage().getWidth(), 4);
    EXPECT_EQ (savedName(), "Standard");
    EXPECT_TRUE (themeXml().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    EXPECT_FALSE (theme.select ("Nested", true)) << "only images directly in the themes folder can be selected";
    EXPECT_TRUE (theme.select ("Dark.Night", true));
    EXPECT_EQ (savedName(), "Dark.Night");
}

// A saved name with no image leaves noTheme current and theme.xml unchanged.
TEST_F (Themes, SavedChoiceWithoutImageKeepsNoThemeAndTheFile)
{
    addImage ("Standard.png", juce::Colours::red);
    ASSERT_TRUE (themeXml().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<theme themeName=\"Gone\"/>\r\n"));
    const auto before = themeXml().loadFileAsString();

    theme.initialise();
    EXPECT_EQ (theme.getCurrentThemeName(), "noTheme");
    EXPECT_EQ (themeXml().loadFileAsString(), before);
}

// A wrong root element, text that is not XML, and a theme element without themeName are each
// treated as no saved choice, so Standard is chosen and written.
TEST_F (Themes, ForeignOrBrokenThemeFileCountsAsMissing)
{
    addImage ("Standard.png", juce::Colours::red);
    for (const auto* text : { "<other themeName=\"Standard\"/>", "not xml", "<theme/>" })
    {
        ASSERT_TRUE (themeXml().replaceWithText (text));
        PluginTheme fresh;
        fresh.setFolders (themesFolder, settingsFolder);
        fresh.initialise();
        EXPECT_EQ (fresh.getCurrentThemeName(), "Standard") << text;
        EXPECT_EQ (savedName(), "Standard") << text;
    }
}

TEST_F (Themes, NamesThatLeadOutOfTheThemesFolderAreRefused)
{
    addImage ("Standard.png", juce::Colours::red);
    juce::Image outside (juce::Image::ARGB, 2, 2, true);
    {
        juce::FileOutputStream out (root.getChildFile ("Outside.png"));
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (outside, out));
    }
    theme.initialise();

    // Each name leads out of the themes folder: relative climbs with either separator, or an
    // absolute path to an image beside it.
    for (const auto& name : { juce::String ("../Outside"), juce::String ("sub/../../Outside"), juce::String ("..\\Outside"),
                              root.getChildFile ("Outside").getFullPathName() })
    {
        // select refuses the name; loadSavedChoice still returns true for it but falls back to
        // Standard.
        EXPECT_FALSE (theme.select (name, true)) << name;
        ASSERT_TRUE (themeXml().replaceWithText ("<theme themeName=\"" + name + "\"/>"));
        EXPECT_TRUE (theme.loadSavedChoice());
        EXPECT_EQ (theme.getCurrentThemeName(), "Standard") << name;
    }
}

// With no themes folder nothing is listed, noTheme is current and no theme.xml is written.
TEST_F (Themes, MissingThemesFolderListsNothingAndWritesNothing)
{
    themesFolder.deleteRecursively();
    theme.initialise();
    EXPECT_TRUE (theme.getThemeNames().isEmpty());
    EXPECT_EQ (theme.getCurrentThemeName(), "noTheme");
    EXPECT_FALSE (themeXml().exists());
}
} // namespace

TEST_F (Themes, ADamagedThemePictureShowsNoPicture)
{
    addImage ("Standard.png", juce::Colours::red);
    const auto file = themesFolder.getChildFile ("Damaged.png");
    addImage ("Damaged.png", juce::Colours::blue);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // Cutting the last 6 bytes leaves a PNG that cannot decode: select still accepts the name but
    // the image is invalid, and selecting Standard afterwards gives a valid 4-pixel-wide image
    // again.
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize() - 6)); // cut off before its end
    theme.initialise();

    EXPECT_TRUE (theme.select ("Damaged", false));
    EXPECT_FALSE (theme.getThemeImage().isValid());
    EXPECT_TRUE (theme.select ("Standard", false));
    EXPECT_EQ (theme.getThemeImage().getWidth(), 4);
}
