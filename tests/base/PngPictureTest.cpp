/*
 * Tests PngPicture, a checking PNG reader, against pictures the framework writes itself. Helpers
 * build a 40 by 24 sample, find a chunk by walking chunk lengths, rewrite the header's size with a
 * fresh CRC, and splice in an extra chunk. Each damaged case therefore differs from the sample in
 * one controlled way. isIntact and decode must agree: every damaged or foreign input fails both,
 * and an intact picture decodes to the framework's own pixels. Loading from a file is tried with a
 * good file, a cut file, a folder and a missing path.
 */
#include "base/PngPicture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace
{
/** A small picture with a gradient and partly transparent pixels, as the framework writes it. */
juce::MemoryBlock pngPictureSample (int width = 40, int height = 24)
{
    // Starts from a cleared ARGB image. Red is x*6, up to 234, and green is y*10, up to 230. Alpha
    // is 255-x, from 255 down to 216. All fit in a byte, and every pixel but the first column is
    // partly transparent.
    juce::Image image (juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 6), (juce::uint8) (y * 10), 90, (juce::uint8) (255 - x)));
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** The offset of the first chunk of that type (its length field), or -1. */
int pngPictureChunk (const juce::MemoryBlock& png, const char* type)
{
    const auto* bytes = static_cast<const char*> (png.getData());
    // Starts at offset 8, past the signature. Each chunk takes 12 bytes beyond its data (4 length,
    // 4 type, 4 CRC), so IHDR at 8 with length 13 puts the next chunk at 33. The loop stops once
    // fewer than 8 bytes remain for a length and type.
    for (size_t i = 8; i + 8 <= png.getSize();)
    {
        const auto length = (size_t)(juce::uint8)bytes[i] << 24 | (size_t)(juce::uint8)bytes[i + 1] << 16
                            | (size_t)(juce::uint8)bytes[i + 2] << 8 | (size_t)(juce::uint8)bytes[i + 3];
        if (std::memcmp (bytes + i + 4, type, 4) == 0)
            return (int)i;
        i += 12 + length;
    }
    return -1;
}

/** The sample with a header claiming another size, its checksum made right again: only the size
    is wrong. */
juce::MemoryBlock pngPictureClaimingSize (juce::uint32 width, juce::uint32 height)
{
    auto png = pngPictureSample();
    const auto at = pngPictureChunk (png, "IHDR");
    // IHDR data starts 8 bytes into the chunk, with width at +8 and height at +12, both
    // big-endian.
    auto* bytes = static_cast<unsigned char*> (png.getData()) + at;
    for (int i = 0; i < 4; ++i)
    {
        bytes[8 + i] = (unsigned char)(width >> (24 - 8 * i));
        bytes[12 + i] = (unsigned char)(height >> (24 - 8 * i));
    }
    // The CRC covers the type and the 13 data bytes, 17 bytes from +4, and is stored at +21, right
    // after them.
    const auto crc = crc32 (crc32 (0, nullptr, 0), bytes + 4, 17);
    for (int i = 0; i < 4; ++i)
        bytes[21 + i] = (unsigned char)(crc >> (24 - 8 * i));
    return png;
}

/** The picture with a chunk of that type and data put in before the first chunk of type `before`,
    its checksum right. */
juce::MemoryBlock pngPictureWithChunk (const juce::MemoryBlock& png, const char* before, const char* type,
                                       const juce::MemoryBlock& data)
{
    const auto at = pngPictureChunk (png, before);
    juce::MemoryOutputStream out;
    // Copies everything before the chosen chunk, then writes the new length, the type and data,
    // and their CRC, then the rest unchanged.
    out.write (png.getData(), (size_t)at);
    out.writeIntBigEndian ((int)data.getSize());
    juce::MemoryBlock typed (type, 4);
    typed.append (data.getData(), data.getSize());
    out.write (typed.getData(), typed.getSize());
    out.writeIntBigEndian (
        (int)crc32 (crc32 (0, nullptr, 0), static_cast<const Bytef*> (typed.getData()), (uInt)typed.getSize()));
    out.write (static_cast<const char*> (png.getData()) + at, png.getSize() - (size_t)at);
    return out.getMemoryBlock();
}

bool pngPictureSamePixels (const juce::Image& a, const juce::Image& b)
{
    // Images differ if their bounds or pixel format differ, before any pixel is compared;
    // otherwise every pixel must match.
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (PngPictureTest, AnIntactPictureDecodesAsTheFrameworkDecodesIt)
{
    const auto png = pngPictureSample();
    ASSERT_TRUE (PngPicture::isIntact (png.getData(), png.getSize()));
    juce::MemoryInputStream in (png, false);
    const auto expected = juce::PNGImageFormat().decodeImage (in);
    const auto image = PngPicture::decode (png.getData(), png.getSize());
    ASSERT_TRUE (image.isValid());
    EXPECT_TRUE (pngPictureSamePixels (image, expected));
}

TEST (PngPictureTest, ADamagedOrForeignPictureGivesNoImage)
{
    const auto png = pngPictureSample();
    const auto idat = pngPictureChunk (png, "IDAT");
    ASSERT_GT (idat, 0);

    auto flipped = png;
    // Offset +8 is IDAT's first data byte, so +10 changes the third compressed byte while the
    // stored CRC stays the same.
    static_cast<char*> (flipped.getData())[idat + 10] ^= 0x5a; // the chunk's checksum no longer fits
    auto wrongChecksum = png;
    // The file ends with a 12-byte IEND chunk, so size-13 is the last byte of the chunk before it.
    static_cast<char*> (wrongChecksum.getData())[png.getSize() - 13] ^= 0x01; // the last IDAT's checksum

    // A palette is allowed once, before the pixels; the framework also reads the chunks after them.
    const juce::MemoryBlock palette ("\x10\x20\x30\x40\x50\x60", 6);
    // Two RGB palette entries placed before IDAT still count as intact, which makes the second
    // palette below the only fault in that case.
    const auto onePalette = pngPictureWithChunk (png, "IDAT", "PLTE", palette);
    EXPECT_TRUE (PngPicture::isIntact (onePalette.getData(), onePalette.getSize()));
    // Inserted before IEND, after the pixels, in a picture that already has one palette.
    const auto secondPalette = pngPictureWithChunk (onePalette, "IEND", "PLTE", palette);

    juce::Image jpegImage (juce::Image::RGB, 8, 8, true);
    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat().writeImageToStream (jpegImage, jpeg);

    // Each case pairs a label with bytes. idat+20 keeps IDAT's length, type and first 12 data
    // bytes. size-6 cuts into IEND. The claimed 40 by 25 asks for one row more than the 24 rows
    // the compressed data holds.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "cut off in its pixels", juce::MemoryBlock (png.getData(), (size_t)idat + 20) },
        { "cut off before its end", juce::MemoryBlock (png.getData(), png.getSize() - 6) },
        { "a damaged byte in its pixels", flipped },
        { "a wrong checksum", wrongChecksum },
        { "only the signature", juce::MemoryBlock (png.getData(), 8) },
        { "empty", {} },
        { "a JPEG", jpeg.getMemoryBlock() },
        { "text", juce::MemoryBlock ("not a picture at all", 20) },
        { "wider than a picture may be", pngPictureClaimingSize (PngPicture::maxSide + 1, 24) },
        { "more pixels than a picture may have", pngPictureClaimingSize (8000, 8000) },
        { "a size the pixels do not fill", pngPictureClaimingSize (40, 25) },
        { "a second palette after its pixels", secondPalette },
    };
    for (const auto& c : cases)
    {
        // Both must fail for every case, so decode never accepts what isIntact rejects here.
        EXPECT_FALSE (PngPicture::isIntact (c.bytes.getData(), c.bytes.getSize())) << c.what;
        EXPECT_FALSE (PngPicture::decode (c.bytes.getData(), c.bytes.getSize()).isValid()) << c.what;
    }
}

TEST (PngPictureTest, LoadsOnlyARegularFile)
{
    // A fresh, not yet existing name under the test home, so leftovers from an earlier run do not
    // interfere.
    const auto folder = TestHome::folder().getNonexistentChildFile ("pictures", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto png = pngPictureSample();
    const auto good = folder.getChildFile ("good.png");
    const auto damaged = folder.getChildFile ("damaged.png");
    ASSERT_TRUE (good.replaceWithData (png.getData(), png.getSize()));
    // Half the bytes cuts the file inside its chunks.
    ASSERT_TRUE (damaged.replaceWithData (png.getData(), png.getSize() / 2));

    EXPECT_EQ (PngPicture::load (good).getWidth(), 40);
    EXPECT_FALSE (PngPicture::load (damaged).isValid());
    EXPECT_FALSE (PngPicture::load (folder).isValid()) << "a folder";
    EXPECT_FALSE (PngPicture::load (folder.getChildFile ("missing.png")).isValid());
    folder.deleteRecursively();
}
