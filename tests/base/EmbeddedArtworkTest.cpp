/*
 * Checks the resources compiled into the binary by looking each one up by name and decoding it as
 * the kind its table row gives. Pictures must match exact pixel sizes, icons must parse as SVG and
 * fonts must load as typefaces. A second test compares the three page backgrounds pairwise at
 * chosen pixels. A third opens the embedded zip archive and decodes one picture from inside it.
 * All lookups go through resourceBytes, which copies the bytes into a MemoryBlock, and pictures go
 * through decodeImage, which lets the framework pick the format from the bytes.
 */
#include "base/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Copies the named resource into a block the caller owns. An unknown name gives a null pointer and
// so an empty block, which the tests catch by its size of zero.
juce::MemoryBlock resourceBytes (const char* name)
{
    int size = 0;
    const auto* data = getEmbeddedResource (name, size);
    return data == nullptr ? juce::MemoryBlock() : juce::MemoryBlock (data, (size_t)size);
}

// Gives an invalid image when no registered format recognises the bytes, so callers check isValid
// before reading sizes.
juce::Image decodeImage (const juce::MemoryBlock& bytes)
{
    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

enum class Kind
{
    picture,
    icon,
    font
};

// One row of the table: width and height are read only for pictures and fontStyle only for fonts,
// and a row leaves the fields it does not use null or zero.
struct Artwork
{
    const char* name;
    Kind kind;
    const char* fontStyle = nullptr;
    int width = 0, height = 0;
};

// Names must match the embedded names exactly, since lookup is by exact name. The 1x pictures
// share a stem with a 256-pixel one, and every size here is checked exactly.
const Artwork artwork[] = {
    { "bgCorvalisChoose_png", Kind::picture, nullptr, 900, 510 },
    { "bgCorvalisEdit_png", Kind::picture, nullptr, 900, 510 },
    { "bgCorvalisMain_png", Kind::picture, nullptr, 900, 510 },
    { "backgroundSubProject_png", Kind::picture, nullptr, 1100, 660 },
    { "more_background_png", Kind::picture, nullptr, 900, 460 },
    { "cover_png", Kind::picture, nullptr, 300, 154 },
    { "presetsinfo_png", Kind::picture, nullptr, 450, 186 },
    { "packagesViewAll_png", Kind::picture, nullptr, 300, 154 },
    { "poweroff_png", Kind::picture, nullptr, 256, 256 },
    { "signoutalt_png", Kind::picture, nullptr, 256, 256 },
    { "link_png", Kind::picture, nullptr, 256, 256 },
    { "link_1x_png", Kind::picture, nullptr, 16, 16 },
    { "exchangealt_png", Kind::picture, nullptr, 256, 256 },
    { "exchangealt_1x_png", Kind::picture, nullptr, 16, 16 },
    { "arrowright_png", Kind::picture, nullptr, 256, 256 },
    { "arrowright_1x_png", Kind::picture, nullptr, 16, 16 },
    { "arrowright_stop_png", Kind::picture, nullptr, 256, 256 },
    { "arrowright_stop_1x_png", Kind::picture, nullptr, 16, 16 },
    { "music_png", Kind::picture, nullptr, 256, 256 },
    { "music_1x_png", Kind::picture, nullptr, 11, 11 },
    { "volumedown_png", Kind::picture, nullptr, 256, 256 },
    { "volumedown_1x_png", Kind::picture, nullptr, 16, 16 },
    { "iconCog_svg", Kind::icon },
    { "iconDice_svg", Kind::icon },
    { "iconFolderOpen_svg", Kind::icon },
    { "iconArrowLeft_svg", Kind::icon },
    { "iconArrowRight_svg", Kind::icon },
    { "iconArrowUp_svg", Kind::icon },
    { "iconArrowDown_svg", Kind::icon },
    { "iconClipboard_svg", Kind::icon },
    { "iconSoundSelect_svg", Kind::icon },
    { "poweroff_svg", Kind::icon },
    { "signoutalt_svg", Kind::icon },
    { "exchangealt_svg", Kind::icon },
    { "arrowright_svg", Kind::icon },
    { "arrowright_stop_svg", Kind::icon },
    { "music_svg", Kind::icon },
    { "volumedown_svg", Kind::icon },
    { "OpenSansRegular_ttf", Kind::font, "Regular" },
    { "OpenSansSemiBold_ttf", Kind::font, "Semibold" },
    { "uiFontBold_ttf", Kind::font, "Bold" },
};

// Places of each page's background that no control of that page covers; a page can be told
// from the others by its pixels there.
struct PageSamples
{
    const char* name;
    juce::Point<int> points[3];
};

const PageSamples pageSamples[] = {
    { "bgCorvalisChoose_png", { { 880, 495 }, { 860, 400 }, { 60, 470 } } },
    { "bgCorvalisEdit_png", { { 892, 300 }, { 7, 300 }, { 450, 504 } } },
    { "bgCorvalisMain_png", { { 883, 250 }, { 378, 200 }, { 888, 505 } } },
};
} // namespace

TEST (EmbeddedArtwork, EveryPieceDecodesAsWhatItIs)
{
    for (const auto& piece : artwork)
    {
        SCOPED_TRACE (piece.name);
        const auto bytes = resourceBytes (piece.name);
        // An ASSERT inside the loop ends the whole test body, so a missing piece leaves the
        // entries after it unchecked; SCOPED_TRACE puts the piece's name in the message.
        ASSERT_GT (bytes.getSize(), 0u);

        switch (piece.kind)
        {
            case Kind::picture:
            {
                const auto image = decodeImage (bytes);
                ASSERT_TRUE (image.isValid());
                EXPECT_EQ (image.getWidth(), piece.width);
                EXPECT_EQ (image.getHeight(), piece.height);
                // Drawn, not blank: some pixel is opaque.
                bool opaque = false;
                // Stops at the first pixel with alpha 255. A picture that is blank or only partly
                // transparent scans every pixel and fails.
                for (int y = 0; y < image.getHeight() && ! opaque; ++y)
                    for (int x = 0; x < image.getWidth() && ! opaque; ++x)
                        opaque = image.getPixelAt (x, y).getAlpha() == 255;
                EXPECT_TRUE (opaque);
                break;
            }
            case Kind::icon:
            {
                const auto xml = juce::parseXML (bytes.toString());
                ASSERT_NE (xml, nullptr);
                const auto drawable = juce::Drawable::createFromSVG (*xml);
                ASSERT_NE (drawable, nullptr);
                const auto bounds = drawable->getDrawableBounds();
                // Both sides of the drawable bounds must exceed 100 units, which rejects an SVG
                // that parses but draws nothing or only a tiny shape.
                EXPECT_GT (bounds.getWidth(), 100.0f);
                EXPECT_GT (bounds.getHeight(), 100.0f);
                break;
            }
            case Kind::font:
            {
                // Builds the typeface from the bytes in memory without installing it. The family
                // name and the style string from the table must then match exactly.
                const auto typeface = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
                ASSERT_NE (typeface, nullptr);
                EXPECT_EQ (typeface->getName(), "Open Sans");
                EXPECT_EQ (typeface->getStyle(), piece.fontStyle);
                // Measures a word at height 14. A width above 20 shows that the glyphs have real
                // advances.
                EXPECT_GT (juce::Font (typeface).withHeight (14.0f).getStringWidthFloat ("Corvalis"), 20.0f);
                break;
            }
        }
    }
}

TEST (EmbeddedArtwork, EachPageBackgroundDiffersFromTheOthersAtItsSamplePoints)
{
    // Visits each ordered pair of different pages, 3 × 2 = 6 pairs, and compares them at the first
    // page's three points, so 18 pixel comparisons in all. Both images are decoded again for every
    // pair.
    for (const auto& page : pageSamples)
        for (const auto& other : pageSamples)
            if (&page != &other)
            {
                const auto mine = decodeImage (resourceBytes (page.name));
                const auto theirs = decodeImage (resourceBytes (other.name));
                // Every point must lie inside both images. All three pages are 900 by 510 in the
                // table above, and each sample point lies within that.
                for (const auto& p : page.points)
                    EXPECT_NE (mine.getPixelAt (p.x, p.y), theirs.getPixelAt (p.x, p.y))
                        << page.name << " and " << other.name << " at " << p.toString();
            }
}

TEST (EmbeddedArtwork, BoardingImageIsInTheFactoryDataFolder)
{
    // The first-start window shows this image from the installed factory content.
    const auto zipBytes = resourceBytes ("factorydataCorvalis_zip");
    // With false, the stream reads zipBytes in place without a copy, so zipBytes has to outlive
    // zipStream and zip.
    juce::MemoryInputStream zipStream (zipBytes, false);
    juce::ZipFile zip (zipStream);
    const auto* entry = zip.getEntry ("data/boardingInstructions.png");
    ASSERT_NE (entry, nullptr);
    // The entry stream belongs to the caller, hence the unique_ptr.
    std::unique_ptr<juce::InputStream> pngStream (zip.createStreamForEntry (*entry));
    ASSERT_NE (pngStream, nullptr);
    // A failed decode gives an invalid image of width zero, so the size checks below also fail for
    // an entry that is not a readable picture.
    const auto boarding = juce::ImageFileFormat::loadFrom (*pngStream);
    EXPECT_EQ (boarding.getWidth(), 600);
    EXPECT_EQ (boarding.getHeight(), 340);
}
