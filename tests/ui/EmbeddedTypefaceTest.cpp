// The embedded face read without the framework's list of system fonts draws exactly what the
// framework's own reading of the same data draws.
#include "ui/EmbeddedTypeface.h"
#include "base/EmbeddedResources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Draws in white on a cleared RGB image 900 wide and twice the font height tall, 3 pixels in from
// the left and centred vertically. Both faces go through this same call, so any pixel that differs
// comes from the faces.
juce::Image typefaceDrawnWith (juce::Typeface::Ptr face, float height, const juce::String& text)
{
    juce::Image image (juce::Image::RGB, 900, (int)height * 2, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (face).withHeight (height));
    g.drawText (text, image.getBounds().toFloat().withX (3.0f), juce::Justification::centredLeft, false);
    return image;
}

} // namespace

TEST (EmbeddedTypeface, DrawsAsTheFrameworksReadingOfTheSameFont)
{
    for (const auto* resource : { "OpenSansRegular_ttf", "uiFontBold_ttf" })
    {
        SCOPED_TRACE (resource);
        int size = 0;
        const auto* data = getEmbeddedResource (resource, size);
        // GTEST_SKIP ends the whole test, so the other resource in the list is not checked either.
        if (data == nullptr)
            GTEST_SKIP() << "the program carries no font " << resource;

        const auto ours = EmbeddedTypeface::create (data, (size_t)size);
        const auto framework = juce::Typeface::createSystemTypefaceFor (data, (size_t)size);
        ASSERT_NE (ours, nullptr);
        EXPECT_EQ (ours->getName(), framework->getName());
        EXPECT_EQ (ours->getStyle(), framework->getStyle());
        EXPECT_FLOAT_EQ (ours->getAscent(), framework->getAscent());

        // Kerning pairs (AV, To), figures, accents and a character the font lacks.
        const juce::String text =
            juce::CharPointer_UTF8 ("AVATAR To Wa 0.25x Octave settings, swing \xc3\xa9\xc3\xbc \xe2\x99\xab");
        for (const float height : { 11.0f, 15.0f, 33.0f })
        {
            // A drawn image and a string width are compared at each of three heights; zero
            // differing pixels are required.
            EXPECT_EQ (differingPixels (typefaceDrawnWith (ours, height, text), typefaceDrawnWith (framework, height, text)), 0)
                << height;
            EXPECT_FLOAT_EQ (juce::Font (ours).withHeight (height).getStringWidthFloat (text),
                             juce::Font (framework).withHeight (height).getStringWidthFloat (text));
        }
    }
}

TEST (EmbeddedTypeface, DataThatIsNoFontGivesNoFace)
{
    // sizeof counts the terminating null, so all 18 bytes of the array are handed over.
    const char noFont[] = "not a font at all";
    EXPECT_EQ (EmbeddedTypeface::create (noFont, sizeof (noFont)), nullptr);
    // No data and zero size must also give no face.
    EXPECT_EQ (EmbeddedTypeface::create (nullptr, 0), nullptr);
}
