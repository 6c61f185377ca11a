#include "storage/StrictXml.h"

#include "base/RegularFile.h"
#include "base/TextUtilities.h"

#include <cstring>
#include <vector>

namespace
{
using Byte = unsigned char;

/** The name characters of the framework's parser, ASCII only: a name with other characters is
    refused rather than guessed at. */
bool isNameByte (Byte c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':'
           || c == '.';
}

bool isSpaceByte (Byte c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/** The ASCII characters the framework's writer keeps as they are in an attribute value; it writes
    every other character as a reference. */
bool isKeptByWriter (Byte c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || (c != 0 && std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", c) != nullptr);
}

bool isDigitByte (Byte c, bool hex)
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

/** One pass over the document in the order the framework's parser reads it, without recursion:
    open elements are kept on an explicit stack of names. */
class PlainXmlScanner
{
public:
    PlainXmlScanner (const Byte* start, const Byte* finish)
        : p (start),
          end (finish)
    {
    }

    bool scanDocument()
    {
        skipSpace();
        if (startsWith ("<?xml"))
        {
            // The framework skips the declaration up to its first "?>", whatever it holds.
            for (p += 5; ! startsWith ("?>"); ++p)
                if (p == end)
                    return false;
            p += 2;
            skipSpace();
        }

        if (! (startsWith ("<") && p + 1 < end && isNameByte (p[1])))
            return false;
        if (! scanRootElement())
            return false;
        skipSpace();
        return p == end;
    }

private:
    struct Name
    {
        const Byte* start;
        size_t length;

        bool operator== (const Name& other) const
        {
            return length == other.length && std::memcmp (start, other.start, length) == 0;
        }
    };

    /** From the "<" of the root to just after its end. */
    bool scanRootElement()
    {
        std::vector<Name> open;
        for (;;)
        {
            // A start tag.
            ++p;
            const auto name = readName();
            if (name.length == 0 || ++elements > XmlBounds::maxElements)
                return false;

            bool empty = false;
            for (;;)
            {
                skipSpace();
                if (startsWith ("/>"))
                {
                    p += 2;
                    empty = true;
                    break;
                }
                if (startsWith (">"))
                {
                    ++p;
                    break;
                }
                if (readName().length == 0)
                    return false;
                skipSpace();
                if (! skip ('='))
                    return false;
                skipSpace();
                if (! scanQuotedValue())
                    return false;
            }

            if (! empty)
            {
                if ((int)open.size() >= XmlBounds::maxDepth)
                    return false;
                open.push_back (name);
            }

            // Content: text and end tags up to the next start tag.
            for (;;)
            {
                if (open.empty())
                    return true;
                while (p < end && *p != '<')
                    if (! (*p == '&' ? scanReference() : (++p, true)))
                        return false;
                if (p == end)
                    return false;
                if (startsWith ("</"))
                {
                    p += 2;
                    if (! (readName() == open.back()))
                        return false;
                    skipSpace();
                    if (! skip ('>'))
                        return false;
                    open.pop_back();
                    continue;
                }
                if (p + 1 < end && isNameByte (p[1]))
                    break;
                return false; // comments, CDATA, processing instructions, a "<" before a blank
            }
        }
    }

    bool scanQuotedValue()
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;
        const auto quote = *p++;
        juce::int64 references = 0, writtenBytes = 0;
        constexpr juce::int64 longestReference = 10; // "&#1114111;"
        while (p < end && *p != quote)
        {
            const auto c = *p;
            if (c == '&' ? ! scanReference() : (++p, false))
                return false;
            if (c == '&' || c >= 0xc0 || (c < 0x80 && ! isKeptByWriter (c)))
            {
                ++references;
                writtenBytes += longestReference;
            }
            else if (c < 0x80)
            {
                ++writtenBytes;
            }
        }
        return references * writtenBytes <= XmlBounds::maxReferenceWork && skip (quote);
    }

    /** "&name;", "&#digits;" or "&#xhex;", with the ";" right after: the framework looks for the
        next ";" anywhere in the document, so a reference without one would make it skip text
        that this pass reads as structure. */
    bool scanReference()
    {
        ++p;
        int count = 0;
        if (skip ('#'))
        {
            const bool hex = skip ('x') || skip ('X');
            for (; p < end && isDigitByte (*p, hex); ++p)
                ++count;
            if (count == 0 || count > (hex ? 8 : 12))
                return false;
        }
        else
        {
            count = (int)readName().length;
            if (count == 0 || count > 64)
                return false;
        }
        return skip (';');
    }

    Name readName()
    {
        const auto* start = p;
        while (p < end && isNameByte (*p))
            ++p;
        // A name that goes on in other characters is not one the framework ends at the same place.
        if (p < end && *p >= 0x80)
            return { start, 0 };
        return { start, (size_t)(p - start) };
    }

    void skipSpace()
    {
        while (p < end && isSpaceByte (*p))
            ++p;
    }

    bool skip (Byte c)
    {
        if (p == end || *p != c)
            return false;
        ++p;
        return true;
    }

    bool startsWith (const char* text) const
    {
        const auto length = std::strlen (text);
        return (size_t)(end - p) >= length && std::memcmp (p, text, length) == 0;
    }

    const Byte* p;
    const Byte* end;
    int elements = 0;
};
} // namespace

bool isBoundedPlainXml (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    const auto size = std::strlen (raw);
    if (size == 0 || size > (size_t)XmlBounds::maxBytes)
        return false;
    const auto* start = reinterpret_cast<const Byte*> (raw);
    // The framework's character pointer steps over a broken sequence by its lead byte alone and
    // could step over a quote or a bracket that the structure check saw.
    return isWellFormedUtf8 (start, size) && PlainXmlScanner (start, start + size).scanDocument();
}

std::unique_ptr<juce::XmlElement> parseStrictXml (const juce::String& text)
{
    // The check comes before any of the framework's text functions, which read past the end of
    // a cut UTF-8 sequence.
    if (! isBoundedPlainXml (text))
        return nullptr;

    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();
    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return nullptr;
    return xml;
}

std::optional<juce::MemoryBlock> readXmlFileBytes (const juce::File& file, juce::int64 maxBytes)
{
    auto bytes = readRegularFile (file, maxBytes);
    // A byte-order mark, as some editors write one, is no part of the document.
    if (bytes && bytes->getSize() >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes->getData()))
        bytes->removeSection (0, 3);
    return bytes;
}

std::unique_ptr<juce::XmlElement> parseStrictXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    // The bytes are checked before a text is made of them: the framework's file reader would
    // take bytes that are no UTF-8 as another encoding instead of refusing them.
    const auto bytes = readXmlFileBytes (file, maxBytes);
    if (! bytes || bytes->isEmpty() || ! isWellFormedUtf8 (bytes->getData(), bytes->getSize()))
        return nullptr;
    return parseStrictXml (juce::String::fromUTF8 (static_cast<const char*> (bytes->getData()), (int)bytes->getSize()));
}
