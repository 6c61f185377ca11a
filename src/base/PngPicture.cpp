#include "base/PngPicture.h"

#include "base/RegularFile.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace
{
/** libpng's faults end in the reader's setjmp, without a word on the console. */
void pngPictureFault (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

void pngPictureWarning (png_structp, png_const_charp) {}

/** True when every chunk up to the end chunk lies within the bytes. libpng takes a chunk's length
    at its word: a few bytes claiming a chunk of 2 GB had it allocate and clear that much before it
    found the bytes missing. */
bool pngPictureChunksFit (const unsigned char* bytes, size_t size)
{
    for (size_t at = 8; size - at >= 12;)
    {
        const size_t length = juce::ByteOrder::bigEndianInt (bytes + at);
        if (length > size - at - 12)
            return false;
        if (std::memcmp (bytes + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + length;
    }
    return false;
}

/** Reads the header, every row of every pass and the chunks after the pixels, with the
    conversions the framework's decoder asks for and into the same info, so that every fault its
    reading could meet is met here first. No object with a destructor lives in this frame: a fault
    jumps back to its setjmp. */
bool pngPictureReadAll (png_structp png, png_infop info, std::vector<png_byte>& row)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;
    png_read_info (png, info);
    const auto width = png_get_image_width (png, info);
    const auto height = png_get_image_height (png, info);
    if (width == 0 || height == 0 || (juce::uint64)width * height > PngPicture::maxPixels)
        return false;
    const int bitDepth = png_get_bit_depth (png, info);
    const int colourType = png_get_color_type (png, info);
    if (bitDepth == 16)
        png_set_strip_16 (png);
    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 || png_get_valid (png, info, PNG_INFO_tRNS) != 0)
        png_set_expand (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling (png);
    png_read_update_info (png, info);
    // The framework reads every row into four bytes a pixel.
    const size_t rowBytes = png_get_rowbytes (png, info);
    if (rowBytes != (size_t)width * 4)
        return false;
    row.resize (rowBytes);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row (png, row.data(), nullptr);
    png_read_end (png, info);
    return true;
}
} // namespace

bool PngPicture::isIntact (const void* data, size_t size)
{
    if (data == nullptr || size < 8 || png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) != 0
        || ! pngPictureChunksFit (static_cast<const unsigned char*> (data), size))
        return false;
    Reader reader (data, size);
    std::vector<png_byte> row;
    return reader.isValid() && pngPictureReadAll (reader.png, reader.info, row);
}

juce::Image PngPicture::decode (const void* data, size_t size)
{
    if (! isIntact (data, size))
        return {};
    juce::MemoryInputStream in (data, size, false);
    return juce::PNGImageFormat().decodeImage (in);
}

PngPicture::Reader::Reader (const void* bytes, size_t numBytes)
    : png (png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, pngPictureFault, pngPictureWarning)),
      data (static_cast<const unsigned char*> (bytes)),
      size (numBytes)
{
    if (png == nullptr)
        return;
    info = png_create_info_struct (png);
    png_set_user_limits (png, maxSide, maxSide);
    png_set_read_fn (png, this, readFrom);
}

PngPicture::Reader::~Reader()
{
    if (png != nullptr)
        png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
}

void PngPicture::Reader::readFrom (png_struct_def* png, unsigned char* out, size_t length)
{
    auto& reader = *static_cast<Reader*> (png_get_io_ptr (png));
    if (length > reader.size - reader.offset)
        png_error (png, "cut off");
    std::memcpy (out, reader.data + reader.offset, length);
    reader.offset += length;
}

juce::Image PngPicture::load (const juce::File& file)
{
    const auto bytes = readRegularFile (file, maxFileBytes);
    return bytes ? decode (bytes->getData(), bytes->getSize()) : juce::Image();
}
