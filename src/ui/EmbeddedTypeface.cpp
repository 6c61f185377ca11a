/*
 * Builds a custom typeface from font data in memory with a FreeType library of its own. create
 * opens the face, prefers a Unicode character map and sets the name, style and ascent.
 * loadGlyphIfPossible then adds each glyph the first time it is asked for: the unhinted outline as
 * a path in units where ascent plus descent is 1, its advance, and its nonzero kerning pairs. Face
 * owns the FreeType handles and frees them with the typeface.
 */
#include "ui/EmbeddedTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
/** The outline as a path, y upwards turned downwards; false for a shape it cannot follow. */
bool embeddedOutlineToPath (const FT_Outline& outline, float scale, juce::Path& path)
{
    const auto point = [&] (int index)
    { return juce::Point<float> (scale * (float)outline.points[index].x, -scale * (float)outline.points[index].y); };
    const auto tag = [&] (int index) { return FT_CURVE_TAG (outline.tags[index]); };

    for (int c = 0; c < outline.n_contours; ++c)
    {
        // Contours lie back to back, and each entry of contours is the index of that contour's
        // last point, so a contour begins one past the end of the one before it.
        const int first = c == 0 ? 0 : outline.contours[c - 1] + 1;
        const int last = outline.contours[c];

        for (int p = first; p <= last; ++p)
        {
            const auto here = point (p);
            if (p == first)
            {
                // A contour that starts off the curve starts between its last and first points.
                if (tag (p) == FT_CURVE_TAG_CONIC)
                {
                    // Two off-curve points in a row imply an on-curve point midway between them: a
                    // first point at (0,10) and a last point at (10,10), both conic, give a start
                    // at (5,10).
                    auto start = point (last);
                    if (tag (last) != FT_CURVE_TAG_ON)
                        start = (here + start) * 0.5f;
                    path.startNewSubPath (start);
                }
                else
                {
                    path.startNewSubPath (here);
                }
            }

            if (tag (p) == FT_CURVE_TAG_ON)
            {
                if (p != first)
                    path.lineTo (here);
            }
            else if (tag (p) == FT_CURVE_TAG_CONIC)
            {
                // The control point after the last one wraps to the contour's first point. A
                // following conic point makes the curve end midway and start the next curve; a
                // following on-curve point is the end, so the loop skips past it.
                const int next = p == last ? first : p + 1;
                auto end = point (next);
                if (tag (next) == FT_CURVE_TAG_CONIC)
                    end = (here + end) * 0.5f;
                else
                    ++p;
                path.quadraticTo (here, end);
            }
            else if (tag (p) == FT_CURVE_TAG_CUBIC)
            {
                const int next1 = p + 1;
                // A cubic needs a second control point and then an on-curve point, which may wrap
                // to the first point; any other shape makes the whole glyph fail.
                const int next2 = p == last - 1 ? first : p + 2;
                if (p >= last || tag (next1) != FT_CURVE_TAG_CUBIC || tag (next2) != FT_CURVE_TAG_ON)
                    return false;
                path.cubicTo (here, point (next1), point (next2));
                p += 2;
            }
        }
        path.closeSubPath();
    }
    return true;
}
} // namespace

struct EmbeddedTypeface::Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~Face()
    {
        if (face != nullptr)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    // An ascender of 800 and a descender of -200 give a factor of 1/1000.
    float unitsToHeight() const { return 1.0f / (float)(face->ascender - face->descender); }
};

juce::Typeface::Ptr EmbeddedTypeface::create (const void* data, size_t size)
{
    auto face = std::make_unique<Face>();
    // A font with no family name, or with a height of zero or less, is refused, since
    // unitsToHeight divides by that height.
    if (data == nullptr || size == 0 || FT_Init_FreeType (&face->library) != 0
        || FT_New_Memory_Face (face->library, static_cast<const FT_Byte*> (data), (FT_Long)size, 0, &face->face) != 0
        || face->face->family_name == nullptr || face->face->ascender - face->face->descender <= 0)
        return nullptr;
    if (FT_Select_Charmap (face->face, FT_ENCODING_UNICODE) != 0 && face->face->num_charmaps > 0)
        FT_Set_Charmap (face->face, face->face->charmaps[0]);
    return new EmbeddedTypeface (std::move (face));
}

EmbeddedTypeface::EmbeddedTypeface (std::unique_ptr<Face> f)
    : face (std::move (f))
{
    auto* ft = face->face;
    setCharacteristics (juce::String::fromUTF8 (ft->family_name),
                        ft->style_name != nullptr ? juce::String::fromUTF8 (ft->style_name) : juce::String ("Regular"),
                        (float)ft->ascender * face->unitsToHeight(), L' ');
}

EmbeddedTypeface::~EmbeddedTypeface() = default;

bool EmbeddedTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    auto* ft = face->face;
    const auto glyphIndex = FT_Get_Char_Index (ft, (FT_ULong)character);
    // NO_SCALE keeps the coordinates in font units, so the single scale below applies to all of
    // them; glyphs that are not outlines are refused.
    if (FT_Load_Glyph (ft, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0
        || ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;

    const float scale = face->unitsToHeight();
    juce::Path shape;
    if (! embeddedOutlineToPath (ft->glyph->outline, scale, shape))
        return false;
    addGlyph (character, shape, (float)ft->glyph->metrics.horiAdvance * scale);

    // The pairs that start with this character.
    if (FT_HAS_KERNING (ft))
    {
        FT_UInt rightIndex = 0;
        // Every character the font maps is tried as the right side of a pair; the walk ends when
        // FreeType reports glyph index 0.
        for (auto right = FT_Get_First_Char (ft, &rightIndex); rightIndex != 0; right = FT_Get_Next_Char (ft, right, &rightIndex))
        {
            FT_Vector kerning;
            if (FT_Get_Kerning (ft, glyphIndex, rightIndex, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
                addKerningPair (character, (juce::juce_wchar)right, (float)kerning.x * scale);
        }
    }
    return true;
}
