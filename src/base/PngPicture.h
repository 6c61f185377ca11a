#pragma once

#include <juce_graphics/juce_graphics.h>

struct png_struct_def;
struct png_info_def;

/**
    Pictures from users' folders and packages: PNG files only, read whole by libpng before the
    framework's decoder sees them. That decoder, built on the system's libpng, ends the process at
    the first damaged byte (a CRC error, a cut-off file); a picture read here gives no image
    instead.
*/
class PngPicture
{
public:
    /** The largest side and number of pixels a picture may have. */
    static constexpr juce::uint32 maxSide = 8192;
    static constexpr juce::uint64 maxPixels = 32u * 1024u * 1024u;
    /** The largest picture file read. */
    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

    /** True when the bytes are one whole PNG that libpng reads to its end without a fault, within
        maxSide and maxPixels. */
    static bool isIntact (const void* data, size_t size);

    /** The picture as the framework decodes it; no image unless isIntact. */
    static juce::Image decode (const void* data, size_t size);

    /** The picture of a regular file of at most maxFileBytes; no image otherwise. */
    static juce::Image load (const juce::File& file);

    /** A silent libpng reader of bytes in memory: a fault (a damaged byte, reading past the end,
        a side over maxSide) jumps to setjmp (png_jmpbuf (png)) without a word on the console. */
    class Reader
    {
    public:
        Reader (const void* data, size_t size);
        ~Reader();
        bool isValid() const noexcept { return png != nullptr && info != nullptr; }

        png_struct_def* png = nullptr;
        png_info_def* info = nullptr;

    private:
        static void readFrom (png_struct_def* png, unsigned char* out, size_t length);

        const unsigned char* data;
        size_t size, offset = 0;

        JUCE_DECLARE_NON_COPYABLE (Reader)
    };
};
