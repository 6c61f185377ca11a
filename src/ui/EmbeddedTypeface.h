#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    A typeface read from font data held in memory (a TrueType font embedded in the program), with
    a FreeType library of its own.

    The framework reads such data (Typeface::createSystemTypefaceFor) through its list of the
    system's fonts, which it makes by opening every font file of the machine the first time: a
    good part of a second before the first window of a process can show, for a face that needs
    none of them. The glyphs here are the framework's own: outlines taken unhinted from the font,
    scaled so that ascent plus descent is 1, with the font's kerning pairs.
*/
class EmbeddedTypeface : public juce::CustomTypeface
{
public:
    /** The typeface of the data (which must live as long as the typeface); null when the data is
        no font FreeType reads. */
    static juce::Typeface::Ptr create (const void* data, size_t size);

    ~EmbeddedTypeface() override;

    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    struct Face;
    explicit EmbeddedTypeface (std::unique_ptr<Face>);

    std::unique_ptr<Face> face;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedTypeface)
};
