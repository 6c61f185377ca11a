// The generator pages' backgrounds, shared by the editors of the process and decoded ahead on a
// worker: what a paint gets is the picture the framework's decoder gives, whether the worker or
// the painting thread decoded it.
#include "ui/PageBackgrounds.h"
#include "base/EmbeddedResources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** The bytes of a page's embedded background. */
juce::MemoryBlock backgroundPngOf (int pageIndex)
{
    int size = 0;
    const auto* data = getEmbeddedResource (PageBackgrounds::getResourceName (pageIndex), size);
    return data != nullptr ? juce::MemoryBlock (data, (size_t)juce::jmax (0, size)) : juce::MemoryBlock();
}

/** Both invalid, or the same kind of image with the same pixels. */
void expectSamePicture (const juce::Image& decoded, const juce::Image& framework, const juce::String& what)
{
    ASSERT_EQ (decoded.isValid(), framework.isValid()) << what;
    if (! framework.isValid())
        return;
    EXPECT_EQ (decoded.getFormat(), framework.getFormat()) << what;
    EXPECT_EQ (differingPixels (decoded, framework), 0) << what;
}

/** The picture a paint gets is the embedded picture as the framework decodes it. */
void expectSameBackground (const juce::Image& drawn, int pageIndex)
{
    const auto png = backgroundPngOf (pageIndex);
    ASSERT_GT (png.getSize(), 0u) << pageIndex;
    expectSamePicture (drawn, juce::ImageFileFormat::loadFrom (png.getData(), png.getSize()), juce::String (pageIndex));
}

juce::MemoryBlock backgroundsTestPng (juce::Image::PixelFormat format)
{
    juce::Image image (format, 37, 21, true);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (
                x, y,
                juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 11), (juce::uint8) (x + y), (juce::uint8) (200 + x)));
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

TEST (PageBackgrounds, DecodesAPngAsTheFrameworkDoes)
{
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases{
        { "colours (choose)", backgroundPngOf (0) },
        { "palette (edit)", backgroundPngOf (1) },
        { "palette (patches)", backgroundPngOf (2) },
        { "colours", backgroundsTestPng (juce::Image::RGB) },
        { "with alpha", backgroundsTestPng (juce::Image::ARGB) },
    };
    for (const auto& [what, png] : cases)
        expectSamePicture (PageBackgrounds::decodePng (png.getData(), png.getSize()),
                           juce::ImageFileFormat::loadFrom (png.getData(), png.getSize()), what);
}

TEST (PageBackgrounds, FaultyPngGivesNoPicture)
{
    auto truncated = backgroundPngOf (2);
    truncated.setSize (truncated.getSize() / 2);
    auto damaged = backgroundPngOf (0);
    damaged[damaged.getSize() / 2] ^= 0x55;
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases{
        { "truncated", truncated },
        { "damaged", damaged },
        { "not a picture", juce::MemoryBlock ("\x89PNG\r\n\x1a\nrest", 12) },
        { "empty", juce::MemoryBlock() },
    };
    for (const auto& [what, png] : cases)
        EXPECT_FALSE (PageBackgrounds::decodePng (png.getData(), png.getSize()).isValid()) << what;
}

TEST (PageBackgrounds, RequestedThenDrawnIsTheDirectDecode)
{
    for (const bool waitForWorker : { true, false })
    {
        for (int pageIndex = 0; pageIndex < PageBackgrounds::numPages; ++pageIndex)
        {
            const auto backgrounds = PageBackgrounds::hold();
            backgrounds->request (pageIndex);
            if (waitForWorker)
            {
                ASSERT_TRUE (pumpMessagesUntil ([&] { return backgrounds->findDecoded (pageIndex).isValid(); }, 20000));
            }
            const auto drawn = backgrounds->get (pageIndex);
            expectSameBackground (drawn, pageIndex);
            // Later paints get the same picture, not another decode.
            EXPECT_EQ (backgrounds->get (pageIndex).getPixelData(), drawn.getPixelData()) << pageIndex;
        }
    }
}

TEST (PageBackgrounds, SharedByEveryHolderAndReleasedWithTheLast)
{
    auto first = PageBackgrounds::hold();
    auto second = PageBackgrounds::hold();
    EXPECT_EQ (first, second);
    first->request (2);
    const auto drawn = first->get (2);
    EXPECT_EQ (second->findDecoded (2).getPixelData(), drawn.getPixelData());

    first.reset();
    EXPECT_EQ (PageBackgrounds::hold(), second);
    const std::weak_ptr<PageBackgrounds> last = second;
    // Released while the worker may still be decoding: the worker is joined, nothing is left.
    second->request (0);
    second.reset();
    EXPECT_TRUE (last.expired());
    EXPECT_TRUE (PageBackgrounds::hold()->findDecoded (2).isNull());
}
} // namespace
